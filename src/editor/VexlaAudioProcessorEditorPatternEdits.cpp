#include "editor/VexlaAudioProcessorEditor.h"

// The grid's and the rows' edits, and Reset: each changes the live pattern of the selected chip.

void VexlaAudioProcessorEditor::onGridEdited()
{
    handlePatternEdit (true);
}

void VexlaAudioProcessorEditor::onInstrumentRowChanged()
{
    handlePatternEdit (true);
}

void VexlaAudioProcessorEditor::resetPatternToBase()
{
    auto& engine = processor.editEngine;
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        engine.liveRows = engine.baseRows;
        engine.liveVariantMasks = engine.baseVariantMasks;
        engine.liveClockDivisions = engine.baseClockDivisions;
        engine.editedSteps.clear();
        ++engine.liveRowsGeneration;
    }

    for (auto* row : instrumentRows)
        row->rebuildSelectorItems();
    syncFillButton();
    handlePatternEdit (true);
    drumGrid.repaint();
}
