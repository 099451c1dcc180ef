/*
 * Turns a chosen library index, together with the mode and target fixed when the question was
 * asked, into a change of the song. applyPresetChoice sends the pattern to a section, a chain, one
 * chip or the end of a chain, and the helpers keep two records in step: the section's sequence and
 * chipBasePatterns, keyed by section and chip. beginSectionEdit runs before the song itself is
 * changed. A path that loads a chip with a restarted history pushes no undo step; the other
 * pattern paths push their own.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "editing/CurrentChain.h"
#include "editing/LibraryPatternLookup.h"
#include "editing/SectionEdits.h"
#include "editor/ProcessorSelection.h"
#include "library/PresetCatalogue.h"
#include "trovik/ui/ThemeColours.h"

#include <limits>

// Applying the pattern chosen in the browser or the recent list to the song, by the mode the
// browser was opened with. Every change joins the pending edit.

namespace
{
/** Drops every chip base of the section and makes the pattern the base of its first chip. */
void resetSectionBases (std::map<std::pair<int, int>, Vexla::PatternData>& bases, int section, const Vexla::PatternData& pattern)
{
    // The map is ordered by section first and chip second, so the range from the smallest to the
    // largest int chip holds this section alone: for section 2, the keys {1, 7} and {3, 0} stay.
    bases.erase (bases.lower_bound ({section, std::numeric_limits<int>::min()}), bases.upper_bound ({section, std::numeric_limits<int>::max()}));
    bases[{section, 0}] = pattern;
}
} // namespace

void VexlaAudioProcessorEditor::applyPresetChoice (int libraryIndex, int mode, ChoiceTarget target)
{
    // The flag holds for the whole call and returns to its former value on each way out, the early
    // returns included.
    const juce::ScopedValueSetter<bool> loading (loadingChainPattern, true);
    auto& engine = processor.editEngine;

    // Choosing a new section's pattern joins the step that added the section.
    const auto joinSectionAddedStep = [this, added = sectionAddedSnapshot]
    {
        // Only an entry equal to the snapshot is removed. With no snapshot, an empty stack or a
        // different entry on top, the history stays as it is. The lambda holds its own copy of the
        // snapshot, so it does not depend on when the member is reset.
        if (added.has_value() && !undoHistory.undoStack.empty() && snapshotsEqual (undoHistory.undoStack.back(), *added))
            undoHistory.undoStack.pop_back();
    };

    // The blank entry stands for no library pattern, so it is handled before the range check, and
    // the helpers get -1 as its library index.
    if (libraryIndex == PresetCatalogue::blankEntryIndex)
    {
        const auto init = blankInitPattern();
        if (mode == chooseForSectionMode)
        {
            chooseOnePatternForSection (chooserTargetSection, init, -1);
            joinSectionAddedStep();
            chooserTargetSection = -1;
        }
        else if (mode == replaceChainMode)
        {
            replaceChainWithPattern (init, -1, target.section);
        }
        else if (mode >= 0)
        {
            replaceChipWithPattern (init, -1, mode);
        }
        else
        {
            // In the remaining mode the blank entry replaces the whole song, where a library
            // pattern would be added to the chain.
            startNewSong();
        }
        sectionAddedSnapshot.reset();
        return;
    }

    if (libraryIndex < 0 || libraryIndex >= (int)engine.library.size())
        return;

    const auto pattern = engine.library[(size_t)libraryIndex];
    bool applied = false;
    // The named modes are compared first. Of what is left, a mode of 0 or more is itself the chip
    // position, so mode 2 replaces the third chip, and a negative one adds to the chain.
    if (mode == chooseForSectionMode)
    {
        applied = chooseOnePatternForSection (chooserTargetSection, pattern, libraryIndex);
        // A refused section has pushed no step, so there is nothing to join.
        if (applied)
            joinSectionAddedStep();
        chooserTargetSection = -1;
    }
    else if (mode == replaceChainMode)
    {
        applied = replaceChainWithPattern (pattern, libraryIndex, target.section);
    }
    else if (mode >= 0)
    {
        applied = replaceChipWithPattern (pattern, libraryIndex, mode);
    }
    else
    {
        applied = addPatternToChain (pattern, libraryIndex, target);
    }
    // The snapshot serves one choice only and is dropped even when the choice was refused.
    sectionAddedSnapshot.reset();

    if (!applied)
        return;
    ProcessorSelection::rememberRecentPreset (processor, libraryIndex);
    ProcessorSelection::setSelectedSection (processor, engine.getSectionDisplayName (engine.getCurrentSectionIndex()));
    updateEditMarkers();
}

