#pragma once

#include "bridge/McpPluginBridge.h"
#include "engine/PatternEngine.h"
#include "processor/AuditionQueue.h"
#include "processor/BlockRenderer.h"
#include "processor/HostBeatClock.h"
#include "processor/HostMidiNoteActivity.h"
#include "processor/PendingHits.h"
#include "processor/PlaybackSnapshots.h"
#include "processor/ProjectSession.h"
#include "processor/SharedAutoAdvance.h"
#include "processor/TelemetryHostContext.h"
#include "profiles/DeviceProfile.h"
#include "profiles/ProfileCache.h"
#include "trovik/services/TelemetryClient.h"
#include "trovik/services/UpdateChecker.h"

#include <JuceHeader.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class SectionParameter;

/** The plug-in object the host loads: a MIDI effect that writes drum notes. It owns the song
    (an edit engine the editor and the assistant change, an audio engine the audio thread plays),
    the host parameters, the update and telemetry services, the assistant bridge and the
    auto-advance state it shares with the user's other instances.

    JUCE 7's VST3 client finds the client extensions by casting the processor itself, so the
    processor carries them and hands the host interface on to telemetryHostContext. */
class VexlaAudioProcessor : public juce::AudioProcessor,
                            public juce::VST3ClientExtensions
{
public:
    VexlaAudioProcessor();
    ~VexlaAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    /** A bypassed block: the sequencer follows the host's transport as in processBlock but sounds
        nothing, and the notes sounding when the bypass began end at its first sample. */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** Builds the saved-state block into destData, replacing what it held. */
    void writeStateInformation (juce::MemoryBlock& destData);
    /** Reads a saved-state block and applies it; a foreign, damaged or invalid block changes
        nothing but the kit editor's row previews. */
    void restoreStateInformation (const void* data, int sizeInBytes);
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The extensions that record the host's name for telemetry. */
    juce::VST3ClientExtensions* getVST3ClientExtensions();
    void setIHostApplication (Steinberg::FUnknown* host) override;

    /** Makes an output profile current on both engines, and a factory one learns every note the
        song's chips name that it lacks (learnActiveKitNotes). False, with the selections as they
        were, when either engine does not know the id. */
    bool setActiveOutputProfile (const juce::String& id, bool saveCurrentMasks, bool restoreSavedMasks);

    /** Teaches the active kit, when it is a factory kit, the notes it lacks, on both engines as a
        restored state does: playback then sends the notes that the rows and an export show.
        Message thread. */
    void learnActiveKitNotes (const PatternEngine::VariantNotes& notes);

    /** Reads the pattern library again and swaps it into the edit engine under stateLock, since a
        host restore reads it from its own thread. Message thread. */
    void reloadPatternLibrary();

    /** Tells the host that the "Section" parameter's steps and texts changed. */
    void announceSectionListChange();

    // Assistant bridge callbacks (message thread)
    juce::var exportProjectForBridge();
    juce::Result validateProjectForBridge (const juce::var& project);
    juce::Result applyProjectFromBridge (const juce::var& project);
    trovik::McpPluginBridge::Description describeForBridge();
    void markBridgeApplied (const juce::String& changeId);

    // Shared auto-advance callbacks (message thread)
    /** Whether the "Section" parameter stands on its "Auto-Advance" step. */
    bool isAutoAdvanceSelected() const;
    void applySharedAutoAdvance (bool autoAdvance);
    /** The display names of the song's sections; at least one. */
    juce::StringArray listSectionNames();
    void applySharedSectionSelection (int section, bool autoAdvance);

    /** The editor's select-section operation while its window is open; empty otherwise. */
    std::function<void (int section)> sectionSelectCallback;
    /** The "Section" parameter, owned by the processor's parameter list. */
    SectionParameter* sectionParameter = nullptr;
    juce::AudioProcessorValueTreeState parameters;
    std::atomic<float>* humanizeValue = nullptr;
    std::atomic<float>* driftValue = nullptr;
    std::atomic<float>* chaosValue = nullptr;
    std::atomic<float>* speedValue = nullptr;
    std::atomic<float>* fillModeValue = nullptr;
    /** Raw values of the six row mutes, in row order. */
    std::atomic<float>* muteValues[6] = {};

    /** The kit editor's copy of the profile list (message thread). */
    DeviceProfiles::ProfileCache profileCache;
    /** Reloads profileCache when the user profile folder changed since its last load. */
    void refreshProfileCacheIfChanged() { profileCache.refreshIfChanged(); }

    PatternEngine editEngine;
    PatternEngine audioEngine;

    std::atomic<std::uint64_t> noteCaptureState{0};
    AuditionQueue auditionQueue;
    HostMidiNoteActivity hostMidiNoteActivity;

    trovik::UpdateChecker updateChecker;
    trovik::TelemetryHostContext telemetryHostContext;
    trovik::TelemetryClient telemetryClient;

    /** +1 after every restored state and every project the assistant installs. */
    std::atomic<std::uint64_t> stateRestoreCounter{0};
    /** +1 whenever the output profiles change outside the editor's own views. */
    std::atomic<std::uint64_t> externalChangeCounter{0};
    /** Millisecond counter at the last such change or applied assistant change; 0 for none.
        Message thread. */
    juce::uint32 lastExternalChangeMs = 0;
    /** The active kit (activeKitNotesOf the edit engine) that the rows were last loaded for: a
        window loads them again when the kit changed, also while no window was open. Message
        thread; not part of the saved state. */
    juce::String rowsKit;

    /** Serialises saving and restoring the state, installing an assistant project and switching
        kits, so a host save never sees half of one of them. Never taken by the audio thread. */
    juce::CriticalSection stateLock;

    std::unique_ptr<trovik::McpPluginBridge> mcpBridge;
    trovik::SharedAutoAdvance sharedAutoAdvance;

    /** Note-offs at sample 0 for every note the sequencer has switched on, which it then
        forgets. Audio thread. */
    void sendAllSoundingNotesOff (juce::MidiBuffer& midi);

    // Sequencer state, owned by the audio thread; the indices are -1 for none.
    /** The beat each block starts on, steadied against hosts that round it or (LV2) send it
        only when the transport changes. */
    HostBeatClock hostBeatClock;
    /** The last tempo the host reported. */
    std::atomic<double> hostTempo{120.0};
    /** The tempo the latest block played at (the host's, or where its tempo does not tell, the
        course of its beat) times the block's speed factor. */
    std::atomic<double> effectiveBpm{120.0};
    /** Host beats times the speed factor at the start of the latest block. */
    std::atomic<double> scaledPpq{0.0};
    /** Whether lastHostPpq and expectedHostPpq hold the previous playing block's position. A flag,
        not a value: hosts play at negative positions during pre-roll. */
    bool hasLastHostPosition = false;
    double lastHostPpq = -1.0;
    double expectedHostPpq = -1.0;
    std::atomic<bool> hostPlaying{false};
    std::atomic<int> loadedSectionIndex{-1};
    std::atomic<int> playingSectionIndex{-1};
    std::atomic<int> nextSectionIndex{-1};
    /** A section requested from the message thread; the audio thread takes it at the next
        section boundary. */
    std::atomic<int> pendingSectionIndex{-1};
    /** A playback mode requested from the message thread; the audio thread takes it. */
    std::atomic<int> pendingPlaybackMode{-1};
    std::atomic<int> lastSectionSlot{-1};
    std::atomic<int> loadedPatternIndex{-1};
    /** The edit engine's playback generation when the loaded pattern was copied from it. */
    std::uint64_t loadedGeneration = 0;
    /** stateRestoreCounter as the section clock last saw it. */
    std::uint64_t seenStateRestoreCount = 0;
    std::atomic<bool> autoAdvanceActive{false};
    double sectionStartBeat = 0.0;
    /** Notes switched on and not yet off, and the block's events: fixed capacity, allocated here
        so that blocks never allocate. */
    std::unique_ptr<SoundingNotes> soundingNotes = std::make_unique<SoundingNotes>();
    std::unique_ptr<BlockNoteEvents> blockEvents = std::make_unique<BlockNoteEvents>();
    /** The song's section lengths and settings, and the edit engine's change counter they were
        read at: refreshed when the song changes, so that blocks read plain values. */
    std::unique_ptr<SongTimeline> songTimeline = std::make_unique<SongTimeline>();
    std::uint64_t songTimelineCounter = 0;
    /** The render engine's rows resolved into notes and channels (see PlayingRows). */
    std::unique_ptr<PlayingRows> playingRows = std::make_unique<PlayingRows>();
    /** The edit engine's playback generation when its row channels were last copied. */
    std::uint64_t editOutputGenerationSeen = 0;
    /** Hits that humanize or drift carries past the block that holds their step, waiting for the
        block that holds their sample. */
    std::unique_ptr<PendingHits> pendingHits = std::make_unique<PendingHits>();
    /** Samples since prepareToPlay at the start of the current block: the clock pending hits
        wait on. */
    std::int64_t blockStartSample = 0;
    /** The sample up to which earlier blocks looked ahead for early hits. */
    std::int64_t lookedAheadUntil = std::numeric_limits<std::int64_t>::min();
    /** The span the renderer rendered last and the speed factor it rendered at, while the
        transport goes on from it; empty after a stop or a jump. */
    std::optional<RenderedSpan> lastRenderedSpan;
    double lastRenderedSpeedFactor = 1.0;
    /** Published after every block for the editor's playhead displays. */
    PublishedSnapshot<TransportSnapshot> transportSnapshot;
    PublishedSnapshot<SectionPlayheadSnapshot> playheadSnapshot;
    /** Whether both snapshots hold the reset values since their last publication. */
    bool snapshotsAreReset = false;

    /** Guards the editor's selection fields below: hosts may save the state from a thread other
        than the message thread. */
    juce::CriticalSection selectionLock;
    juce::String selectedSection;
    int selectedPatternIndex = -1;
    int selectedSongSlotIndex = 0;
    bool patternBufferDirty = false;
    std::optional<SongMode::SectionedProject> dirtyProjectBaseline;
    std::deque<int> recentPresets;
    ProjectSession projectSession;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexlaAudioProcessor)
};

/** Switches the song between looping the active section (mode 0) and advancing through the
    sections (mode 1), and moves the "Section" parameter to match. Message thread. */
void setSectionPlaybackMode (VexlaAudioProcessor& processor, int mode);
