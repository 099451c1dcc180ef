#pragma once

#include "trovik/services/ServiceRequest.h"

#include <JuceHeader.h>

#include <atomic>

namespace trovik
{
/** Finds out once per plug-in instance whether a newer version is published: asks the maker's
    update feed on a worker thread at most once every 24 hours (the answer is cached in the
    settings file's "updates" section) and announces each new result with a change message. */
class UpdateChecker : public juce::ChangeBroadcaster,
                      public juce::Thread
{
public:
    struct Config
    {
        juce::String productId;
        juce::String productName;
        juce::String currentVersion;
        juce::String endpointUrl;
        juce::String settingsFolder;
    };

    enum class Status
    {
        notChecked = 0,
        checking = 1,
        upToDate = 2,
        updateAvailable = 3
    };

    struct Snapshot
    {
        Status status = Status::notChecked;
        juce::String latestVersion;
        juce::String downloadUrl;
        juce::String releaseNotesUrl;
    };

    explicit UpdateChecker (Config config);

    /** Aborts a request in progress and waits for the worker to end. */
    ~UpdateChecker() override;

    /** Acts once per checker: uses a cache younger than 24 hours (except for an endpoint on
        this machine), else starts the worker that asks the feed. Failures are silent. */
    void checkOnStartup();

    const Config& getConfig() const noexcept { return config; }

    /** Reads the cache, shows a cached newer version, and says whether the cache is fresh. */
    bool loadCacheAndShouldSkipNetwork();

    bool isUpdateAvailable() const;
    Status getStatus() const;
    juce::String getLatestVersion() const;
    juce::String getDownloadUrl() const;
    Snapshot getSnapshot() const;

    void setStatus (Status newStatus);
    void setSnapshot (const Snapshot& newSnapshot);

    /** Opens the download page in the browser when there is one. */
    void openDownloadPage() const;

    /** 1 when a is newer than b, -1 when older, 0 when equal or when either does not parse. */
    static int compareVersions (const juce::String& a, const juce::String& b);

    /** Dotted numbers with an optional leading "v" or "V"; false for anything else. */
    static bool parseVersion (const juce::String& text, juce::Array<int>& numbers);

    void saveCache (const Snapshot& result) const;
    juce::File getSettingsFile() const;

private:
    void run() override;

    const Config config;
    juce::SpinLock snapshotLock;
    Snapshot snapshot;
    std::atomic<bool> startupCheckStarted{false};
    ServiceRequest request;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
} // namespace trovik