// Menu results count from 1 because 0 means dismissed, so result 3 looks up entry 2 of the recent
// list. stillAsked runs only once an entry is found, and a failed check leaves the song alone.
void VexlaAudioProcessorEditor::applyRecentPresetChoice (int menuResult, const PresetQuestion& question)
{
    const auto libraryIndex = ProcessorSelection::recentPresetAt (processor, menuResult - 1);
    if (!libraryIndex.has_value() || !question.stillAsked())
        return;
    storeLiveSectionSettings();
    applyPresetChoice (*libraryIndex, question.mode, question.target);
}

// Reduces the section to a single chip holding the pattern. The section is tested before the edit
// begins, so a refusal leaves the song, the bases and the history untouched.
bool VexlaAudioProcessorEditor::chooseOnePatternForSection (int section, const Vexla::PatternData& pattern, int libraryIndex)
{
    auto& engine = processor.editEngine;
    if (!SectionEdits::isSection (SectionEdits::copySong (engine), section))
        return false;

    beginSectionEdit();
    // Copied again after beginSectionEdit, so that setProject writes back the song as that call
    // left it.
    auto song = SectionEdits::copySong (engine);
    song.sections[(size_t)section].sequence = {pattern};
    resetSectionBases (chipBasePatterns, section, pattern);
    engine.setProject (std::move (song));

    {
        const juce::ScopedLock selection (processor.selectionLock);
        processor.selectedPatternIndex = libraryIndex;
        processor.selectedSongSlotIndex = 0;
        processor.selectedSection = engine.getSectionDisplayName (engine.getCurrentSectionIndex());
    }
    processor.loadedPatternIndex = -1;

    refreshSongRow();
    // The fourth argument is the one placePatternOnChip passes as restartHistory. It is false
    // here, which is why this method pushes a step itself.
    loadChainPattern (0, true, true, false, false);
    ProcessorSelection::setSelectedPattern (processor, libraryIndex); // the load resets it
    refreshSectionStrip();
    updateEditMarkers();
    updateSectionEditState();
    pushUndoStep();
    return true;
}

bool VexlaAudioProcessorEditor::replaceChainWithPattern (const Vexla::PatternData& pattern, int libraryIndex, int section)
{
    auto& engine = processor.editEngine;
    storeLiveSectionSettings();
    // A section other than the current one is changed in the song only: no chip is loaded and the
    // selection stays, so the library index goes unused.
    if (section != engine.getCurrentSectionIndex())
    {
        if (!SectionEdits::isSection (SectionEdits::copySong (engine), section))
            return false;
        resetSectionBases (chipBasePatterns, section, pattern);
        replaceOtherSectionChain (section, {pattern});
        pushUndoStep();
        return true;
    }

    beginSectionEdit();
    resetSectionBases (chipBasePatterns, engine.getCurrentSectionIndex(), pattern);
    replaceCurrentChain (engine, {pattern});

    processor.loadedPatternIndex = -1;
    refreshSongRow();
    loadChainPattern (0, true, true, true, false);
    {
        // Written after the load, because loading resets the selected pattern.
        const juce::ScopedLock selection (processor.selectionLock);
        processor.selectedPatternIndex = libraryIndex;
        processor.selectedSection = engine.getSectionDisplayName (engine.getCurrentSectionIndex());
    }
    refreshSectionStrip();
    updateSectionEditState();
    // No undo step: loading the chain restarted the history from it.
    return true;
}

bool VexlaAudioProcessorEditor::replaceChipWithPattern (const Vexla::PatternData& pattern, int libraryIndex, int chip)
{
    auto& engine = processor.editEngine;
    storeLiveSectionSettings();
    auto chain = engine.getCurrentSectionPatterns();
    if (chip < 0 || chip >= (int)chain.size())
        return false;

    // The history is not restarted, so the undo step follows here.
    placePatternOnChip (std::move (chain), chip, pattern, libraryIndex, false);
    pushUndoStep();
    return true;
}

