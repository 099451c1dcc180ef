/*
 * Carries a chip drag from hover to finished move. While the pointer moves, the screen position
 * becomes a drop target that the ghost and the strip share; on release the target is resolved
 * again and picks one of two edit paths. Both edit a copy of the song and hand it to the engine
 * only once the move has succeeded, so an early return leaves the engine's song without the move.
 * They then meet in finishChipSend, which reloads the row and records a single undo step.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "editing/LibraryPatternLookup.h"
#include "editing/SectionEdits.h"
#include "editor/PatternDragGhost.h"
#include "trovik/ui/ThemeColours.h"

// A chip dragged out of the song row onto the section strip: the strip marks where it would
// land and the ghost shows it there; dropped on a tab it moves into that section, dropped into
// a gap it becomes a new section.

namespace
{
/** Where on the strip a pointer on screen would drop: nothing (kind 0) outside the strip. */
SectionStripComponent::DropTarget dropTargetOnScreen (const SectionStripComponent& strip, juce::Point<int> screenPosition)
{
    // A null source component makes JUCE read the point as screen coordinates.
    const auto local = strip.getLocalPoint (nullptr, screenPosition);
    return strip.getLocalBounds().contains (local) ? strip.dropTargetAt (local) : SectionStripComponent::DropTarget{};
}

bool isOverStrip (const SectionStripComponent& strip, juce::Point<int> screenPosition)
{
    return strip.getScreenBounds().contains (screenPosition);
}
} // namespace

void VexlaAudioProcessorEditor::clearDropHint()
{
    if (sectionStrip != nullptr)
        sectionStrip->setExternalDrop ({});
    if (songRow != nullptr)
        songRow->setDragOverSectionStrip (false);
    if (dragGhost != nullptr && dragGhost->isVisible())
        dragGhost->setVisible (false);
}

void VexlaAudioProcessorEditor::highlightDropSection (int chip, juce::Point<int> screenPosition)
{
    if (songRow == nullptr || sectionStrip == nullptr)
        return;
    // Also runs when the pointer leaves the strip in mid-drag, so no stale marker or ghost stays
    // behind.
    if (chip < 0 || chip >= songRow->getChainLength() || !isOverStrip (*sectionStrip, screenPosition))
        return clearDropHint();

    const auto target = dropTargetOnScreen (*sectionStrip, screenPosition);
    songRow->setDragOverSectionStrip (true);
    showPatternDragGhost (songRow->getChain()[(size_t)chip], screenPosition, target.kind, target.sectionIndex, target.insertIndex);
    sectionStrip->setExternalDrop (target);
}

void VexlaAudioProcessorEditor::endChipDrag()
{
    clearDropHint();
}

// Returns whether the strip took the drop. Over the strip but on no target (kind 0) gives true
// with nothing moved; outside it gives false.
bool VexlaAudioProcessorEditor::dropChipOnSection (int chip, juce::Point<int> screenPosition)
{
    if (sectionStrip == nullptr)
        return false;

    const auto consumed = isOverStrip (*sectionStrip, screenPosition);
    const auto target = consumed ? dropTargetOnScreen (*sectionStrip, screenPosition) : SectionStripComponent::DropTarget{};
    clearDropHint();

    // A drop on the strip never reorders the row, whatever happens to it.
    if (target.kind == 1)
        dropChipOnTab (chip, target.sectionIndex);
    else if (target.kind == 2)
        dropChipInGap (chip, target.insertIndex);
    else
        return consumed;
    return true;
}

