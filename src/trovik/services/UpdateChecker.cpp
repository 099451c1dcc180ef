/*
 * Asks a JSON feed whether a newer version exists and publishes the result as a snapshot that the
 * getters read. checkOnStartup first looks at the cached answer in the settings; when that is
 * missing or a day old, it starts the worker, and run fetches the feed, replaces the snapshot and
 * writes the cache. The snapshot is shared between threads under a spin lock, and the change
 * message is sent once the lock is released.
 */
#include "trovik/services/UpdateChecker.h"

#include "trovik/core/JsonText.h"
#include "trovik/services/BrowserLauncher.h"
#include "trovik/services/LocalTimestamp.h"
#include "trovik/services/ServiceEndpoints.h"
#include "trovik/ui/SettingsStore.h"

namespace trovik
{
namespace
{
const juce::Identifier updatesSection ("updates");
const juce::Identifier lastCheckedKey ("last_checked_utc");
const juce::Identifier latestVersionKey ("latest_version");
const juce::Identifier downloadUrlKey ("download_url");
const juce::Identifier releaseNotesUrlKey ("release_notes_url");
const juce::Identifier updateAvailableKey ("update_available");

constexpr int feedTimeoutMs = 10000;
constexpr size_t maximumFeedBytes = 1024 * 1024;
constexpr double cacheLifetimeHours = 24.0;

// Version numbers beyond this many digits would overflow; such a version does not parse.
constexpr int maximumDigitsPerNumber = 9;

// Pages the user may be sent to are https addresses of a safe character set; anything else
// counts as no page at all.
juce::String pageMember (const juce::var& object, const juce::Identifier& key)
{
    const auto url = json::stringMember (object, key);
    return services::isSafeHttpsUrl (url) ? url : juce::String();
}

bool isThisMachine (const juce::String& host)
{
    return host == "localhost" || host == "127.0.0.1" || host == "::1";
}
} // namespace

UpdateChecker::UpdateChecker (Config configToUse)
    : juce::Thread ("UpdateChecker"),
      config (std::move (configToUse))
{
}

UpdateChecker::~UpdateChecker()
{
    // Joined, never killed: the cancelled connection makes the worker return promptly.
    signalThreadShouldExit();
    request.cancel();
    waitForThreadToExit (-1);
}

void UpdateChecker::checkOnStartup()
{
    // Marked as started before the configuration is looked at, so a refused check is not tried
    // again by this object.
    if (startupCheckStarted.exchange (true))
        return;

    if (config.endpointUrl.isEmpty() || config.currentVersion.isEmpty() || !services::isPermittedServiceUrl (config.endpointUrl))
        return;

    // A feed on this machine is asked without reading the cache. For other hosts a fresh cached
    // answer ends the check here.
    if (!isThisMachine (services::getUrlHost (config.endpointUrl)) && loadCacheAndShouldSkipNetwork())
        return;

    bool announce = false;
    {
        const juce::SpinLock::ScopedLockType guard (snapshotLock);
        // An update known from the cache stays on show while the feed is asked again.
        if (snapshot.status != Status::updateAvailable)
        {
            snapshot.status = Status::checking;
            announce = true;
        }
    }
    if (announce)
        sendChangeMessage();

    startThread();
}

// Does two things: publishes a cached update, however old, and tells whether the cache is recent
// enough to skip the request.
bool UpdateChecker::loadCacheAndShouldSkipNetwork()
{
    const auto cache = SettingsStore (config.settingsFolder).getSection (updatesSection);
    if (cache.getDynamicObject() == nullptr)
        return false;

    const auto latest = json::stringMember (cache, latestVersionKey);
    const auto downloadUrl = pageMember (cache, downloadUrlKey);
    // A missing or unreadable time parses as 0, which the lastChecked >= 1 test below treats as
    // not checked yet.
    const auto lastChecked = juce::Time::fromISO8601 (json::stringMember (cache, lastCheckedKey)).toMilliseconds();

    // Compared anew with the running version rather than read from update_available: a cached
    // 1.3.0 is no longer an update once 1.3.0 itself runs.
    if (compareVersions (latest, config.currentVersion) == 1 && downloadUrl.isNotEmpty())
        setSnapshot ({Status::updateAvailable, latest, downloadUrl, pageMember (cache, releaseNotesUrlKey)});

    const auto ageHours = (double)(juce::Time::currentTimeMillis() - lastChecked) / (1000.0 * 60.0 * 60.0);
    return lastChecked >= 1 && ageHours < cacheLifetimeHours;
}

void UpdateChecker::run()
{
    // The state to return to if the feed fails: a cached update is kept, while checking becomes
    // notChecked so that it does not outlast the check.
    auto fallback = getSnapshot();
    if (fallback.status == Status::checking)
        fallback.status = Status::notChecked;

    ServiceRequest::Options options;
    options.extraHeaders = "Accept: application/json\r\n";
    options.timeoutMs = feedTimeoutMs;
    options.maxResponseBytes = maximumFeedBytes;

    const auto answer = request.perform (config.endpointUrl, options, [this]
                                         { return threadShouldExit(); });
    if (threadShouldExit())
        return;

    juce::var feed;
    const bool usable = answer.isSuccess() && answer.bodyComplete && json::parse (answer.getBodyText(), feed).wasOk() && feed.getDynamicObject() != nullptr;
    if (!usable)
    {
        // The cache is left alone here, so a failed check does not count as a recent one.
        setSnapshot (fallback);
        return;
    }

    Snapshot result;
    result.latestVersion = json::stringMember (feed, latestVersionKey);
    result.downloadUrl = pageMember (feed, downloadUrlKey);
    result.releaseNotesUrl = pageMember (feed, releaseNotesUrlKey);
    // A newer version without a usable page counts as up to date, since there would be nowhere to
    // send the user.
    result.status = compareVersions (result.latestVersion, config.currentVersion) == 1 && result.downloadUrl.isNotEmpty()
                        ? Status::updateAvailable
                        : Status::upToDate;

    setSnapshot (result);
    saveCache (result);
}

bool UpdateChecker::isUpdateAvailable() const { return getStatus() == Status::updateAvailable; }

UpdateChecker::Status UpdateChecker::getStatus() const
{
    const juce::SpinLock::ScopedLockType guard (snapshotLock);
    return snapshot.status;
}

juce::String UpdateChecker::getLatestVersion() const
{
    const juce::SpinLock::ScopedLockType guard (snapshotLock);
    return snapshot.latestVersion;
}

juce::String UpdateChecker::getDownloadUrl() const
{
    const juce::SpinLock::ScopedLockType guard (snapshotLock);
    return snapshot.downloadUrl;
}

// Copies all fields under one lock; separate getter calls could mix values from before and after a
// change.
UpdateChecker::Snapshot UpdateChecker::getSnapshot() const
{
    const juce::SpinLock::ScopedLockType guard (snapshotLock);
    return snapshot;
}

void UpdateChecker::setStatus (Status newStatus)
{
    {
        const juce::SpinLock::ScopedLockType guard (snapshotLock);
        snapshot.status = newStatus;
    }
    sendChangeMessage();
}

void UpdateChecker::setSnapshot (const Snapshot& newSnapshot)
{
    {
        const juce::SpinLock::ScopedLockType guard (snapshotLock);
        snapshot = newSnapshot;
    }
    sendChangeMessage();
}

void UpdateChecker::openDownloadPage() const
{
    const auto url = getDownloadUrl();
    if (url.isNotEmpty())
        services::openInBrowser (url);
}

// Accepts dotted whole numbers with an optional leading v: "v1.2.3" gives 1, 2, 3, while
// "1.2-beta", "1..2" and "1.2." fail. On false, numbers may hold old or partial values and must
// not be used.
bool UpdateChecker::parseVersion (const juce::String& text, juce::Array<int>& numbers)
{
    auto rest = text.trim();
    if (rest.startsWithChar ('v') || rest.startsWithChar ('V'))
        rest = rest.substring (1);
    if (rest.isEmpty())
        return false;

    juce::StringArray tokens;
    tokens.addTokens (rest, ".", {});
    if (rest.endsWithChar ('.'))
        tokens.add ({}); // addTokens drops a last empty token

    numbers.clearQuick();
    for (const auto& token : tokens)
    {
        if (token.isEmpty() || token.length() > maximumDigitsPerNumber || !token.containsOnly ("0123456789"))
            return false;
        numbers.add (token.getIntValue());
    }
    return true;
}

int UpdateChecker::compareVersions (const juce::String& a, const juce::String& b)
{
    juce::Array<int> first, second;
    if (!parseVersion (a, first) || !parseVersion (b, second))
        return 0;

    for (int i = 0; i < juce::jmax (first.size(), second.size()); ++i)
    {
        const int x = first[i], y = second[i]; // a missing number reads as 0
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

void UpdateChecker::saveCache (const Snapshot& result) const
{
    auto* cache = new juce::DynamicObject();
    const juce::var section (cache);
    // This time starts the 24 hours in which later starts can skip the request, whether or not an
    // update was found.
    cache->setProperty (lastCheckedKey, formatLocalTimestamp (juce::Time::getCurrentTime()));
    cache->setProperty (latestVersionKey, result.latestVersion);
    cache->setProperty (downloadUrlKey, result.downloadUrl);
    cache->setProperty (releaseNotesUrlKey, result.releaseNotesUrl);
    cache->setProperty (updateAvailableKey, result.status == Status::updateAvailable);
    SettingsStore (config.settingsFolder).setSection (updatesSection, section);
}

juce::File UpdateChecker::getSettingsFile() const { return SettingsStore (config.settingsFolder).getSettingsFile(); }
} // namespace trovik
