#include "editor/VexlaAudioProcessorEditor.h"

// Pending section edits, loading chain patterns and the edit history, as far as the tick and the
// keys run them. Their behaviour arrives with the editing parts of the window; until then they
// do nothing.

void VexlaAudioProcessorEditor::storeLiveSectionSettings() {}
void VexlaAudioProcessorEditor::beginSectionEdit() {}
void VexlaAudioProcessorEditor::handlePatternEdit (bool) {}
void VexlaAudioProcessorEditor::refreshSongRow() {}
void VexlaAudioProcessorEditor::loadChainPattern (int, bool, bool, bool, bool) {}
void VexlaAudioProcessorEditor::refreshSectionStrip() {}
void VexlaAudioProcessorEditor::updateEditMarkers() {}
void VexlaAudioProcessorEditor::undoPatternEdit() {}
void VexlaAudioProcessorEditor::redoPatternEdit() {}
void VexlaAudioProcessorEditor::writeSectionChanges() {}
void VexlaAudioProcessorEditor::revertSectionChanges() {}

// Ending a pending edit, as saving and loading a project do; the chip marks follow with the
// editing parts of the window.
void VexlaAudioProcessorEditor::endSectionEdit (bool restartHistory)
{
    sectionEditBaseline.reset();
    chipBasePatterns.clear();
    {
        const juce::ScopedLock selection (processor.selectionLock);
        processor.patternBufferDirty = false;
        processor.dirtyProjectBaseline.reset();
    }
    updateEditMarkers();
    updateProjectDirtyNow();

    if (restartHistory)
        restartUndoHistory();
}