void VexlaAudioProcessorEditor::dropChipOnTab (int chip, int section)
{
    // Has to precede the copy: anything stored later would be missing from it and lost when
    // setProject installs the copy.
    storeLiveSectionSettings();
    auto song = SectionEdits::copySong (processor.editEngine);
    const auto source = song.activeSectionIndex;
    // Taken before the send changes the chains and their indices. An index out of range yields an
    // empty pattern instead of a read past the end.
    const auto pattern = SectionEdits::isSection (song, source) && chip >= 0 && chip < (int)song.sections[(size_t)source].sequence.size()
                             ? song.sections[(size_t)source].sequence[(size_t)chip]
                             : Vexla::PatternData{};

    SectionEdits::ChipLanding landing;
    switch (SectionEdits::sendChipToSection (song, chip, section, landing))
    {
        case SectionEdits::ChipSendResult::invalid:
            return;
        case SectionEdits::ChipSendResult::sameSection:
            return refreshSectionStrip();
        case SectionEdits::ChipSendResult::limitReached:
            return showTimedStatus ("Status: Target section pattern limit reached", trovik::theme::readablePeach());
        case SectionEdits::ChipSendResult::sent:
            break;
    }

    // Opened while the engine still holds the old song, so the edit's baseline lacks the move.
    beginSectionEdit();
    // Keys are {section, chip} positions, which the move can shift, so old entries could name the
    // wrong chip. A chip landing third in section 1 is stored under {1, 2}, where loadChainPattern
    // looks for its base.
    chipBasePatterns.clear();
    chipBasePatterns[{landing.section, landing.chip}] = pattern;
    processor.editEngine.setProject (std::move (song));
    {
        const juce::ScopedLock selection (processor.selectionLock);
        // Must be set before finishChipSend: if the old slot were 5 and the shown chain had 3
        // chips, refreshSongRow would load chip 0, end the pending edit and restart the undo
        // history.
        processor.selectedSongSlotIndex = landing.chip;
    }
    publishSectionName();
    processor.loadedPatternIndex.store (-1);
    finishChipSend (landing.chip, pattern);
}

void VexlaAudioProcessorEditor::dropChipInGap (int chip, int insertIndex)
{
    storeLiveSectionSettings();
    auto song = SectionEdits::copySong (processor.editEngine);
    const auto source = song.activeSectionIndex;
    if (!SectionEdits::isSection (song, source) || chip < 0 || chip >= (int)song.sections[(size_t)source].sequence.size())
        return;
    const auto pattern = song.sections[(size_t)source].sequence[(size_t)chip];

    // A chip that leaves its section empty takes the section's place: only the count after counts.
    const auto countBefore = song.sections.size();
    SectionEdits::ChipLanding landing;
    if (!SectionEdits::sendChipToNewSection (song, chip, insertIndex, landing))
        return;
    // With 3 sections, moving a section's only chip leaves 3 and skips this check; moving one of
    // two chips makes 4 and asks it.
    if (song.sections.size() > countBefore && refuseAnotherSection (countBefore))
        return;

    beginSectionEdit();
    chipBasePatterns.clear();
    chipBasePatterns[{landing.section, landing.chip}] = pattern;
    processor.editEngine.setProject (std::move (song));
    {
        const juce::ScopedLock selection (processor.selectionLock);
        processor.selectedSongSlotIndex = 0;
    }
    publishSectionName();
    processor.loadedPatternIndex.store (-1);
    finishChipSend (landing.chip, pattern);
}

void VexlaAudioProcessorEditor::finishChipSend (int chip, const Vexla::PatternData& pattern)
{
    refreshSongRow();
    // Keeps the pending edit and the history, so the push below adds the move as a step.
    loadChainPattern (chip, true, true, false, false);
    {
        const juce::ScopedLock selection (processor.selectionLock);
        // The library changes only on the message thread, so it is read without the engine's lock.
        processor.selectedPatternIndex = findLibraryPatternIndex (processor.editEngine.library, pattern);
    }
    refreshSectionStrip();
    updateSectionEditState();
    pushUndoStep();

    juce::String sectionName;
    {
        const juce::ScopedLock selection (processor.selectionLock);
        sectionName = processor.selectedSection;
    }
    showTimedStatus ("Status: Pattern sent to " + sectionName, trovik::theme::readableGreen());
}
