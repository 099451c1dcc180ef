/*
 * Connects the kit overlay to the audio processor. Each callback holds a plain pointer to the
 * processor and forwards to its profile cache, note capture, audition queue, row previews or host
 * state. Saving and deleting go through KitProfileSaving, with the target built afresh for each
 * call. Activation and messages also use the window's hooks, which the callbacks share.
 */
#include "profile_editor/ProcessorKitCallbacks.h"

#include "processor/NoteCapture.h"
#include "processor/OutputProfileOperations.h"
#include "processor/VexlaAudioProcessor.h"
#include "profile_editor/KitProfileSaving.h"

namespace
{
constexpr int rowCount = 6;

bool isNote (int note) { return note >= 0 && note <= 127; }
bool isChannel (int channel) { return channel >= 1 && channel <= 16; }

void storeRowPreviews (VexlaAudioProcessor& processor, int row, int value)
{
    // Both engines hold their own copy of the preview, so they are written together to keep them
    // in step.
    processor.editEngine.rowPreview[(size_t)row].store (value);
    processor.audioEngine.rowPreview[(size_t)row].store (value);
}

juce::Result activateKit (VexlaAudioProcessor& processor, const KitEditorWindowHooks& hooks, const juce::String& id)
{
    // On failure the function stops here: the loaded pattern stays marked as it was and the window
    // is not told.
    if (!processor.setActiveOutputProfile (id, false, false))
        return juce::Result::fail ("Could not activate the profile.");

    noteOwnProfileChange (processor, true);
    // The next block reloads the playing pattern, the kit and the row channels.
    processor.loadedPatternIndex.store (-1);
    // Runs last, so that the window reloads its rows with the new kit already active.
    if (hooks.kitActivated)
        hooks.kitActivated();
    return juce::Result::ok();
}
} // namespace

DeviceProfileOverlay::Callbacks makeProcessorKitCallbacks (VexlaAudioProcessor& processor, KitEditorWindowHooks hooks)
{
    auto* p = &processor;
    // Shared because std::function copies its captures: every copy of the callbacks then uses the
    // same hooks, and they live as long as the last copy.
    auto sharedHooks = std::make_shared<KitEditorWindowHooks> (std::move (hooks));
    DeviceProfileOverlay::Callbacks callbacks;

    callbacks.listProfiles = [p]
    {
        p->refreshProfileCacheIfChanged();
        return p->profileCache.cachedProfiles;
    };
    callbacks.activeProfileId = [p]
    { return selectedProfileIdOf (p->editEngine); };
    callbacks.saveProfile = [p] (DeviceProfiles::DeviceProfile& kit, bool createNew, const juce::String& expectedRevision, bool& conflict)
    {
        auto target = outputProfileTargetOf (*p);
        return KitProfileSaving::saveKit (target, kit, createNew, expectedRevision, conflict);
    };
    callbacks.deleteProfile = [p] (const juce::String& id, const juce::String& expectedRevision, bool& conflict)
    {
        auto target = outputProfileTargetOf (*p);
        return KitProfileSaving::deleteKit (target, id, expectedRevision, conflict);
    };
    callbacks.showKitMessage = [sharedHooks] (juce::MessageBoxOptions options, std::function<void (int)> onResult)
    {
        // Without a window to ask, the question is still answered, with 0, so that a caller
        // waiting for the result is not left hanging.
        if (sharedHooks->openMessage)
            sharedHooks->openMessage (std::move (options), std::move (onResult));
        else if (onResult)
            onResult (0);
    };
    callbacks.beginNoteCapture = [p]
    { return beginNoteCapture (p->noteCaptureState); };
    callbacks.cancelNoteCaptureToken = [p] (std::uint64_t token)
    { cancelNoteCaptureToken (p->noteCaptureState, token); };
    callbacks.pollCapturedNote = [p] (std::uint64_t token)
    { return pollCapturedNote (p->noteCaptureState, token); };
    callbacks.activateProfile = [p, sharedHooks] (const juce::String& id)
    { return activateKit (*p, *sharedHooks, id); };
    callbacks.auditionNoteOn = [p] (int note, int channel)
    { return p->auditionQueue.pushOneShot (note, channel); };
    callbacks.stopAuditions = [p]
    { p->auditionQueue.stopAll(); };
    callbacks.setRowPreview = [p] (int row, int note, int channel)
    {
        // Packs note and channel into one int, so that a single atomic store changes both at once.
        // Channel 10 with note 36 gives 10 * 256 + 36 + 1 = 2597. The note part is at most 128 and
        // cannot spill into the channel, and the smallest value is 257, which leaves 0 free to
        // mean no preview. Invalid input is ignored and keeps the earlier preview.
        if (row >= 0 && row < rowCount && isNote (note) && isChannel (channel))
            storeRowPreviews (*p, row, channel * 256 + note + 1);
    };
    callbacks.clearRowPreviews = [p]
    {
        for (int row = 0; row < rowCount; ++row)
            storeRowPreviews (*p, row, 0);
    };
    callbacks.isHostPlaying = [p]
    { return p->hostPlaying.load (std::memory_order_acquire); };
    callbacks.startHeldAudition = [p] (int note, int channel)
    { return p->auditionQueue.pushHold (note, channel); };
    callbacks.releaseHeldAudition = [p]
    { p->auditionQueue.pushRelease(); };
    callbacks.hostNoteActivity = [p]
    { return p->hostMidiNoteActivity.makeSnapshot(); };
    callbacks.profilesRevision = [p]
    {
        // Refreshes before reading, as listProfiles does, so that the number belongs to the list a
        // caller would get now.
        p->refreshProfileCacheIfChanged();
        return (std::uint64_t)p->profileCache.cachedProfilesRevision;
    };
    return callbacks;
}
