#include "editor/VexlaAudioProcessorEditor.h"

#include "editing/CurrentChain.h"
#include "editing/LibraryPatternLookup.h"
#include "editor/ProcessorSelection.h"
#include "engine/InitPattern.h"
#include "processor/OutputProfileOperations.h"
#include "processor/ParameterLayout.h"
#include "processor/SectionParameter.h"

// Moving chips of the song into the edit engine, selecting the edited section, and keeping the
// song row, the section strip and the host parameters in line with the song.

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

void setParameter (juce::AudioProcessorValueTreeState& parameters, const char* id, float value)
{
    if (auto* parameter = parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

void VexlaAudioProcessorEditor::loadChainPattern (int chip, bool setSectionParameter, bool keepPendingEdit, bool restartHistory, bool keepFillAndSettings)
{
    // Edits reported while the chip loads (the host parameters moving with it) are not the user's.
    const juce::ScopedValueSetter<bool> loading (loadingChainPattern, true);
    auto& engine = processor.editEngine;

    if (setSectionParameter && processor.sectionParameter != nullptr && engine.getSong()->sectionPlaybackMode != SongMode::advanceSectionsMode)
        setSectionParameterInGesture (*processor.sectionParameter, engine.getCurrentSectionIndex());

    const auto song = engine.getSong();
    if (song->sections.empty())
        return;
    const auto section = currentSectionOf (*song);
    const auto& chain = song->sections[(size_t)section].sequence;
    if (chip < 0 || chip >= (int)chain.size())
        return;
    auto pattern = chain[(size_t)chip];
    pattern.repeatCount = juce::jlimit (1, SongMode::maxRepeatCount, pattern.repeatCount);

    const auto chosenSounds = engine.getEnabledVariants();
    const bool bringsSounds = !pattern.noteLayers.empty() || !pattern.noteMappings.empty();

    if (!keepFillAndSettings)
    {
        engine.setFillMode (false);
        setParameter (processor.parameters, ParameterIds::fillMode, 0.0f);
    }

    std::optional<Vexla::PatternData> base;
    if (keepPendingEdit)
    {
        if (const auto found = chipBasePatterns.find ({section, chip}); found != chipBasePatterns.end())
            base = found->second;
        else if (sectionEditBaseline.has_value() && section < (int)sectionEditBaseline->sections.size() && chip < (int)sectionEditBaseline->sections[(size_t)section].sequence.size())
            base = sectionEditBaseline->sections[(size_t)section].sequence[(size_t)chip];
    }
    const auto libraryIndex = base.has_value() ? findLibraryPatternIndex (engine.library, *base) : -1;
    {
        const Lock hold (engine.lock);
        engine.applyPattern (pattern, base, libraryIndex, true);
    }

    // A pattern without sounds of its own keeps the ones chosen in the rows.
    if (!bringsSounds)
        engine.setEnabledVariants (chosenSounds);
    if (pattern.clockDivisions.empty())
        engine.clearClockDivisions();

    ProcessorSelection::selectChainSlot (processor, chip, engine.getSectionDisplayName (section));
    if (songRow != nullptr)
        songRow->setSelectedChip (chip);

    if (!keepFillAndSettings)
        syncSectionParameters (engine.getCurrentSection());

    refreshPatternViews();

    if (!keepFillAndSettings)
        processor.loadedPatternIndex.store (-1);

    if (keepPendingEdit)
        updateEditMarkers();
    else
        endSectionEdit (false);

    if (restartHistory)
        restartUndoHistory();
}

void VexlaAudioProcessorEditor::followActiveKit()
{
    auto& engine = processor.editEngine;
    const auto selections = engine.profileSelectionCounter.load();
    const auto changes = processor.externalChangeCounter.load();
    if (selections == seenKitSelections && changes == seenKitChanges)
        return;
    seenKitSelections = selections;
    seenKitChanges = changes;
    loadRowsForActiveKit();
}

void VexlaAudioProcessorEditor::loadRowsForActiveKit()
{
    if (activeKitNotesOf (processor.editEngine) != processor.rowsKit)
        reloadPatternForNewKit();
    else
        rememberRowsKit();
}

void VexlaAudioProcessorEditor::rememberRowsKit()
{
    auto& engine = processor.editEngine;
    seenKitSelections = engine.profileSelectionCounter.load();
    seenKitChanges = processor.externalChangeCounter.load();
    processor.rowsKit = activeKitNotesOf (engine);
}

void VexlaAudioProcessorEditor::reloadPatternForNewKit()
{
    auto& engine = processor.editEngine;
    const auto chip = ProcessorSelection::selectedChip (processor);
    const auto chain = engine.getCurrentSectionPatterns();
    if (chip < 0 || chip >= (int)chain.size())
    {
        rememberRowsKit();
        restartUndoHistory();
        return;
    }

    // A factory kit learns the notes it lacks, as a restored state does; the rows then find them,
    // and playback sends them.
    const auto& pattern = chain[(size_t)chip];
    PatternEngine::VariantNotes notes;
    for (const auto row : Vexla::allInstruments)
        notes[(int)row] = patternRowNotes (pattern, (int)row, engine);
    processor.learnActiveKitNotes (notes);

    // Loading the chip again is no new choice from the library.
    const auto chosenPattern = ProcessorSelection::selectedPattern (processor);
    loadChainPattern (chip, false, ProcessorSelection::isEditPending (processor), false, true);
    ProcessorSelection::setSelectedPattern (processor, chosenPattern);
    // After the learning above, which the kit's notes include.
    rememberRowsKit();
    // Pattern undo never reaches back across a kit change.
    restartUndoHistory();
}

void VexlaAudioProcessorEditor::selectSection (int index)
{
    auto& engine = processor.editEngine;
    const bool autoAdvance = processor.isAutoAdvanceSelected();

    if (index == engine.getCurrentSectionIndex())
    {
        refreshSectionStrip();
        return;
    }

    if (ProcessorSelection::isEditPending (processor))
        storeLiveSectionSettings();

    // The installed song is always normalised.
    if (!ProcessorSelection::activateSection (processor, index))
        return;

    const bool queue = !processor.isAutoAdvanceSelected();
    if (queue)
    {
        processor.pendingSectionIndex.store (index);
        // The parameter moves here rather than in the load below, and the request is stored again
        // straight after: a block that took the request while the parameter still named the
        // playing section would otherwise see the parameter jump and switch at once.
        if (processor.sectionParameter != nullptr && engine.getSong()->sectionPlaybackMode != SongMode::advanceSectionsMode)
            setSectionParameterInGesture (*processor.sectionParameter, index);
        processor.pendingSectionIndex.store (index);
    }

    const auto name = engine.getSectionDisplayName (index);
    if (processor.hostPlaying.load())
    {
        const auto text = autoAdvance ? "Status: Editing Section: " + name + "; playback follows the DAW"
                                      : "Status: Queued: " + name + " after the current section";
        showStatusText (text, statusLabel.findColour (juce::Label::textColourId));
    }

    ProcessorSelection::selectChainSlot (processor, 0, name);
    if (!autoAdvance)
        processor.loadedPatternIndex.store (-1);

    refreshSongRow();
    loadChainPattern (0, true, ProcessorSelection::isEditPending (processor), true, autoAdvance);

    refreshSectionStrip();
    updateEditMarkers();
}

void VexlaAudioProcessorEditor::refreshSongRow()
{
    if (songRow == nullptr)
        return;

    auto& engine = processor.editEngine;
    auto chain = engine.getCurrentSectionPatterns();
    if (chain.empty())
    {
        // Not part of a pending edit: a section never stays without a pattern to edit.
        chain.push_back (makeInitPattern());
        {
            const Lock hold (engine.lock);
            engine.applyPattern (chain.front(), std::nullopt, -1, true);
        }
        replaceCurrentChain (engine, chain);
        const juce::ScopedLock selection (processor.selectionLock);
        processor.selectedSongSlotIndex = 0;
    }

    songRow->setChain (chain);

    const auto selected = ProcessorSelection::selectedChip (processor);
    if (selected < 0 || selected >= (int)chain.size())
        loadChainPattern (0, true, false, true, false);
    else
        songRow->setSelectedChip (selected);

    refreshSectionStrip();
    updateEditMarkers();
}

void VexlaAudioProcessorEditor::refreshSectionStrip()
{
    auto& engine = processor.editEngine;
    auto name = engine.getSectionDisplayName (engine.getCurrentSectionIndex());
    if (name.isEmpty())
        name = "Section 1";
    ProcessorSelection::setSelectedSection (processor, name);

    if (sectionStrip != nullptr)
    {
        auto song = *engine.getSong();
        SongMode::normaliseSong (song);
        sectionStrip->setProject (song);
    }
}

void VexlaAudioProcessorEditor::syncSectionParameters (const SongMode::Section& section)
{
    auto& parameters = processor.parameters;
    setParameter (parameters, ParameterIds::speed, (float)juce::jlimit (0, SongMode::speedIndexCount - 1, section.speed));
    setParameter (parameters, ParameterIds::humanize, juce::jlimit (0.0f, 1.0f, section.humanize));
    setParameter (parameters, ParameterIds::drift, juce::jlimit (0.0f, 1.0f, section.drift));
    setParameter (parameters, ParameterIds::chaos, juce::jlimit (0.0f, 1.0f, section.chaos));
}

void VexlaAudioProcessorEditor::refreshPatternViews()
{
    for (auto* row : instrumentRows)
    {
        row->rebuildSelectorItems();
        row->repaint();
    }
    syncFillButton();
    drumGrid.repaint();
}
