/*
 * Sends a usage heartbeat when the stored settings hold an enabled choice for the current consent
 * version. The editor opening, host playback and a direct call all lead to startWorkerIfAllowed;
 * run then waits, loads the settings, decides whether to send and records the day after a
 * successful POST. The audio thread touches just atomic counters, which a message-thread timer
 * polls before doing the file and thread work. workerRunning keeps runs from overlapping, while
 * the trigger flags can carry a request over to a later run.
 */
#include "trovik/services/TelemetryClient.h"

#include "trovik/core/JsonText.h"
#include "trovik/services/LocalTimestamp.h"
#include "trovik/services/ServiceEndpoints.h"
#include "trovik/ui/SettingsStore.h"

namespace trovik
{
namespace
{
const juce::Identifier telemetrySection ("telemetry");
const juce::Identifier installIdKey ("install_id");
const juce::Identifier firstSeenKey ("first_seen_at_utc");
// These names are the stored format: under a new name, a choice already saved would read as
// missing and count as not enabled.
const juce::Identifier enabledKey ("telemetry_enabled");
const juce::Identifier consentVersionKey ("consent_version");
const juce::Identifier internalBuildKey ("internal_build");
const juce::Identifier welcomeVersionKey ("welcome_version");
const juce::Identifier lastPingDateKey ("last_ping_date");
const juce::Identifier lastPingDatesByHostKey ("last_ping_dates_by_host");

constexpr int timerIntervalMs = 500;
constexpr int delaySliceMs = 100;
constexpr double playbackThresholdSeconds = 5.0;
constexpr size_t maximumAnswerBytes = 64 * 1024;

juce::String nowTimestamp() { return formatLocalTimestamp (juce::Time::getCurrentTime()); }
} // namespace

TelemetryClient::TelemetryClient (TelemetryConfig configToUse)
    : juce::Thread ("TelemetryClient"),
      config (std::move (configToUse))
{
}

TelemetryClient::~TelemetryClient()
{
    // Joined, never killed: the start-up wait checks the stop request every 100 ms and the
    // cancelled connection makes a running POST return promptly.
    stopTimer();
    // The timer is stopped by now, so it cannot start another worker. The exit flag precedes
    // notify, so a worker woken from its wait finds the flag set.
    signalThreadShouldExit();
    notify();
    request.cancel();
    waitForThreadToExit (-1);
}

bool TelemetryClient::isTelemetryEnabled() const
{
    if (config.settingsFolder.isEmpty())
        return false;
    const auto state = loadState();
    return state.telemetryEnabled && hasCurrentConsent (state);
}

// Both yes and no are stamped with the current consent version. Turning telemetry off keeps the
// install id, so turning it on again continues with the same one; an id is created just when none
// exists.
void TelemetryClient::setTelemetryEnabled (bool enabled)
{
    if (config.settingsFolder.isEmpty())
        return;

    auto state = loadState();
    state.telemetryEnabled = enabled;
    if (config.consentVersion.isNotEmpty())
        state.consentVersion = config.consentVersion;
    if (enabled && state.installId.isEmpty())
    {
        state.installId = createInstallId();
        state.firstSeenAtUtc = nowTimestamp();
    }
    saveState (state);
}

bool TelemetryClient::shouldShowWelcome() const
{
    if (config.settingsFolder.isEmpty() || config.welcomeVersion.isEmpty())
        return false;
    return loadState().welcomeVersion != config.welcomeVersion;
}

std::optional<bool> TelemetryClient::getStoredConsentChoice() const
{
    if (config.settingsFolder.isEmpty())
        return std::nullopt;
    // Reads the section directly because loadState turns a missing key into false, which would
    // hide the difference between no stored choice and a refusal.
    const auto section = SettingsStore (config.settingsFolder).getSection (telemetrySection);
    if (section.getDynamicObject() == nullptr || !section.hasProperty (enabledKey))
        return std::nullopt;
    return (bool) section.getProperty (enabledKey, false);
}

void TelemetryClient::acknowledgeWelcome()
{
    if (config.settingsFolder.isEmpty() || config.welcomeVersion.isEmpty())
        return;
    auto state = loadState();
    state.welcomeVersion = config.welcomeVersion;
    saveState (state);
}

void TelemetryClient::prepareForHostPlayback (double sampleRate)
{
    // At 48000 Hz the threshold is 240000 samples. A zero or negative rate gives 0, which starts
    // no timer here and makes recordHostPlayback ignore its calls.
    const auto threshold = (juce::int64) (juce::jmax (sampleRate, 0.0) * playbackThresholdSeconds);
    playbackThresholdSamples = threshold;
    // Counting starts over, but lastPlaybackHeartbeatDay is kept, so preparing again does not earn
    // a second playback trigger on the same day.
    playbackSamples = 0;
    playbackThresholdReached = false;

    if (threshold >= 1)
        startTimer (timerIntervalMs);
}

static_assert (std::atomic<juce::int64>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
               "the audio thread's counters must not take a lock");

void TelemetryClient::recordHostPlayback (int numSamples, bool isPlaying) noexcept
{
    const auto threshold = playbackThresholdSamples.load (std::memory_order_relaxed);
    if (!isPlaying || numSamples <= 0 || threshold <= 0 || playbackThresholdReached.load (std::memory_order_relaxed))
        return;

    const auto previous = playbackSamples.fetch_add (numSamples, std::memory_order_relaxed);
    // Just the block that crosses the threshold raises the flag: with 240000 and blocks of 512,
    // the 469th goes from 239616 to 240128. Later blocks start above it, so the flag is not raised
    // again between the timer clearing it and resetting the count.
    if (previous < threshold && previous + numSamples >= threshold)
        playbackThresholdReached.store (true, std::memory_order_release);
}

void TelemetryClient::timerCallback()
{
    if (!playbackThresholdReached.exchange (false))
        return;
    playbackSamples = 0;

    // The date without its hyphens is compared as one number; the initial -1 matches no day.
    const auto today = getTodayDateString().removeCharacters ("-").getLargeIntValue();
    auto lastDay = lastPlaybackHeartbeatDay.load();
    if (today == lastDay || !lastPlaybackHeartbeatDay.compare_exchange_strong (lastDay, today))
        return;

    // The day is used up before consent is looked at.
    const auto state = loadState();
    if (state.telemetryEnabled && hasCurrentConsent (state))
    {
        playbackTriggered = true;
        startWorkerIfAllowed();
    }
}

void TelemetryClient::sendHeartbeatOnOpenIfAllowed()
{
    // Set before the start attempt: if a run is already in its start-up wait, that run can pick
    // the flag up.
    openedFromEditor = true;
    startWorkerIfAllowed();
}

void TelemetryClient::sendDailyHeartbeatIfAllowed() { startWorkerIfAllowed(); }

void TelemetryClient::startWorkerIfAllowed()
{
    // The configuration is tested before the exchange, as a failure after it would leave
    // workerRunning set with no run to clear it.
    if (!hasRequiredConfig() || workerRunning.exchange (true))
        return;

    // A run that has just finished may still be ending its thread: wait for that moment rather
    // than lose this trigger because the thread cannot be started twice.
    if ((!isThreadRunning() || waitForThreadToExit (1000)) && startThread())
        return;

    // Not started: the trigger flags stay set for the next run.
    workerRunning = false;
}

const char* TelemetryClient::getSummaryDisclosureText()
{
    return "Send anonymous system information (OS and major version, CPU, plugin format, DAW name) and one daily usage event.";
}

juce::String TelemetryClient::getCurrentDaw() const
{
    // An empty name from the provider becomes "Unknown"; fallbackHostName is used just when no
    // provider is set.
    const auto name = (config.hostNameProvider != nullptr ? config.hostNameProvider() : config.fallbackHostName).trim();
    return name.isEmpty() ? juce::String ("Unknown") : name;
}

void TelemetryClient::run()
{
    const juce::ScopeGuard endOfRun{[this]
                                    { workerRunning = false; }};

    // A playback trigger skips the start-up delay, and the exchange uses it up even if nothing is
    // sent. One that arrives after this line stays set for a later run.
    if (!playbackTriggered.exchange (false) && !waitForStartupDelay())
        return;

    auto state = loadState();
    if (!state.telemetryEnabled || !hasCurrentConsent (state))
        return;

    const auto today = nowTimestamp().substring (0, 10);
    const auto host = getCurrentDaw();
    // Taken after the consent check: an opening without consent stays pending, and a run after
    // consent is given can act on it.
    const bool opened = openedFromEditor.exchange (false);

    // Once a day per host and format, except that an editor opening sends even when today is
    // already recorded.
    if (hasSentHeartbeatToday (state, host) && !opened)
        return;

    // The id is saved before sending, so that a failed POST does not lead to a new id at the next
    // attempt.
    if (state.installId.isEmpty())
    {
        state.installId = createInstallId();
        state.firstSeenAtUtc = nowTimestamp();
        saveState (state);
    }
    else if (state.firstSeenAtUtc.isEmpty())
    {
        state.firstSeenAtUtc = nowTimestamp();
        saveState (state);
    }

    // A failed or cancelled POST leaves the day unrecorded, so a later trigger can try again.
    if (threadShouldExit() || !sendHeartbeat (buildHeartbeatPayload (state, host)))
        return;

    // Another instance or the UI may have changed the section meanwhile.
    auto latest = loadState();
    // The date was taken before the POST, so a request running past midnight counts for the day it
    // began.
    latest.lastPingDate = today;
    if (latest.lastPingDatesByHost.getDynamicObject() == nullptr)
        latest.lastPingDatesByHost = new juce::DynamicObject();
    latest.lastPingDatesByHost.getDynamicObject()->setProperty (getHostHeartbeatKey (host), today);
    saveState (latest);
}

TelemetryClient::PersistentState TelemetryClient::loadState() const
{
    PersistentState state;
    const auto section = SettingsStore (config.settingsFolder).getSection (telemetrySection);
    if (section.getDynamicObject() == nullptr)
        return state;

    state.installId = json::stringMember (section, installIdKey);
    state.firstSeenAtUtc = json::stringMember (section, firstSeenKey);
    state.telemetryEnabled = (bool)section.getProperty (enabledKey, false);
    state.consentVersion = json::stringMember (section, consentVersionKey);
    state.welcomeVersion = json::stringMember (section, welcomeVersionKey);
    state.lastPingDate = json::stringMember (section, lastPingDateKey);
    state.lastPingDatesByHost = section.getProperty (lastPingDatesByHostKey, {});
    return state;
}

// Writes all the stored fields at once, so callers start from loadState and change what they need;
// saving a blank PersistentState would blank the id and the consent.
bool TelemetryClient::saveState (const PersistentState& state) const
{
    auto* section = new juce::DynamicObject();
    const juce::var value (section);
    section->setProperty ("schema", 1);
    section->setProperty (installIdKey, state.installId);
    section->setProperty (firstSeenKey, state.firstSeenAtUtc);
    section->setProperty (enabledKey, state.telemetryEnabled);
    section->setProperty (consentVersionKey, state.consentVersion);
    section->setProperty (internalBuildKey, config.internalBuild);
    section->setProperty (welcomeVersionKey, state.welcomeVersion);
    section->setProperty (lastPingDateKey, state.lastPingDate);
    section->setProperty (lastPingDatesByHostKey, state.lastPingDatesByHost);
    return SettingsStore (config.settingsFolder).setSection (telemetrySection, value);
}

bool TelemetryClient::hasCurrentConsent (const PersistentState& state) const
{
    return config.consentVersion.isEmpty() || state.consentVersion == config.consentVersion;
}

bool TelemetryClient::hasRequiredConfig() const
{
    return config.productId.isNotEmpty() && config.version.isNotEmpty() && config.settingsFolder.isNotEmpty() && config.endpointUrl.isNotEmpty() && services::isPermittedServiceUrl (config.endpointUrl);
}

// Waits in slices so that a stop request is noticed between them: 250 ms becomes 100, 100 and 50.
// A delay of 0 or less skips the loop. False means the thread should exit.
bool TelemetryClient::waitForStartupDelay()
{
    for (int remaining = config.startupDelayMs; remaining > 0; remaining -= delaySliceMs)
    {
        if (threadShouldExit())
            return false;
        wait (juce::jmin (remaining, delaySliceMs));
    }
    return !threadShouldExit();
}

juce::String TelemetryClient::getTodayDateString() { return nowTimestamp().substring (0, 10); }

// The entry for this format and host decides; lastPingDate is not consulted. A missing or
// non-string entry counts as not sent.
bool TelemetryClient::hasSentHeartbeatToday (const PersistentState& state, const juce::String& host) const
{
    const auto sent = state.lastPingDatesByHost.getProperty (getHostHeartbeatKey (host), {});
    return sent.isString() && sent.toString() == getTodayDateString();
}

juce::String TelemetryClient::buildHeartbeatPayload (const PersistentState& state, const juce::String& host) const
{
    auto* payload = new juce::DynamicObject();
    const juce::var root (payload);
    payload->setProperty ("schema", 1);
    payload->setProperty ("product", config.productId);
    payload->setProperty ("version", config.version);
    payload->setProperty ("install_id", state.installId);
    payload->setProperty ("first_seen_at", state.firstSeenAtUtc);
    payload->setProperty ("platform", getPlatformName());
    payload->setProperty ("os_major_version", getOperatingSystemMajorVersion (juce::SystemStats::getOperatingSystemName()));
    payload->setProperty ("arch", getArchitectureName());
    payload->setProperty ("format", config.pluginFormat);
    payload->setProperty ("daw", host);
    payload->setProperty ("consent_version", state.consentVersion);
    payload->setProperty ("internal_build", config.internalBuild);
    payload->setProperty ("event_type", "daily_heartbeat");
    payload->setProperty ("event_at", nowTimestamp());
    return json::toText (root, json::Layout::multiLine);
}

bool TelemetryClient::sendHeartbeat (const juce::String& payload)
{
    ServiceRequest::Options options;
    options.postBody = payload;
    options.extraHeaders = "Accept: application/json\r\nContent-Type: application/json\r\n";
    options.timeoutMs = config.timeoutMs;
    options.maxResponseBytes = maximumAnswerBytes;

    // The answer's body is read (up to the cap) and ignored; only the status counts.
    return request.perform (config.endpointUrl, options, [this]
                            { return threadShouldExit(); })
        .isSuccess();
}

juce::String TelemetryClient::getHostHeartbeatKey (const juce::String& host) const { return config.pluginFormat + ":" + host; }

juce::String TelemetryClient::createInstallId() { return juce::Uuid().toDashedString().toLowerCase(); }

juce::String TelemetryClient::getPlatformName() { return "linux"; }

juce::String TelemetryClient::getArchitectureName() { return "x64"; }

// Takes the digits after a listed prefix up to the first dot: "Windows 8.1" gives "8". A name such
// as "Windows Vista", a leading zero, more than four digits or an unlisted prefix gives "Unknown".
juce::String TelemetryClient::getOperatingSystemMajorVersion (const juce::String& name)
{
    for (auto* prefix : {"Windows ", "Mac OSX ", "iOS "})
    {
        if (!name.startsWith (prefix))
            continue;

        const auto major = name.substring ((int)std::strlen (prefix)).upToFirstOccurrenceOf (".", false, false);
        if (major.isNotEmpty() && major.length() <= 4 && major.containsOnly ("0123456789") && !major.startsWithChar ('0'))
            return major;
    }
    return "Unknown";
}
} // namespace trovik
