#include "editor/VexlaAudioProcessorEditor.h"

#include "editing/CurrentChain.h"
#include "editing/LibraryPatternLookup.h"
#include "editor/ProcessorSelection.h"
#include "engine/SongJson.h"
#include "processor/SectionParameter.h"

// The JSON view's side in the editor: opening it on the current song, and what an applied song,
// chain or pattern does to the song. Each apply ends the pending edit as one undo step; no file
// holds the applied song, so it counts as unsaved.

void VexlaAudioProcessorEditor::openProjectJson()
{
    if (jsonOverlay == nullptr)
        return;

    auto song = *processor.editEngine.getSong();
    SongMode::normaliseSong (song);
    jsonOverlay->open (SongMode::projectToVar (song, false));
}

void VexlaAudioProcessorEditor::applyJsonProject (const SongMode::SectionedProject& project)
{
    // The host parameters move with the loaded chip: those are not the user's edits.
    const juce::ScopedValueSetter<bool> loading (loadingChainPattern, true);
    auto& engine = processor.editEngine;
    storeLiveSectionSettings();
    beginSectionEdit();

    auto song = project;
    SongMode::normaliseSong (song);
    for (auto& section : song.sections)
        if (section.sequence.empty())
            section.sequence = {blankInitPattern()};
    engine.setProject (std::move (song));
    if (auto* parameter = processor.sectionParameter)
        setSectionParameterInGesture (*parameter, songSectionStep (*engine.getSong()));

    ProcessorSelection::selectChainSlot (processor, 0, engine.getSectionDisplayName (engine.getCurrentSectionIndex()));
    processor.loadedPatternIndex.store (-1);

    refreshSongRow();
    loadChainPattern (0, true, true, false, false);
    refreshSectionStrip();
    finishJsonApply();
}

void VexlaAudioProcessorEditor::applyJsonChain (const SongMode::SongChain& chain, const juce::String& name)
{
    const juce::ScopedValueSetter<bool> loading (loadingChainPattern, true);
    auto& engine = processor.editEngine;
    storeLiveSectionSettings();
    beginSectionEdit();
    renameCurrentSection (name);

    auto patterns = chain.sequence;
    if (patterns.empty())
        patterns = {blankInitPattern()};
    replaceCurrentChain (engine, patterns);
    ProcessorSelection::setSelectedSection (processor, engine.getSectionDisplayName (engine.getCurrentSectionIndex()));

    if (songRow != nullptr)
        songRow->setChain (patterns);
    refreshSectionStrip();

    if (songRow != nullptr)
        songRow->setSelectedChip (0);
    {
        const juce::ScopedLock selection (processor.selectionLock);
        processor.selectedSongSlotIndex = 0;
    }
    loadChainPattern (0, true, true, false, false);
    finishJsonApply();
}

void VexlaAudioProcessorEditor::applyJsonPattern (const Vexla::PatternData& pattern, const juce::String& name)
{
    const juce::ScopedValueSetter<bool> loading (loadingChainPattern, true);
    auto& engine = processor.editEngine;
    storeLiveSectionSettings();
    beginSectionEdit();
    renameCurrentSection (name);

    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        engine.applyPattern (pattern, std::nullopt, -1, true);
    }
    replaceCurrentChain (engine, {pattern});
    ProcessorSelection::selectChainSlot (processor, 0, engine.getSectionDisplayName (engine.getCurrentSectionIndex()));

    if (songRow != nullptr)
    {
        songRow->setChain ({pattern});
        songRow->setSelectedChip (0);
    }

    loadChainPattern (0, true, true, false, false);
    refreshPatternViews();
    finishJsonApply();
}
