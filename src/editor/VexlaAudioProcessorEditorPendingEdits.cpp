/*
 * An edit passes through fixed steps: the baseline is captured, the live state is written into the
 * song, the result is compared with the baseline, and an undo step is pushed. If the comparison
 * finds no difference, the pending edit ends by itself. Write keeps the song and drops the
 * baseline; Revert installs the baseline and restarts the undo history. The editor's baseline and
 * the processor's copy must change together, since the buttons follow the processor's pending
 * state and the chip markers need both.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "editing/CurrentChain.h"
#include "editing/SectionEdits.h"
#include "editing/SongComparison.h"
#include "editor/ProcessorSelection.h"
#include "engine/LivePatternWriteBack.h"
#include "trovik/ui/ThemeColours.h"

#include <cmath>

// The pending edit: the song before its first change (the baseline, also kept by the processor so
// that it outlives the window), the live pattern and section settings written back into the song
// after each change, and Write and Revert.

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

constexpr float disabledButtonAlpha = 0.45f;
} // namespace

VexlaAudioProcessorEditor::LiveSectionSettings VexlaAudioProcessorEditor::liveSectionSettings() const
{
    const auto raw = [] (const std::atomic<float>* value)
    { return value != nullptr ? value->load() : 0.0f; };

    // A missing parameter reads as 0, except speed, which keeps the struct's default.
    LiveSectionSettings settings;
    if (processor.speedValue != nullptr)
        settings.speed = juce::jlimit (0, SongMode::speedIndexCount - 1, (int)std::lround (processor.speedValue->load()));
    settings.humanize = raw (processor.humanizeValue);
    settings.drift = raw (processor.driftValue);
    settings.chaos = raw (processor.chaosValue);
    return settings;
}

// With chipEdit false only the section's settings are stored and the chain stays untouched.
// Nothing happens while a chain pattern is loading, so controls moved by the program do not count
// as the user's edits.
void VexlaAudioProcessorEditor::handlePatternEdit (bool chipEdit)
{
    if (loadingChainPattern || writeButton == nullptr)
        return;

    // This has to precede any write to the song; afterwards the baseline would already contain the
    // change and Revert could not undo it.
    beginSectionEdit();
    if (chipEdit)
    {
        commitEditedChip();
    }
    else
    {
        const auto live = liveSectionSettings();
        processor.editEngine.setCurrentSectionSettings (live.speed, live.humanize, live.drift, live.chaos);
    }
    updateSectionEditState();
    pushUndoStep();
}

void VexlaAudioProcessorEditor::beginSectionEdit()
{
    // Every later change of the same edit is measured against the song before the first one.
    if (!sectionEditBaseline.has_value())
        sectionEditBaseline = SectionEdits::copySong (processor.editEngine);

    ProcessorSelection::publishPendingEdit (processor, sectionEditBaseline);
    updateEditMarkers();
}

// Does nothing without a pending edit. The JSON applies call it before they replace anything, so
// that live changes not yet written reach the song first.
void VexlaAudioProcessorEditor::storeLiveSectionSettings()
{
    if (!ProcessorSelection::isEditPending (processor))
        return;

    beginSectionEdit();
    commitEditedChip();
    const auto live = liveSectionSettings();
    processor.editEngine.setCurrentSectionSettings (live.speed, live.humanize, live.drift, live.chaos);
    updateSectionEditState();
}

// Merges the live pattern into the selected chip's slot and writes the whole chain back. If no
// valid chip is selected, the chain goes back unchanged but the settings are still stored.
void VexlaAudioProcessorEditor::commitEditedChip()
{
    if (songRow == nullptr)
        return;

    auto& engine = processor.editEngine;
    auto chain = songRow->getChain();
    const auto chip = ProcessorSelection::selectedChip (processor);
    if (chip >= 0 && chip < (int)chain.size())
    {
        // The lock covers only the reading of the live pattern and is released before the chain is
        // replaced.
        const Lock hold (engine.lock);
        chain[(size_t)chip] = livePatternOver (engine, chain[(size_t)chip]);
    }

    replaceCurrentChain (engine, chain);

    const auto live = liveSectionSettings();
    engine.setCurrentSectionSettings (live.speed, live.humanize, live.drift, live.chaos);

    // The chain is moved away here, so this must stay after replaceCurrentChain, which still needs
    // it. The chip is selected again once the row has its new chain.
    songRow->setChain (std::move (chain));
    songRow->setSelectedChip (chip);
    refreshSectionStrip();

    processor.loadedPatternIndex.store (-1);
}

void VexlaAudioProcessorEditor::updateSectionEditState()
{
    // A window opened during a pending edit has no baseline of its own and takes over the one the
    // processor kept.
    if (!sectionEditBaseline.has_value())
        sectionEditBaseline = ProcessorSelection::pendingBaseline (processor);
    if (!sectionEditBaseline.has_value())
    {
        updateEditMarkers();
        return;
    }

    auto& engine = processor.editEngine;
    // The live settings go into a copy used just for the comparison, clamped to the range 0 to 1:
    // a humanize of 1.2 is compared as 1.0.
    auto song = SectionEdits::copySong (engine);
    const auto live = liveSectionSettings();
    auto& section = song.sections[(size_t)currentSectionOf (song)];
    section.speed = live.speed;
    section.humanize = juce::jlimit (0.0f, 1.0f, live.humanize);
    section.drift = juce::jlimit (0.0f, 1.0f, live.drift);
    section.chaos = juce::jlimit (0.0f, 1.0f, live.chaos);

    // Reaching the baseline again by hand, such as moving a knob and then moving it back, ends the
    // edit as if it had not begun.
    if (songMatchesBaseline (song, *sectionEditBaseline, engine))
    {
        sectionEditBaseline.reset();
        chipBasePatterns.clear();
        ProcessorSelection::publishPendingEdit (processor, std::nullopt);
    }
    else
    {
        ProcessorSelection::publishPendingEdit (processor, sectionEditBaseline);
    }
    updateEditMarkers();
}

void VexlaAudioProcessorEditor::updateEditMarkers()
{
    const bool pending = ProcessorSelection::isEditPending (processor);
    for (auto* button : {writeButton.get(), revertButton.get()})
    {
        if (button == nullptr)
            continue;
        button->setEnabled (pending);
        button->setAlpha (pending ? 1.0f : disabledButtonAlpha);
    }

    if (songRow == nullptr)
        return;

    std::vector<int> edited;
    if (pending && sectionEditBaseline.has_value())
    {
        auto& engine = processor.editEngine;
        edited = editedChipsAgainstBaseline (*engine.getSong(), *sectionEditBaseline, ProcessorSelection::selectedChip (processor), engine);
        const auto shown = songRow->getChainLength();
        // The engine's chain can be longer than the row on screen, so markers past its end are
        // dropped: with four chips shown, edited chips 1 and 5 leave only 1.
        edited.erase (std::remove_if (edited.begin(), edited.end(), [shown] (int chip)
                                      { return chip >= shown; }),
                      edited.end());
    }
    songRow->setEditedChips (std::move (edited));
}

// Clears the baseline in both places before the markers are refreshed, or they would still show a
// pending edit. Revert asks for a new undo history; Write and the JSON apply keep the existing
// one.
void VexlaAudioProcessorEditor::endSectionEdit (bool restartHistory)
{
    sectionEditBaseline.reset();
    chipBasePatterns.clear();
    ProcessorSelection::publishPendingEdit (processor, std::nullopt);
    updateEditMarkers();
    updateProjectDirtyNow();

    if (restartHistory)
        restartUndoHistory();
}

void VexlaAudioProcessorEditor::writeSectionChanges()
{
    // Both branches write the live state into the song; the second does so without creating a
    // baseline, since no edit is pending.
    if (ProcessorSelection::isEditPending (processor))
    {
        storeLiveSectionSettings();
    }
    else
    {
        commitEditedChip();
        const auto live = liveSectionSettings();
        processor.editEngine.setCurrentSectionSettings (live.speed, live.humanize, live.drift, live.chaos);
    }

    // The undo step is pushed while the written state is in place, and the chip is reloaded only
    // after the pending edit has ended.
    pushUndoStep();
    endSectionEdit (false);
    loadChainPattern (ProcessorSelection::selectedChip (processor), false, false, false, false);
    showTimedStatus ("Status: Project changes written", trovik::theme::readableGreen());
}

// Also works in a window that did not start the edit, by fetching the processor's baseline. The
// selected chip is remembered before the song is replaced, because the restored chain may be
// shorter.
void VexlaAudioProcessorEditor::revertSectionChanges()
{
    auto& engine = processor.editEngine;
    const auto remembered = ProcessorSelection::selectedChip (processor);
    if (!sectionEditBaseline.has_value())
        sectionEditBaseline = ProcessorSelection::pendingBaseline (processor);

    if (sectionEditBaseline.has_value())
    {
        auto restored = *sectionEditBaseline;
        SongMode::normaliseSong (restored);
        engine.setProject (restored);

        const auto song = engine.getSong();
        int chip = 0;
        juce::String name;
        if (!song->sections.empty())
        {
            const auto& section = song->sections[(size_t)currentSectionOf (*song)];
            const auto length = (int)section.sequence.size();
            // Keeps the remembered chip within the restored chain: chip 5 with three patterns left
            // becomes 2, and an empty chain or no selection gives 0.
            chip = length == 0 || remembered < 0 ? 0 : std::min (remembered, length - 1);
            name = section.name;
        }
        ProcessorSelection::selectChainSlot (processor, chip, name);

        processor.loadedPatternIndex.store (-1);
        refreshSongRow();
        loadChainPattern (chip, false, false, true, false);
    }
    else if (remembered >= 0)
    {
        // Without a baseline there is no song to restore, so the selected chip is simply loaded
        // again from the current one.
        loadChainPattern (remembered, false, false, true, false);
    }

    endSectionEdit (true);
    showTimedStatus ("Status: Project changes reverted", trovik::theme::readablePeach());
}

void VexlaAudioProcessorEditor::finishJsonApply()
{
    const auto chip = ProcessorSelection::selectedChip (processor);
    // With no chip selected there is nothing to load, so the pending edit is ended directly.
    if (chip < 0)
        endSectionEdit (false);
    else
        loadChainPattern (chip, false, false, false, false);

    pushUndoStep();
    // No project file holds the applied song: it is compared with the saved one as an edit is.
    updateProjectDirtyNow();
    showTimedStatus ("Status: JSON applied", trovik::theme::readableGreen());
}

// A blank name means no rename. The name is stored without surrounding spaces, and the selection
// and strip are updated only if a section was really renamed.
void VexlaAudioProcessorEditor::renameCurrentSection (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return;

    bool renamed = false;
    processor.editEngine.updateSong ([&trimmed, &renamed] (SongMode::SectionedProject& song)
                                     {
                                         SongMode::normaliseSong (song);
                                         // The flag carries the outcome out of the callback: a
                                         // song without sections is left unnamed, and indexing it
                                         // would be out of range.
                                         renamed = ! song.sections.empty();
                                         if (renamed)
                                             song.sections[(size_t) currentSectionOf (song)].name = trimmed;
                                         return renamed; });
    if (!renamed)
        return;

    ProcessorSelection::setSelectedSection (processor, trimmed);
    refreshSectionStrip();
}
