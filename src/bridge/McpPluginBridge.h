#pragma once

#include <JuceHeader.h>

#include <functional>
#include <optional>
#include <vector>

namespace trovik
{
/** Connects one plug-in instance to an outside assistant tool through files: a per-instance
    folder with a presence file rewritten every 5 s, request files the tool drops into
    "requests" and response files the bridge writes into "responses". It reaches the product
    only through the callbacks of its Config, and does all its work on the message thread. */
class McpPluginBridge : private juce::Timer
{
public:
    /** What the product says about this instance; published in presence.json. */
    struct Description
    {
        juce::String product;
        juce::String pluginVersion;
        juce::String displayName;
        juce::String instanceName;
        juce::String roleId;
        juce::String instrumentId;
        juce::String activeSectionName;
        int sectionCount = 0;
        bool writable = false;
        juce::String readOnlyReason;
    };

    /** The out-record of the product-resource callback, turned into the response. */
    struct ProductResourceResponse
    {
        juce::var payload;
        juce::String errorCode;
        bool contentChanged = false;
    };

    /** The product's side of the bridge. */
    struct Config
    {
        std::function<juce::var()> exportJson;
        std::function<juce::Result (const juce::var&)> validateJson;
        std::function<juce::Result (const juce::var&)> applyJson;
        std::function<juce::Result (const juce::var& candidate, juce::var& resolved)> resolveJson;
        std::function<Description()> describe;
        std::function<void (const juce::String& changeId)> onApplied;
        std::function<juce::Result (const juce::String& operation, const juce::var& payload, ProductResourceResponse&)> productResource;
        juce::StringArray navigationKeys;
        juce::File folder; ///< the instances folder; empty means the default one
    };

    /** One export of the product's project in canonical form, with its revisions. */
    struct Snapshot
    {
        juce::var project;
        juce::String json;
        juce::String contentRevision; ///< SHA-256 of the content JSON, 64 lower-case hex digits
        juce::int64 revision = 0;
    };

    /** The checked content of one request file. */
    struct Request
    {
        juce::String requestId;
        juce::String instanceId;
        juce::String operation;
        juce::int64 createdAtMs = 0;
        juce::int64 expiresAtMs = 0;
        bool hasExpectedRevision = false;
        juce::int64 expectedRevision = 0;
        juce::var project;
        juce::var payload;
        juce::String transactionId;
        juce::String changeId;
    };

    /** A change the bridge applied and "undo" can take back. */
    struct UndoState
    {
        Snapshot before;
        juce::String contentRevision; ///< the content revision the change produced
        juce::String transactionId;   ///< empty for "set_json"
    };

    /** The one two-phase change an instance may hold at a time. */
    struct Transaction
    {
        enum class Phase
        {
            prepared,
            committed
        };

        juce::String transactionId;
        juce::String changeId;
        Snapshot before;
        Snapshot candidate;
        Snapshot committed;
        juce::int64 leaseUntilMs = 0;
        Phase phase = Phase::prepared;
        juce::StringArray navigationKeys;
        juce::int64 nextRecoveryAttemptMs = 0;
        int failedRecoveryAttempts = 0; ///< failed automatic rollbacks; a bounded number are tried
    };

    /** A finalized transaction, kept so it can still be rolled back or replayed until it expires. */
    struct FinalizedTransaction
    {
        juce::String transactionId;
        juce::String changeId;
        Snapshot before;
        Snapshot committed;
        juce::int64 expiresAtMs = 0;
    };

    /** A fixed error answer: its code and message. */
    struct ErrorText
    {
        const char* code;
        const char* message;
    };

    explicit McpPluginBridge (Config config);
    ~McpPluginBridge() override;

    static juce::File getDefaultInstancesDirectory();

    juce::Result initialise();
    void timerCallback() override;
    void writePresenceNow();
    Description getDescription() const;

    juce::Result writeJsonAtomically (const juce::File& target, const juce::var& json, juce::int64 maxBytes) const;
    static juce::Result restrictDirectoryToCurrentUser (const juce::File& folder);
    static juce::Result restrictFileToCurrentUser (const juce::File& file);

    void setLastError (const juce::String& text);
    juce::String getLastError() const;
    void clearLastError();

    /** Replaces the wall clock the bridge reads for requests, leases and presence; lets tests run
        out a lease without waiting for it. */
    void setClock (std::function<juce::int64()> newClock);

    const juce::String& getInstanceId() const noexcept { return instanceId; }
    const juce::File& getInstanceFolder() const noexcept { return instanceFolder; }

    void pollRequests();
    void processRequestFile (const juce::File& requestFile);

    /** 1 to 128 ASCII letters, digits, "-", "." or "_", not starting with ".". */
    static bool isSafeIdentifier (const juce::String& text);

    juce::Result refreshCurrentSnapshot();
    const Snapshot& getCurrentSnapshot() const noexcept { return currentSnapshot; }

    /** A project in canonical form: object keys in byte order, whole doubles as integers. */
    static juce::Result canonicaliseJson (const juce::var& value, juce::var& canonical);
    static juce::String makeContentJson (const juce::var& canonicalProject, const juce::StringArray& navigationKeys);

private:
    /** Ids already used, oldest first; the oldest are forgotten beyond 256. */
    class RecentIds
    {
    public:
        void remember (const juce::String& id);
        bool contains (const juce::String& id) const { return id.isNotEmpty() && ids.contains (id); }

