#include "editor/VexlaAudioProcessorEditor.h"

PatternUndoSnapshot VexlaAudioProcessorEditor::captureUndoSnapshot()
{
    auto& engine = processor.editEngine;
    PatternUndoSnapshot snapshot;

    snapshot.project = *engine.getSong();
    SongMode::normaliseSong (snapshot.project);

    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        snapshot.livePattern = engine.buildPattern (engine.patternName, engine.patternSection, engine.liveRows, engine.liveVariantMasks, engine.liveClockDivisions);
    }
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        snapshot.basePattern = engine.buildPattern (engine.patternName, engine.patternSection, engine.baseRows, engine.baseVariantMasks, engine.baseClockDivisions);
    }

    {
        const juce::ScopedLock selection (processor.selectionLock);
        snapshot.selectedSongSlotIndex = processor.selectedSongSlotIndex;
    }

    const juce::SpinLock::ScopedLockType hold (engine.lock);
    snapshot.fillActive = engine.fillActive;
    if (snapshot.fillActive)
    {
        snapshot.savedFillLivePattern = engine.fillSavedLive;
        snapshot.savedFillBasePattern = engine.fillSavedBase;
    }
    return snapshot;
}

void VexlaAudioProcessorEditor::restartUndoHistory()
{
    auto snapshot = captureUndoSnapshot();
    // Last first, as the entries were pushed.
    while (!undoHistory.undoStack.empty())
        undoHistory.undoStack.pop_back();
    while (!undoHistory.redoStack.empty())
        undoHistory.redoStack.pop_back();
    undoHistory.current = std::move (snapshot);
    undoHistory.armed = true;
}

void VexlaAudioProcessorEditor::pushUndoStep()
{
    if (!applyingUndoSnapshot)
        undoHistory.push (captureUndoSnapshot());
}
