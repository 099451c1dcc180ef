#include "editor/VexlaAudioProcessorEditor.h"

#include "editing/CurrentChain.h"
#include "editing/LibraryPatternLookup.h"
#include "editor/ProcessorSelection.h"
#include "editor/QuestionSubject.h"
#include "editor/SavableSong.h"
#include "engine/RowPattern.h"
#include "engine/SongJson.h"
#include "processor/SectionParameter.h"

// The JSON view's side in the editor: opening it on the current song, and what an applied song,
// chain or pattern does to the song. A chain or pattern goes to the section the view was opened
// on, wherever the current section moved since. Each apply ends the pending edit as one undo
// step; no file holds the applied song, so it counts as unsaved. An apply whose song the project
// save would refuse, whose view was opened before a song was installed from outside, or whose
// section changed since, installs nothing, and the view keeps its text.

namespace
{
/** The pattern with its rows written in the step notation a project file takes ("-" rests become
    "."); the steps stay as they were. */
Vexla::PatternData withCanonicalRows (Vexla::PatternData pattern)
{
    for (auto& entry : pattern.instruments)
        entry.second = Vexla::formatRow (Vexla::parseRow (entry.second));
    return pattern;
}

std::vector<Vexla::PatternData> withCanonicalRows (std::vector<Vexla::PatternData> patterns)
{
    for (auto& pattern : patterns)
        pattern = withCanonicalRows (std::move (pattern));
    return patterns;
}

/** The song as applying a whole song installs it. */
SongMode::SectionedProject songToInstall (SongMode::SectionedProject song)
{
    SongMode::normaliseSong (song);
    for (auto& section : song.sections)
        section.sequence = section.sequence.empty() ? std::vector<Vexla::PatternData>{blankInitPattern()} : withCanonicalRows (std::move (section.sequence));
    return song;
}

/** The current song as applying a chain or a pattern leaves it: the section holding the patterns,
    renamed when a name is given. */
SongMode::SectionedProject songWithChain (PatternEngine& engine, int sectionIndex, const std::vector<Vexla::PatternData>& patterns, const juce::String& name)
{
    auto song = *engine.getSong();
    SongMode::normaliseSong (song);
    auto& section = song.sections[(size_t)juce::jlimit (0, (int)song.sections.size() - 1, sectionIndex)];
    section.sequence = patterns;
    if (name.trim().isNotEmpty())
        section.name = name.trim();
    return song;
}
} // namespace

void VexlaAudioProcessorEditor::openProjectJson()
{
    if (jsonOverlay == nullptr)
        return;

    const auto shown = processor.editEngine.getSong();
    jsonViewAsked = SectionChainQuestion::about (currentSectionOf (*shown), sectionChainsOf (*shown), processor.stateRestoreCounter.load());
    auto song = *shown;
    SongMode::normaliseSong (song);
    jsonOverlay->open (SongMode::projectToVar (song, false));
}

juce::Result VexlaAudioProcessorEditor::checkJsonViewIsCurrent()
{
    if (processor.stateRestoreCounter.load() == jsonViewAsked.songInstalls)
        return juce::Result::ok();
    return juce::Result::fail ("Cannot apply: The song changed from outside since this view opened; open it again");
}

juce::Result VexlaAudioProcessorEditor::checkJsonViewSection()
{
    if (auto stale = checkJsonViewIsCurrent(); stale.failed())
        return stale;
    if (sectionChainStillHolds (jsonViewAsked, *processor.editEngine.getSong(), jsonViewAsked.songInstalls, processor.editEngine))
        return juce::Result::ok();
    return juce::Result::fail ("Cannot apply: The section this view opened on changed; open it again");
}

juce::Result VexlaAudioProcessorEditor::applyJsonToOtherSection (int section, const std::vector<Vexla::PatternData>& patterns, const juce::String& name)
{
    const juce::ScopedValueSetter<bool> loading (loadingChainPattern, true);
    storeLiveSectionSettings();
    replaceOtherSectionChain (section, patterns, name);
    finishJsonApply();
    return juce::Result::ok();
}

juce::Result VexlaAudioProcessorEditor::applyJsonProject (const SongMode::SectionedProject& project)
{
    if (auto stale = checkJsonViewIsCurrent(); stale.failed())
        return stale;
    auto song = songToInstall (project);
    if (auto check = checkSongCanBeSaved (song); check.failed())
        return check;

    // The host parameters move with the loaded chip: those are not the user's edits.
    const juce::ScopedValueSetter<bool> loading (loadingChainPattern, true);
    auto& engine = processor.editEngine;
    storeLiveSectionSettings();
    beginSectionEdit();

    engine.setProject (std::move (song));
    if (auto* parameter = processor.sectionParameter)
        setSectionParameterInGesture (*parameter, songSectionStep (*engine.getSong()));

    ProcessorSelection::selectChainSlot (processor, 0, engine.getSectionDisplayName (engine.getCurrentSectionIndex()));
    processor.loadedPatternIndex.store (-1);

    refreshSongRow();
    loadChainPattern (0, true, true, false, false);
    refreshSectionStrip();
    finishJsonApply();
    return juce::Result::ok();
}

juce::Result VexlaAudioProcessorEditor::applyJsonChain (const SongMode::SongChain& chain, const juce::String& name)
{
    if (auto changed = checkJsonViewSection(); changed.failed())
        return changed;
    auto& engine = processor.editEngine;
    const auto section = jsonViewAsked.index;
    auto patterns = withCanonicalRows (chain.sequence);
    if (patterns.empty())
        patterns = {blankInitPattern()};
    if (auto check = checkSongCanBeSaved (songWithChain (engine, section, patterns, name)); check.failed())
        return check;
    if (section != engine.getCurrentSectionIndex())
        return applyJsonToOtherSection (section, patterns, name);

    const juce::ScopedValueSetter<bool> loading (loadingChainPattern, true);
    storeLiveSectionSettings();
    beginSectionEdit();
    renameCurrentSection (name);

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
    return juce::Result::ok();
}

juce::Result VexlaAudioProcessorEditor::applyJsonPattern (const Vexla::PatternData& applied, const juce::String& name)
{
    if (auto changed = checkJsonViewSection(); changed.failed())
        return changed;
    auto& engine = processor.editEngine;
    const auto section = jsonViewAsked.index;
    const auto pattern = withCanonicalRows (applied);
    if (auto check = checkSongCanBeSaved (songWithChain (engine, section, {pattern}, name)); check.failed())
        return check;
    if (section != engine.getCurrentSectionIndex())
        return applyJsonToOtherSection (section, {pattern}, name);

    const juce::ScopedValueSetter<bool> loading (loadingChainPattern, true);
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
    return juce::Result::ok();
}
