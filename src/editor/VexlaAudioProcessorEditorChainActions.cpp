#include "editor/VexlaAudioProcessorEditor.h"

#include "editing/SectionEdits.h"
#include "editor/ChainNameOverlay.h"
#include "editor/ProcessorSelection.h"
#include "engine/InitPattern.h"

// The song row's actions: choosing a chip, writing the row's edited chain into the song, renaming
// a chip and opening the pattern chooser for a chip, the whole chain or the add slot.

void VexlaAudioProcessorEditor::selectChainChip (int chip)
{
    int loadedChip = 0;
    bool keepPendingEdit = false;
    {
        const juce::ScopedLock selection (processor.selectionLock);
        loadedChip = processor.selectedSongSlotIndex;
        keepPendingEdit = processor.patternBufferDirty;
    }
    if (keepPendingEdit)
        storeLiveSectionSettings();
    loadChainPattern (chip, true, keepPendingEdit, true, false);

    // The row selects a chip on the press already, so only the processor knows whether this
    // chip was the loaded one: a click on it offers to replace it.
    if (chip == loadedChip)
        showPresetDialog (chip, -1, {});
}

void VexlaAudioProcessorEditor::prepareChainEdit()
{
    // Before the row changes its chain, so the baseline is the song without the change.
    storeLiveSectionSettings();
    beginSectionEdit();
}

void VexlaAudioProcessorEditor::onChainChanged()
{
    if (songRow == nullptr)
        return;

    auto chain = songRow->getChain();
    auto& engine = processor.editEngine;
    if (chain.empty())
    {
        // The last chip went: a lone section keeps a blank pattern, any other section goes.
        beginSectionEdit();
        auto song = SectionEdits::copySong (engine);
        if (song.sections.empty())
            return;
        const auto current = song.activeSectionIndex;
        chipBasePatterns.clear();
        if (song.sections.size() == 1)
        {
            song.sections.front().sequence = {makeInitPattern()};
        }
        else
        {
            song.sections.erase (song.sections.begin() + current);
            song.activeSectionIndex = juce::jmin (current, (int)song.sections.size() - 1);
        }
        engine.setProject (std::move (song));

        {
            const juce::ScopedLock selection (processor.selectionLock);
            processor.selectedPatternIndex = -1;
            processor.selectedSongSlotIndex = 0;
        }
        publishSectionName();
        processor.loadedPatternIndex.store (-1);

        refreshSongRow();
        loadChainPattern (0, true, true, false, false);
        refreshSectionStrip();
        updateSectionEditState();
        pushUndoStep();
        return;
    }

    engine.updateSong ([&chain] (SongMode::SectionedProject& song)
                       {
                           SongMode::normaliseSong (song);
                           song.sections[(size_t)song.activeSectionIndex].sequence = chain;
                           return true; });
    publishSectionName();
    refreshSectionStrip();
    updateSectionEditState();

    loadChainPattern (juce::jmax (0, songRow->getSelectedChip()), true, ProcessorSelection::isEditPending (processor), false, false);
    processor.loadedPatternIndex.store (-1);
    pushUndoStep();
}

void VexlaAudioProcessorEditor::renameChainPattern (int chip)
{
    if (songRow == nullptr || chainNameOverlay == nullptr || chip < 0 || chip >= songRow->getChainLength())
        return;

    auto initial = juce::String::fromUTF8 (songRow->getChain()[(size_t)chip].name.c_str()).trim();
    if (initial.isEmpty())
        initial = "Slot " + juce::String (chip + 1);

    openRenamePrompt ("Rename Pattern", "PATTERN NAME", initial,
                      [this, chip, stillAsked = questionCheck (processor.editEngine.getCurrentSectionIndex(), chip)] (const juce::String& text)
                      {
                          if (stillAsked())
                              applyChainPatternRename (chip, text);
                      });
}

void VexlaAudioProcessorEditor::applyChainPatternRename (int chip, const juce::String& text)
{
    const auto name = text.trim();
    if (songRow == nullptr || chip < 0 || chip >= songRow->getChainLength() || name.isEmpty())
        return;

    // As the row's own edits do: prepare, change the row's chain, announce it.
    if (songRow->onBeforeChainEdit)
        songRow->onBeforeChainEdit();
    auto chain = songRow->getChain();
    if (chip >= (int)chain.size())
        return;
    chain[(size_t)chip].name = name.toStdString();
    songRow->setChain (std::move (chain));
    if (songRow->onChainEdited)
        songRow->onChainEdited();
}

void VexlaAudioProcessorEditor::replaceChainPattern (int chip)
{
    const auto keepPendingEdit = ProcessorSelection::isEditPending (processor);
    if (keepPendingEdit)
        storeLiveSectionSettings();
    loadChainPattern (chip, true, keepPendingEdit, true, false);
    showPresetDialog (chip, -1, {});
}

void VexlaAudioProcessorEditor::chooseOnePatternForChain()
{
    storeLiveSectionSettings();
    showPresetDialog (replaceChainMode, currentLibraryPatternIndex(), chooseOnePatternTitle);
}

void VexlaAudioProcessorEditor::openPatternChooser()
{
    storeLiveSectionSettings();
    showPresetDialog (addToChainMode, currentLibraryPatternIndex(), {});
}
