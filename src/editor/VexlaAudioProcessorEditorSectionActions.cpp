/*
 * Changes the song's sections on behalf of the strip and keeps the engine, the processor's
 * selection and the strip in step. Section indices are checked against a fresh copy of the song
 * before they are used. When another section becomes current, installWithNewCurrentSection also
 * goes back to the first chain slot and loads its pattern. Renaming and deleting first open a
 * prompt, and questionCheck supplies the test, run on the answer, that the song is still the one
 * asked about.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "bridge/PortableProject.h"
#include "editing/LibraryPatternLookup.h"
#include "editing/SectionEdits.h"
#include "editor/ChainNameOverlay.h"
#include "editor/ConfirmationOverlay.h"
#include "editor/ProcessorSelection.h"
#include "editor/QuestionSubject.h"
#include "engine/InitPattern.h"
#include "trovik/ui/ThemeColours.h"

// The section strip's actions, the processor's section-select hook and the Write and Revert
// buttons. Each changes a normalised copy of the song and installs it whole; a pending edit's
// live settings are stored first so that dialled-in section settings are not lost.

std::function<bool()> VexlaAudioProcessorEditor::questionCheck (int section, int chip)
{
    // A chip of zero or more is a place in the current chain, wholeChain stands for the section's
    // whole chain, and another negative value for the section alone. Parts the question does not
    // touch are recorded as empty lists.
    auto& engine = processor.editEngine;
    // The restore counter is recorded along with the names, because a restored song can hold the
    // same names as the one asked about.
    const auto installs = processor.stateRestoreCounter.load();
    const auto song = engine.getSong();
    const auto sectionAsked = SectionQuestion::about (section, sectionNamesOf (*song), installs);
    const auto chainAsked = SectionChainQuestion::about (section, chip == wholeChain ? sectionChainsOf (*song) : std::vector<SectionChain>(), installs);
    const auto chipAsked = ChipQuestion::about (chip, chip >= 0 ? engine.getCurrentSectionPatterns() : std::vector<Vexla::PatternData>(), installs);

    // The records are captured by value and so do not depend on the song staying as it is, but the
    // raw this means the check must not outlive the editor.
    return [this, sectionAsked, chainAsked, chipAsked, chip]
    {
        auto& songEngine = processor.editEngine;
        const auto now = processor.stateRestoreCounter.load();
        const auto songNow = songEngine.getSong();
        // Parts outside the question count as holding. For a plain section question the chain,
        // current-section and chip tests all pass at once, and the section record alone decides.
        const bool sectionHolds = sectionAsked.stillHolds (sectionNamesOf (*songNow), now);
        const bool chainHolds = chip != wholeChain || sectionChainStillHolds (chainAsked, *songNow, now, songEngine);
        // Only a chip is known by its place in the current chain.
        const bool stillCurrent = chip < 0 || songEngine.getCurrentSectionIndex() == sectionAsked.index;
        const bool chipHolds = chip < 0 || chipAsked.stillHolds (songEngine.getCurrentSectionPatterns(), now);
        const bool holds = sectionHolds && chainHolds && stillCurrent && chipHolds;
        // The check reports a failure itself, so a caller has nothing to do but stop.
        if (!holds)
            showTimedStatus (songChangedStatus, trovik::theme::readablePeach());
        return holds;
    };
}

void VexlaAudioProcessorEditor::publishSectionName()
{
    auto& engine = processor.editEngine;
    // Index and name are read back from the engine, so this must follow setProject.
    ProcessorSelection::setSelectedSection (processor, engine.getSectionDisplayName (engine.getCurrentSectionIndex()));
}

// The song must arrive with its new activeSectionIndex already set. setProject comes first because
// the section name and the pattern loaded below belong to the new song. Callers differ in how they
// treat undo: duplicateSection passes restartHistory as true and pushes no step, while adding and
// deleting pass false and push a step afterwards.
void VexlaAudioProcessorEditor::installWithNewCurrentSection (SongMode::SectionedProject song, bool restartHistory)
{
    auto& engine = processor.editEngine;
    engine.setProject (std::move (song));
    ProcessorSelection::selectChainSlot (processor, 0, engine.getSectionDisplayName (engine.getCurrentSectionIndex()));
    // The index of the pattern loaded before says nothing about the new section.
    processor.loadedPatternIndex.store (-1);

    refreshSongRow();
    loadChainPattern (0, true, true, restartHistory, false);
    refreshSectionStrip();
    updateSectionEditState();
}

// chainNameOverlay must exist: renameSection tests it before calling. The callback is replaced
// before the overlay opens, so an answer goes to the latest prompt and not to an earlier one.
void VexlaAudioProcessorEditor::openRenamePrompt (const juce::String& title, const juce::String& fieldLabel,
                                                  const juce::String& initialText, std::function<void (const juce::String&)> apply)
{
    chainNameOverlay->onSubmit = std::move (apply);
    chainNameOverlay->openRename (title, "Rename", fieldLabel, initialText);
}

void VexlaAudioProcessorEditor::setSectionRepeats (int section, int repeats)
{
    storeLiveSectionSettings();
    beginSectionEdit();

    // Copied after the live settings are stored. An earlier copy would put the old settings back
    // when it is installed.
    auto song = SectionEdits::copySong (processor.editEngine);
    if (!SectionEdits::isSection (song, section))
        return;
    song.sections[(size_t)section].repeatCount = repeats;
    processor.editEngine.setProject (std::move (song));

    refreshSectionStrip();
    updateSectionEditState();
    pushUndoStep();
}

// Unlike selectSectionFromOutside, this also publishes the choice together with the auto-advance
// state. A negative section still reaches selectSection but is not published.
void VexlaAudioProcessorEditor::selectSectionFromStrip (int section)
{
    selectSection (section);
    if (section >= 0)
        processor.sharedAutoAdvance.publish (processor.isAutoAdvanceSelected(), section);
}

void VexlaAudioProcessorEditor::selectSectionFromOutside (int section)
{
    selectSection (section);
}

void VexlaAudioProcessorEditor::moveSection (int from, int insertIndex)
{
    storeLiveSectionSettings();
    auto song = SectionEdits::copySong (processor.editEngine);
    const auto count = (int)song.sections.size();
    // A lone section has nowhere to go. The strip is refreshed all the same, so that it shows the
    // song's order again after the drag.
    if (!SectionEdits::isSection (song, from) || count < 2)
        return refreshSectionStrip();

    // Begun before the no-op check: a drop onto the section's own gap still opens the edit.
    beginSectionEdit();
    chipBasePatterns.clear();
    // insertIndex is a gap between sections and not a final place, so it has to be converted
    // before it can be compared with from.
    const auto to = SectionEdits::movedSectionIndex (from, insertIndex, count);
    if (to == from)
        return refreshSectionStrip();

    SectionEdits::moveSection (song, from, to);
    processor.editEngine.setProject (std::move (song));
    // The move may have given the current section another index, so its name is looked up anew.
    publishSectionName();
    processor.loadedPatternIndex.store (-1);

    refreshSectionStrip();
    updateSectionEditState();
}

// Takes the count before the new section is added, so the last section allowed still gets in: were
// the limit 8, a song of 7 could grow and a song of 8 would be refused. The refusal is reported
// here and callers just return.
bool VexlaAudioProcessorEditor::refuseAnotherSection (size_t sectionCount)
{
    if (sectionCount < (size_t)Vexla::maxPortableSections)
        return false;
    showTimedStatus ("Status: A song holds at most " + juce::String (Vexla::maxPortableSections) + " sections", trovik::theme::readablePeach());
    return true;
}

void VexlaAudioProcessorEditor::addSection()
{
    storeLiveSectionSettings();
    auto song = SectionEdits::copySong (processor.editEngine);
    if (refuseAnotherSection (song.sections.size()))
        return;
    beginSectionEdit();

    // This reference points into song.sections, so the new section has to be built before
    // push_back, which may move the elements. The number in the name is also taken before the
    // push: with three sections present the new one becomes "Section 4".
    const auto& current = song.sections[(size_t)song.activeSectionIndex];
    auto added = SectionEdits::sectionWithSettingsOf (current, "Section " + juce::String (song.sections.size() + 1), {makeInitPattern()});
    song.sections.push_back (std::move (added));
    const auto index = (int)song.sections.size() - 1;
    song.activeSectionIndex = index;
    installWithNewCurrentSection (std::move (song), false);
    pushUndoStep();

    // The chooser's target and snapshot must be in place before the dialog opens. The snapshot
    // shows the section with its init pattern; clearSectionToOnePattern resets it instead, as no
    // section was added there.
    sectionAddedSnapshot = captureUndoSnapshot();
    chooserTargetSection = index;
    showPresetDialog (chooseForSectionMode, sectionLibraryPatternIndex (processor, index), chooseOnePatternTitle);
}

void VexlaAudioProcessorEditor::renameSection (int section)
{
    if (chainNameOverlay == nullptr)
        return;
    const auto song = SectionEdits::copySong (processor.editEngine);
    if (!SectionEdits::isSection (song, section))
        return;

    // A blank name is replaced in the prompt by the section's number counted from one: index 2
    // proposes "Section 3".
    auto proposed = song.sections[(size_t)section].name.trim();
    if (proposed.isEmpty())
        proposed = "Section " + juce::String (section + 1);

    // questionCheck is called in the capture list, so it records the song as the prompt opens and
    // not as the answer arrives.
    openRenamePrompt ("Rename Section", "SECTION NAME", proposed, [this, section, stillAsked = questionCheck (section)] (const juce::String& text)
                      {
                          if (stillAsked())
                              applySectionRename (section, text); });
}

void VexlaAudioProcessorEditor::applySectionRename (int section, const juce::String& text)
{
    const auto name = text.trim();
    // A blank answer keeps the old name. Testing the index here means that a refused rename stores
    // nothing and opens no edit.
    if (name.isEmpty() || !SectionEdits::isSection (SectionEdits::copySong (processor.editEngine), section))
        return;

    storeLiveSectionSettings();
    beginSectionEdit();
    // Copied again: it now holds the stored live settings.
    auto song = SectionEdits::copySong (processor.editEngine);
    if (!SectionEdits::isSection (song, section))
        return;
    song.sections[(size_t)section].name = name;
    processor.editEngine.setProject (std::move (song));

    // The processor keeps the selected section's name for itself, so it has to follow when that
    // very section is renamed.
    if (section == processor.editEngine.getCurrentSectionIndex())
        ProcessorSelection::setSelectedSection (processor, name);
    refreshSectionStrip();
    updateSectionEditState();
}

void VexlaAudioProcessorEditor::duplicateSection (int section)
{
    storeLiveSectionSettings();
    auto song = SectionEdits::copySong (processor.editEngine);
    if (!SectionEdits::isSection (song, section) || refuseAnotherSection (song.sections.size()))
        return;

    beginSectionEdit();
    chipBasePatterns.clear();
    // A copy of its own, so the insertion below may move the stored sections without touching it.
    auto duplicate = song.sections[(size_t)section];
    // The chain's first slot is loaded right after the installation, so the chain must not be
    // empty.
    if (duplicate.sequence.empty())
        duplicate.sequence = {makeInitPattern()};
    // The copy goes right behind its source and becomes current: duplicating index 1 of three
    // sections puts the copy at 2 and moves the old index 2 to 3.
    song.sections.insert (song.sections.begin() + section + 1, std::move (duplicate));
    song.activeSectionIndex = section + 1;
    installWithNewCurrentSection (std::move (song), true);
}

void VexlaAudioProcessorEditor::clearSectionToOnePattern (int section)
{
    storeLiveSectionSettings();
    if (!SectionEdits::isSection (SectionEdits::copySong (processor.editEngine), section))
        return;

    // Nothing in the song is replaced yet. The section becomes the chooser's target, and the
    // dialog is given its present library pattern.
    chooserTargetSection = section;
    sectionAddedSnapshot.reset();
    showPresetDialog (chooseForSectionMode, sectionLibraryPatternIndex (processor, section), chooseOnePatternTitle);
}

void VexlaAudioProcessorEditor::confirmDeleteSection (int section)
{
    storeLiveSectionSettings();
    const auto song = SectionEdits::copySong (processor.editEngine);
    if (!SectionEdits::isSection (song, section))
        return;

    // One section has to remain, since activeSectionIndex must point at something.
    if (song.sections.size() == 1)
        return showTimedStatus ("Status: Cannot delete the last section", trovik::theme::readablePeach());

    if (confirmationOverlay == nullptr)
        return;
    const auto& name = song.sections[(size_t)section].name;
    confirmationOverlay->show ("Delete Section", "Delete \"" + name + "\" and its patterns?", "Delete Section",
                               [this, section, stillAsked = questionCheck (section)]
                               {
                                   if (stillAsked())
                                       deleteSectionConfirmed (section);
                               });
}

void VexlaAudioProcessorEditor::deleteSectionConfirmed (int section)
{
    storeLiveSectionSettings();
    auto song = SectionEdits::copySong (processor.editEngine);
    // The song may have changed while the question was open.
    if (!SectionEdits::isSection (song, section) || song.sections.size() < 2)
        return;

    beginSectionEdit();
    chipBasePatterns.clear();
    song.sections.erase (song.sections.begin() + section);
    // The section that moves up into the gap becomes current, or the new last one if the end was
    // removed. Of four sections, deleting index 1 leaves 1 current, while deleting index 3 gives
    // jmin (3, 2) = 2.
    song.activeSectionIndex = juce::jmin (section, (int)song.sections.size() - 1);
    installWithNewCurrentSection (std::move (song), false);
    pushUndoStep();
}

void VexlaAudioProcessorEditor::writeSectionButton()
{
    writeSectionChanges();
}

void VexlaAudioProcessorEditor::revertSectionButton()
{
    revertSectionChanges();
}