    private:
        juce::StringArray ids;
    };

    struct CachedResponse
    {
        juce::String requestId;
        juce::var response;
        size_t bytes = 0;
    };

    static juce::String toJsonText (const juce::var& json);
    static juce::String describeOutputLimit (juce::int64 maxBytes);
    juce::Result writeJsonText (const juce::File& target, const juce::String& text, juce::int64 maxBytes) const;

    bool parseRequest (const juce::var& json, const juce::String& stem, Request& request, juce::String& errorCode, juce::String& errorMessage) const;
    juce::var executeRequest (const Request& request);
    juce::var executeProductResource (const Request& request);
    juce::var makeResponse (const Request& request, bool ok, bool contentChanged, const juce::String& changeId, const juce::var& project,
                            const juce::String& errorCode, const juce::String& errorMessage, const juce::var& payload) const;
    juce::var makeErrorResponse (const Request& request, const juce::String& errorCode, const juce::String& errorMessage) const;
    juce::var makeErrorResponse (const Request& request, const ErrorText& error) const;
    void cacheResponse (const juce::String& requestId, const juce::var& response, size_t bytes);
    const juce::var* findCachedResponse (const juce::String& requestId) const;
    juce::File responseFileFor (const juce::String& requestId) const;
    static juce::String newIdentifier();

    static bool readStringProperty (const juce::var& object, const juce::Identifier& key, juce::String& value);
    static bool readIntegerProperty (const juce::var& object, const juce::Identifier& key, juce::int64& value);

    juce::int64 nowMs() const;

    juce::Result readSnapshot (Snapshot& snapshot) const;
    static juce::Result makeSnapshot (const juce::var& value, const juce::StringArray& navigationKeys, const char* tooLargeMessage, Snapshot& snapshot);
    void rememberServedNavigation (bool contentChanged);
    juce::Result makeCandidateSnapshot (const juce::var& candidate, Snapshot& snapshot) const;
    juce::Result makeResolvedSnapshot (const juce::var& candidate, const juce::StringArray& keys, Snapshot& snapshot, juce::String& errorCode) const;
    static juce::StringArray selectServedNavigationKeys (const juce::var& candidate, const juce::StringArray& navigationKeys, const juce::NamedValueSet& served);
    static juce::var copyNavigationValues (const juce::var& candidate, const juce::var& current, const juce::StringArray& keys);
    juce::Result applySnapshot (const Snapshot& candidate, const Snapshot& previous, Snapshot& applied, juce::String& errorCode, juce::String& errorMessage);
    bool restorePreviousSnapshot (const Snapshot& previous);
    juce::Result restoreSnapshot (const Snapshot& target, Snapshot& applied, juce::String& errorCode, juce::String& errorMessage);

    bool ensureWritable (juce::String& reason) const;
    static juce::String normaliseReadOnlyReason (const juce::String& reason);
    void rememberUndo (UndoState state);
    void notifyApplied (const juce::String& changeId);
    juce::var refuseIfReadOnly (const Request& request) const;
    juce::var refuseIfCurrentProjectInvalid (const Request& request) const;
    juce::var checkCandidate (const Request& request, Snapshot& candidate, juce::StringArray& keys) const;
    juce::var refuseUnlessActive (const Request& request, const ErrorText& notFound) const;
    juce::var takeBack (const Request& request, const Snapshot& before, const Snapshot& committed, const juce::String& changeId, bool& contentChanged);
    juce::var makeSnapshotErrorResponse (const Request& request, const juce::Result& failure, const juce::String& errorCode) const;

    juce::var executeGetJson (const Request& request);
    juce::var executeValidateJson (const Request& request);
    juce::var executeSetJson (const Request& request);
    juce::var executeUndo (const Request& request);

    juce::var executePrepareSet (const Request& request);
    juce::var executeCommit (const Request& request);
    juce::var executeFinalize (const Request& request);
    juce::var executeRollback (const Request& request);
    juce::var executeGetTransactionStatus (const Request& request);
    void expireFinalizedTransactions (juce::int64 now);
    void expireTransactionIfNeeded (juce::int64 now);
    void endTransaction (bool rolledBack);
    FinalizedTransaction* findFinalizedTransaction (const juce::String& transactionId);

    Config config;
    juce::File instancesFolder;
    juce::String instanceId;
    juce::File instanceFolder;
    juce::File presenceFile;
    juce::File requestsFolder;
    juce::File responsesFolder;
    Snapshot currentSnapshot;
    std::vector<UndoState> undoHistory;
    std::optional<Transaction> activeTransaction;
    std::vector<FinalizedTransaction> finalizedTransactions;
    std::vector<CachedResponse> responseCache;
    size_t responseCacheBytes = 0;
    RecentIds completedChangeIds;
    RecentIds terminalTransactionIds;
    RecentIds completedRollbackTransactionIds;
    juce::NamedValueSet servedNavigationValues;
    juce::String lastRecoveryTransactionId, lastRecoveryError;
    juce::int64 revisionCounter = 0;
    bool initialised = false;
    juce::int64 nextInitialiseAttemptMs = 0;
    juce::int64 nextPresenceMs = 0;
    mutable juce::SpinLock lastErrorLock;
    juce::String lastError;
    std::function<juce::int64()> clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (McpPluginBridge)
};
} // namespace trovik
