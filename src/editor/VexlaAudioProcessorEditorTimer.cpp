/*
 * Each tick compares the processor's counters with the last values seen here, resyncs the window
 * when they differ, and then updates the controls that follow playback. With auto-advance on,
 * followPlayingPosition moves the editor's selection to the section and chain slot being played.
 * The playhead is computed in one place, readPlayheadProgress, for both the tick and the vertical
 * blank callback, using the section index that the tick last stored.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "editing/SongRowGeometry.h"
#include "editor/ChainNameOverlay.h"
#include "editor/ConfirmationOverlay.h"
#include "editor/ProcessorSelection.h"
#include "editor/ProjectDirtyOverlay.h"

#include <limits>

// The 30 Hz tick that keeps the window in step with the processor, and the playhead display that
// the display's refresh also drives.

void VexlaAudioProcessorEditor::timerCallback()
{
    if (kitOverlay != nullptr)
        kitOverlay->tick();

    // Testing for inequality means several restores between two ticks cost one sync. The seen
    // value is stored before the sync, so a restore arriving meanwhile still differs on the next
    // tick.
    if (const auto restores = processor.stateRestoreCounter.load(); restores != seenRestoreCounter)
    {
        seenRestoreCounter = restores;
        // A host restore ends the open project in the processor's session; the assistant's
        // install leaves it open.
        resumeProjectSession();
        syncFromProcessor();
    }

    followActiveKit();

    if (const auto changes = processor.externalChangeCounter.load(); changes != seenChangeCounter)
    {
        seenChangeCounter = changes;
        updateKitButton();
        for (auto* row : instrumentRows)
        {
            row->rebuildSelectorItems();
            row->repaint();
        }
    }

    const bool hostPlaying = processor.hostPlaying.load();

    refreshProjectDirtyState();

    const bool autoAdvance = processor.isAutoAdvanceSelected();
    autoAdvanceButton.setToggleState (autoAdvance, juce::dontSendNotification);

    followPlayingPosition (autoAdvance, hostPlaying);

    juce::String stripText, rowText;
    if (!clearHoverUnderOverlays())
    {
        stripText = sectionStrip != nullptr ? sectionStrip->getTooltip() : juce::String();
        rowText = songRow != nullptr ? songRow->getTooltip() : juce::String();
    }
    updateStatusLine (stripText, rowText);

    updateMuteIcons();
    syncFillButton();

    // Read after followPlayingPosition, which may have switched section, and before the playhead
    // update, which passes this index on.
    lastSectionIndex = processor.editEngine.getCurrentSectionIndex();

    updatePlayheadDisplay();
}

bool VexlaAudioProcessorEditor::clearHoverUnderOverlays()
{
    // Entries may be null, so the test below needs an overlay to exist as well as be visible.
    const juce::Component* overlays[] = {jsonOverlay.get(), projectLibrary.get(), projectDirtyOverlay.get(), presetSelectOverlay.get(),
                                         helpDialog.get(), supportDialog.get(), welcomeDialog.get(), kitOverlay.get(),
                                         chainNameOverlay.get(), confirmationOverlay.get()};
    const auto covered = std::any_of (std::begin (overlays), std::end (overlays), [] (const juce::Component* overlay)
                                      { return overlay != nullptr && overlay->isVisible(); });
    if (!covered)
        return false;

    hoverText = {};
    if (sectionStrip != nullptr)
        sectionStrip->setHoverCode (SectionStripGeometry::noHit);
    if (songRow != nullptr)
        songRow->setHoverIndex (SongRowGeometry::outside);
    return true;
}

void VexlaAudioProcessorEditor::followPlayingPosition (bool autoAdvance, bool hostPlaying)
{
    // A stopped host is mapped to -1, -1 and so takes the same reset path as auto-advance being
    // off.
    const std::pair<int, int> position = hostPlaying ? std::pair (processor.loadedSectionIndex.load(), processor.loadedPatternIndex.load())
                                                     : std::pair (-1, -1);
    if (!autoAdvance || position.first < 0 || position.second < 0)
    {
        // Forgetting the position lets playback that restarts at the same section and slot be
        // followed again.
        followedPlayPosition = {-1, -1};
        return;
    }
    // An unchanged position loads nothing, so a chip picked by hand is not replaced on each tick.
    if (position == followedPlayPosition)
        return;

    // Remembered first: a position that fails the checks below is not tried again.
    followedPlayPosition = position;
    const auto [section, slot] = position;
    {
        const auto song = processor.editEngine.getSong();
        const auto sectionCount = (int)song->sections.size();
        // A section past the end gets length 0, which rejects slot 0 too. A chain of 4 accepts
        // slots 0 to 3.
        const auto chainLength = section < sectionCount ? (int)song->sections[(size_t)section].sequence.size() : 0;
        if (section >= std::max (sectionCount, 1) || slot >= chainLength)
            return;
    }

    // Must come before activateSection, while the section being left is still the active one.
    if (ProcessorSelection::isEditPending (processor))
        storeLiveSectionSettings();

    if (!ProcessorSelection::activateSection (processor, section))
        return;

    ProcessorSelection::selectChainSlot (processor, slot, processor.editEngine.getSectionDisplayName (section));

    refreshSongRow();
    loadChainPattern (slot, false, ProcessorSelection::isEditPending (processor), false, true);
    refreshSectionStrip();
    updateEditMarkers();
}

PlayheadProgress VexlaAudioProcessorEditor::readPlayheadProgress()
{
    std::optional<SectionPlayheadSnapshot> snapshot;
    if (processor.hostPlaying.load())
    {
        SectionPlayheadSnapshot read;
        // Only a successful read fills the optional; otherwise compute gets no snapshot, as when
        // the host is stopped.
        if (processor.playheadSnapshot.read (read))
            snapshot = read;
    }
    // The strip checks the tab against its own sections.
    return PlayheadProgress::compute (snapshot, highResolutionMs(), lastSectionIndex, std::numeric_limits<int>::max());
}

void VexlaAudioProcessorEditor::updatePlayheadDisplay()
{
    // Computed once, so the chip and the section show progress from the same snapshot and time.
    const auto progress = readPlayheadProgress();
    if (songRow != nullptr)
        songRow->setPlaybackProgress (progress.chip, progress.chipProgress);
    if (sectionStrip != nullptr)
        sectionStrip->setPlaybackProgress (progress.section, progress.sectionProgress);
}

void VexlaAudioProcessorEditor::updatePlayheadOnVBlank()
{
    updatePlayheadDisplay();
}
