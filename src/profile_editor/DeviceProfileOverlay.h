#pragma once

#include "processor/HostMidiNoteActivity.h"
#include "profiles/DeviceProfile.h"

#include <JuceHeader.h>

#include <optional>
#include <vector>

/** The full-window MIDI kit browser and editor. It reaches the processor, the kit store and
    the editor only through its callbacks. */
class DeviceProfileOverlay : public juce::Component
{
public:
    /** The 18 hooks the overlay needs from outside, in this order. */
    struct Callbacks
    {
        std::function<std::vector<DeviceProfiles::DeviceProfile>()> listProfiles;
        std::function<juce::String()> activeProfileId;
        std::function<juce::Result (DeviceProfiles::DeviceProfile&, bool createNew, const juce::String& expectedRevision, bool& conflict)> saveProfile;
        std::function<juce::Result (const juce::String& id, const juce::String& expectedRevision, bool& conflict)> deleteProfile;
        std::function<void (juce::MessageBoxOptions, std::function<void (int)>)> showKitMessage;
        std::function<std::uint64_t()> beginNoteCapture;
        std::function<void (std::uint64_t token)> cancelNoteCaptureToken;
        std::function<std::optional<int> (std::uint64_t token)> pollCapturedNote;
        std::function<juce::Result (const juce::String& id)> activateProfile;
        std::function<bool (int note, int channel)> auditionNoteOn;
        std::function<void()> stopAuditions;
        std::function<void (int row, int note, int channel)> setRowPreview;
        std::function<void()> clearRowPreviews;
        std::function<bool()> isHostPlaying;
        std::function<bool (int note, int channel)> startHeldAudition;
        std::function<void()> releaseHeldAudition;
        std::function<HostMidiNoteActivity::Snapshot()> hostNoteActivity;
        std::function<std::uint64_t()> profilesRevision;
    };

    explicit DeviceProfileOverlay (Callbacks callbacks);
    ~DeviceProfileOverlay() override;

    /** Called after a kit was loaded for playback, deleted or saved. */
    std::function<void()> onKitChanged;

    /** Opens the overlay on the kit list. */
    void showBrowser();
    /** 1 browsing, 0 editing. */
    void setMode (int mode);
    /** The per-tick check the editor's timer runs first on every tick. */
    void tick();

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    Callbacks callbacks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceProfileOverlay)
};
