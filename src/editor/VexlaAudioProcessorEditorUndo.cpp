/*
 * A snapshot holds the song, the live and base patterns, the library index, the selected chip and
 * the fill state. Undo and redo are one operation, stepPatternHistory, called with the two stacks
 * swapped. Restoring works from the outside in: project, then selection, then fill mode and
 * patterns, and last the views and the dirty state. While it runs, applyingUndoSnapshot keeps
 * pushUndoStep from recording the restore as a new edit.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "editing/LibraryPatternLookup.h"
#include "editor/ProcessorSelection.h"
#include "processor/ParameterLayout.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

// The edit history: whole editing states captured after each edit, and putting one back.

namespace
{
using Lock = juce::SpinLock::ScopedLockType;
} // namespace

PatternUndoSnapshot VexlaAudioProcessorEditor::captureUndoSnapshot()
{
    auto& engine = processor.editEngine;
    PatternUndoSnapshot snapshot;

    snapshot.project = *engine.getSong();
    // Normalises the copy; the engine's own song is left as it was.
    SongMode::normaliseSong (snapshot.project);

    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        snapshot.livePattern = engine.buildPattern (engine.patternName, engine.patternSection, engine.liveRows, engine.liveVariantMasks, engine.liveClockDivisions);
    }
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        snapshot.basePattern = engine.buildPattern (engine.patternName, engine.patternSection, engine.baseRows, engine.baseVariantMasks, engine.baseClockDivisions);
    }

    // The lookup uses the base pattern, so unsaved live steps do not affect which library entry is
    // found. It runs with the engine lock released, as juce::SpinLock is not re-entrant.
    snapshot.libraryIndex = findLibraryPatternIndex (engine.library, snapshot.basePattern);
    snapshot.selectedSongSlotIndex = ProcessorSelection::selectedChip (processor);

    const juce::SpinLock::ScopedLockType hold (engine.lock);
    snapshot.fillActive = engine.fillActive;
    // With fill on, the patterns set aside for its end are needed as well, because restoring
    // applies those first and then switches fill on again.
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

void VexlaAudioProcessorEditor::undoPatternEdit()
{
    stepPatternHistory (undoHistory.undoStack, undoHistory.redoStack, "Status: Pattern undone");
}

void VexlaAudioProcessorEditor::redoPatternEdit()
{
    stepPatternHistory (undoHistory.redoStack, undoHistory.undoStack, "Status: Pattern redone");
}

// With A and B in the from stack and C on screen, B is restored, C goes to the other stack and A
// remains. If B equals C, B is still used up but C is not stored, so the opposite step has no
// duplicate to return to.
void VexlaAudioProcessorEditor::stepPatternHistory (std::vector<PatternUndoSnapshot>& from, std::vector<PatternUndoSnapshot>& to, const juce::String& message)
{
    auto present = captureUndoSnapshot();
    if (from.empty())
        return;

    auto restored = std::move (from.back());
    from.pop_back();
    if (!snapshotsEqual (present, restored))
    {
        appendUndoSnapshot (to, std::move (present));
        // The newest entry is at the back, so trimming drops the oldest.
        if (to.size() > UndoHistory::maxSteps)
            to.erase (to.begin());
    }

    // The restore reads the snapshot before the next line moves it into the history.
    restoreUndoSnapshot (restored);
    undoHistory.current = std::move (restored);
    undoHistory.armed = true;
    showTimedStatus (message, trovik::theme::readableOnBackground (juce::Colour (trovik::theme::getState().accentColour)));
}

void VexlaAudioProcessorEditor::restoreUndoSnapshot (const PatternUndoSnapshot& snapshot)
{
    const juce::ScopedValueSetter<bool> applying (applyingUndoSnapshot, true);
    auto& engine = processor.editEngine;

    // The restore joins the pending edit, or starts one: Revert returns to the state before it.
    if (!sectionEditBaseline.has_value())
    {
        auto present = *engine.getSong();
        SongMode::normaliseSong (present);
        sectionEditBaseline = std::move (present);
    }

    // The snapshot stays untouched because the caller keeps it as the current history entry; the
    // engine gets a copy.
    auto project = snapshot.project;
    SongMode::normaliseSong (project);
    engine.setProject (std::move (project));

    const auto song = engine.getSong();
    int section = 0, chip = 0;
    juce::String name;
    if (!song->sections.empty())
    {
        // Stored indices are clamped to what the song holds: index 5 with three sections becomes
        // 2. An empty chain gives chip 0, and a song without sections keeps 0, 0 and an empty
        // name.
        section = juce::jlimit (0, (int)song->sections.size() - 1, song->activeSectionIndex);
        const auto& restored = song->sections[(size_t)section];
        chip = juce::jlimit (0, std::max ((int)restored.sequence.size() - 1, 0), snapshot.selectedSongSlotIndex);
        name = restored.name;
    }
    {
        const juce::ScopedLock selection (processor.selectionLock);
        processor.selectedSongSlotIndex = chip;
        processor.selectedSection = name;
    }

    // A negative index makes followPlayingPosition forget the position it last followed.
    processor.loadedPatternIndex.store (-1);
    refreshSongRow();
    if (songRow != nullptr)
        songRow->setSelectedChip (chip);
    refreshSectionStrip();
    syncSectionParameters (engine.getCurrentSection());

    // Fill is switched off before any pattern is applied, so the saved patterns go in as the
    // normal ones and setFillMode (true) then starts from them.
    engine.setFillMode (false);
    bool fillOn = false;
    if (snapshot.fillActive && snapshot.savedFillLivePattern.has_value())
    {
        {
            const Lock hold (engine.lock);
            engine.applyPattern (*snapshot.savedFillLivePattern, snapshot.savedFillBasePattern, snapshot.libraryIndex, true);
        }
        fillOn = engine.setFillMode (true);
    }
    // Also reached when fill was active in the snapshot but could not be switched on again; the
    // captured live and base patterns are used then.
    if (!fillOn)
    {
        const Lock hold (engine.lock);
        engine.applyPattern (snapshot.livePattern, snapshot.basePattern, snapshot.libraryIndex, true);
    }

    {
        const juce::ScopedLock selection (processor.selectionLock);
        processor.selectedPatternIndex = std::max (snapshot.libraryIndex, -1);
    }
    // The chip keeps its edited-step marks when it is loaded again during the edit.
    chipBasePatterns[{section, chip}] = snapshot.basePattern;

    // The parameter reports whether fill really came on, not what the snapshot asked for.
    if (auto* fillParameter = processor.parameters.getParameter (ParameterIds::fillMode))
        fillParameter->setValueNotifyingHost (fillOn ? 1.0f : 0.0f);
    refreshPatternViews();

    // Still inside the scope of applyingUndoSnapshot, so a pushUndoStep reached from here adds
    // nothing.
    handlePatternEdit (true);
    updateProjectDirtyNow();
}