bool VexlaAudioProcessorEditor::addPatternToChain (const Vexla::PatternData& pattern, int libraryIndex, ChoiceTarget target)
{
    auto& engine = processor.editEngine;
    storeLiveSectionSettings();
    const bool toCurrentSection = target.section == engine.getCurrentSectionIndex();
    std::vector<Vexla::PatternData> chain;
    if (toCurrentSection)
        chain = engine.getCurrentSectionPatterns();
    else if (const auto song = SectionEdits::copySong (engine); SectionEdits::isSection (song, target.section))
        chain = song.sections[(size_t)target.section].sequence;
    else
        return false;

    // A selected chip without hits, whatever its name, is filled rather than kept beside the new one.
    auto chip = target.chip;
    // With three chips and chip 1 selected but without hits, chip 1 is filled and the length stays
    // 3. If it has hits, the pattern becomes chip 3 and the length grows to 4.
    const bool fillsSelectedChip = chip >= 0 && chip < (int)chain.size() && !patternHasHits (chain[(size_t)chip]);
    if (!fillsSelectedChip)
    {
        // Tested only when the chain would grow, so a full chain can still have its selected empty
        // chip filled.
        if ((int)chain.size() >= SongMode::maxChainLength)
        {
            showTimedStatus ("Status: Section pattern limit reached", trovik::theme::readablePeach());
            return false;
        }
        chip = (int)chain.size();
        // The placeholder makes the new position valid for both paths below, which assign to it.
        chain.emplace_back();
    }

    if (!toCurrentSection)
    {
        chain[(size_t)chip] = pattern;
        chipBasePatterns[{target.section, chip}] = pattern;
        replaceOtherSectionChain (target.section, chain);
        pushUndoStep();
        return true;
    }

    // No undo step: loading the chip restarts the history from it.
    placePatternOnChip (std::move (chain), chip, pattern, libraryIndex, true);
    return true;
}

void VexlaAudioProcessorEditor::replaceOtherSectionChain (int section, const std::vector<Vexla::PatternData>& chain, const juce::String& name)
{
    beginSectionEdit();
    // The chain is captured by reference, so the lambda must not be kept beyond this call. The
    // song is normalised before the section index is tested against it.
    processor.editEngine.updateSong ([section, &chain, newName = name.trim()] (SongMode::SectionedProject& song)
                                     {
                                         SongMode::normaliseSong (song);
                                         if (! SectionEdits::isSection (song, section))
                                             return false;
                                         auto& changed = song.sections[(size_t) section];
                                         changed.sequence = chain;
                                         // A name that is blank after trimming keeps the section's
                                         // present name.
                                         if (newName.isNotEmpty())
                                             changed.name = newName;
                                         return true; });
    refreshSectionStrip();
    updateSectionEditState();
}

// The chip must already lie inside the chain, as nothing is tested here: replaceChipWithPattern
// checks the range and addPatternToChain appends a placeholder first.
void VexlaAudioProcessorEditor::placePatternOnChip (std::vector<Vexla::PatternData> chain, int chip, const Vexla::PatternData& pattern,
                                                    int libraryIndex, bool restartHistory)
{
    auto& engine = processor.editEngine;
    beginSectionEdit();
    chain[(size_t)chip] = pattern;
    chipBasePatterns[{engine.getCurrentSectionIndex(), chip}] = pattern;
    replaceCurrentChain (engine, chain);

    refreshSongRow();
    loadChainPattern (chip, true, true, restartHistory, false);
    // Set after the load, which would otherwise reset it.
    ProcessorSelection::setSelectedPattern (processor, libraryIndex);
    updateSectionEditState();
}

void VexlaAudioProcessorEditor::startNewSong()
{
    auto& engine = processor.editEngine;
    storeLiveSectionSettings();
    beginSectionEdit(); // so that Revert brings the old song back
    // The keys name sections and chips of the old song, so none may carry over into the new one.
    chipBasePatterns.clear();

    SongMode::Section section;
    section.name = "Section 1";
    section.speed = 2;
    section.humanize = section.drift = section.chaos = 0.0f;
    section.repeatCount = 1;
    // One blank chip rather than an empty chain, so that chip 0 exists for the selection and the
    // load below.
    section.sequence = {blankInitPattern()};
    SongMode::SectionedProject song;
    song.sections = {section};
    song.activeSectionIndex = 0;
    song.sectionPlaybackMode = SongMode::loopSectionMode;
    engine.setProject (song);

    ProcessorSelection::selectChainSlot (processor, 0, section.name);
    processor.loadedPatternIndex = -1;

    if (songRow != nullptr)
    {
        songRow->setChain (section.sequence);
        songRow->syncRepeatButtons();
        songRow->repaint();
        songRow->setSelectedChip (0);
        songRow->setPlaybackProgress (-1, 0.0f);
    }

    refreshSectionStrip();
    loadChainPattern (0, true, true, true, false);
    beginSectionEdit();
    updateSectionEditState();
    // Compares at once instead of waiting for the next timed check.
    updateProjectDirtyNow();
}
