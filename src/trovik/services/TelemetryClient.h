#pragma once

#include "trovik/services/ServiceRequest.h"

#include <JuceHeader.h>

#include <atomic>
#include <functional>
#include <optional>

namespace trovik
{
/** What a product tells its telemetry client; every product text, version, folder and endpoint
    comes from here. */
struct TelemetryConfig
{
    juce::String productId;
    juce::String productName;
    juce::String version;
    juce::String endpointUrl;
    juce::String settingsFolder;
    juce::String pluginFormat;
    juce::String fallbackHostName;
    std::function<juce::String()> hostNameProvider;
    juce::String consentVersion; ///< a stored consent counts only for this version; empty: any
    juce::String welcomeVersion; ///< the welcome card shows while the stored value differs
    bool internalBuild = false;
    int startupDelayMs = 15000;
    int timeoutMs = 10000;
};

/** Sends an anonymous daily heartbeat to the maker's service, only with the user's current
    consent. Consent and bookkeeping live in the settings file's "telemetry" section, shared by
    every instance; triggers are the editor opening, a short stretch of host playback and a
    consent change. The POST runs on the client's own worker thread. */
class TelemetryClient : public juce::Thread,
                        private juce::Timer
{
public:
    /** The "telemetry" section in memory. */
    struct PersistentState
    {
        juce::String installId;
        juce::String firstSeenAtUtc;
        bool telemetryEnabled = false;
        juce::String consentVersion;
        juce::String welcomeVersion;
        juce::String lastPingDate;
        juce::var lastPingDatesByHost;
    };

    explicit TelemetryClient (TelemetryConfig config);

    /** Stops the timer, aborts a request in progress and waits for the worker to end. */
    ~TelemetryClient() override;

    const TelemetryConfig& getConfig() const noexcept { return config; }

    bool isTelemetryEnabled() const;
    void setTelemetryEnabled (bool enabled);
    bool shouldShowWelcome() const;
    /** The consent choice stored in the settings, whatever consent version it was given for;
        empty when the user has never chosen. Reads only. */
    std::optional<bool> getStoredConsentChoice() const;
    void acknowledgeWelcome();

    /** Sets the playback threshold to five seconds of samples and starts the 500 ms timer. */
    void prepareForHostPlayback (double sampleRate);

    /** Audio thread: counts playing samples until the threshold; lock-free, never allocates. */
    void recordHostPlayback (int numSamples, bool isPlaying) noexcept;

    void sendHeartbeatOnOpenIfAllowed();
    /** Whether an editor asked for the open heartbeat and no run has taken the request yet. */
    bool isOpenHeartbeatRequested() const noexcept { return openedFromEditor.load(); }
    void sendDailyHeartbeatIfAllowed();

    static const char* getSummaryDisclosureText();

    /** The host name to report, "Unknown" when there is none. Any thread. */
    juce::String getCurrentDaw() const;

    static juce::String getTodayDateString();
    static juce::String createInstallId();
    static juce::String getPlatformName();
    static juce::String getArchitectureName();
    static juce::String getOperatingSystemMajorVersion (const juce::String& operatingSystemName);

private:
    void run() override;
    void timerCallback() override;

    void startWorkerIfAllowed();
    PersistentState loadState() const;
    bool saveState (const PersistentState& state) const;
    bool hasCurrentConsent (const PersistentState& state) const;
    bool hasRequiredConfig() const;
    bool waitForStartupDelay();
    bool hasSentHeartbeatToday (const PersistentState& state, const juce::String& host) const;
    juce::String buildHeartbeatPayload (const PersistentState& state, const juce::String& host) const;
    bool sendHeartbeat (const juce::String& payload);
    juce::String getHostHeartbeatKey (const juce::String& host) const;

    const TelemetryConfig config;
    std::atomic<bool> workerRunning{false};
    std::atomic<bool> openedFromEditor{false};
    std::atomic<bool> playbackTriggered{false};
    std::atomic<juce::int64> playbackSamples{0};
    std::atomic<juce::int64> playbackThresholdSamples{0};
    std::atomic<bool> playbackThresholdReached{false};
    std::atomic<juce::int64> lastPlaybackHeartbeatDay{-1};
    ServiceRequest request;

    JUCE_DECLARE_NON_COPYABLE (TelemetryClient)
};
} // namespace trovik
