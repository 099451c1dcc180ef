/*
 * Carries a project change through prepare, commit and then finalize or rollback, with at most one
 * transaction active. Prepare only records the candidate, commit applies it to the host, and
 * finalize moves it to a retained record that can still be rolled back until it expires. Ids that
 * are over are remembered, so that repeated or late requests get a definite answer. The conflict
 * checks compare against currentSnapshot as it stands, so it has to be up to date when a handler
 * runs. The two expiry functions take the current time and clean up what clients abandoned.
 */
#include "bridge/McpPluginBridgeErrors.h"

#include <algorithm>
#include <limits>

namespace trovik
{
namespace
{
// Granted at prepare and again at commit: a commit at 100000 holds until 130000.
constexpr juce::int64 leaseMs = 30000;
constexpr juce::int64 recoveryRetryMs = 1000;

// An automatic rollback that keeps failing gives up, so the instance is not refused with
// "TRANSACTION_BUSY" forever.
constexpr int maxRecoveryAttempts = 10;

using Phase = McpPluginBridge::Transaction::Phase;
using mcp_errors::transactionBusy;

constexpr McpPluginBridge::ErrorText changeIdMismatch{"CHANGE_ID_MISMATCH", "changeId does not match the transaction"};
constexpr McpPluginBridge::ErrorText alreadyCompleted{"DUPLICATE_TRANSACTION", "transactionId has already completed"};
constexpr McpPluginBridge::ErrorText notActive{"TRANSACTION_NOT_FOUND", "Transaction is not active"};
constexpr McpPluginBridge::ErrorText expired{"TRANSACTION_EXPIRED", "Transaction has expired"};

// A request without a changeId is accepted for any transaction; only a differing one is refused.
bool changeIdDiffers (const McpPluginBridge::Request& request, const juce::String& changeId)
{
    return request.changeId.isNotEmpty() && request.changeId != changeId;
}
} // namespace

// The pointer refers into finalizedTransactions, so it must not be used after that container has
// been changed.
McpPluginBridge::FinalizedTransaction* McpPluginBridge::findFinalizedTransaction (const juce::String& transactionId)
{
    for (auto& record : finalizedTransactions)
        if (record.transactionId == transactionId)
            return &record;
    return nullptr;
}

// Needs an active transaction, whose id is read before the reset destroys it. An id also marked as
// rolled back lets a repeated rollback be answered with success.
void McpPluginBridge::endTransaction (bool rolledBack)
{
    terminalTransactionIds.remember (activeTransaction->transactionId);
    if (rolledBack)
        completedRollbackTransactionIds.remember (activeTransaction->transactionId);
    activeTransaction.reset();
}

// A void result means the request may proceed. Finished ids are tested first, so a late request
// for one is told DUPLICATE_TRANSACTION even while another transaction is active.
juce::var McpPluginBridge::refuseUnlessActive (const Request& request, const ErrorText& notFound) const
{
    if (terminalTransactionIds.contains (request.transactionId))
        return makeErrorResponse (request, alreadyCompleted);
    if (!activeTransaction)
        return makeErrorResponse (request, notFound);
    if (activeTransaction->transactionId != request.transactionId)
        return makeErrorResponse (request, transactionBusy);
    if (changeIdDiffers (request, activeTransaction->changeId))
        return makeErrorResponse (request, changeIdMismatch);
    return {};
}

// The caller must first check that the current content is still the committed one, since this
// overwrites it. Equal hashes mean there is nothing to restore, so nobody is notified and
// contentChanged stays false.
juce::var McpPluginBridge::takeBack (const Request& request, const Snapshot& before, const Snapshot& committed, const juce::String& changeId,
                                     bool& contentChanged)
{
    contentChanged = false;
    if (before.contentRevision == committed.contentRevision)
        return {};

    Snapshot applied;
    juce::String code, message;
    if (restoreSnapshot (before, applied, code, message).failed())
        return makeErrorResponse (request, code, message);

    notifyApplied (changeId);
    contentChanged = true;
    return {};
}

juce::var McpPluginBridge::executePrepareSet (const Request& request)
{
    // Any active transaction blocks a new one, including a repeated prepare with the same id.
    if (activeTransaction)
        return makeErrorResponse (request, transactionBusy);
    if (findFinalizedTransaction (request.transactionId) != nullptr || terminalTransactionIds.contains (request.transactionId))
        return makeErrorResponse (request, "DUPLICATE_TRANSACTION", "transactionId has already been used");

    Snapshot candidate;
    juce::StringArray keys;
    if (auto refusal = checkCandidate (request, candidate, keys); !refusal.isVoid())
        return refusal;

    Transaction transaction;
    transaction.transactionId = request.transactionId;
    transaction.changeId = request.changeId;
    transaction.before = currentSnapshot;
    transaction.candidate = candidate;
    // Forecasts the revision a commit would produce: from 7, different content gives 8 and equal
    // content stays at 7. At the largest value it stays put instead of overflowing.
    transaction.candidate.revision = currentSnapshot.revision;
    if (candidate.contentRevision != currentSnapshot.contentRevision && currentSnapshot.revision < std::numeric_limits<juce::int64>::max())
        ++transaction.candidate.revision;
    transaction.navigationKeys = keys;
    transaction.leaseUntilMs = nowMs() + leaseMs;
    activeTransaction = std::move (transaction);

    completedChangeIds.remember (request.changeId);
    // Nothing has been applied yet, so the answer carries the current project and reports no
    // change.
    return makeResponse (request, true, false, request.changeId, currentSnapshot.project, {}, {}, {});
}

// Repeating a commit does not apply it twice: a finalized or already committed transaction is
// answered from its stored snapshots.
juce::var McpPluginBridge::executeCommit (const Request& request)
{
    if (auto* record = findFinalizedTransaction (request.transactionId))
    {
        if (changeIdDiffers (request, record->changeId))
            return makeErrorResponse (request, changeIdMismatch);
        const bool changed = record->before.contentRevision != record->committed.contentRevision;
        return makeResponse (request, true, changed, record->changeId, record->committed.project, {}, {}, {});
    }

    if (auto refusal = refuseUnlessActive (request, {"TRANSACTION_NOT_FOUND", "Transaction is not prepared"}); !refusal.isVoid())
        return refusal;

    auto& transaction = *activeTransaction;

    auto answer = [&] (bool contentChanged, const juce::var& project)
    { return makeResponse (request, true, contentChanged, transaction.changeId, project, {}, {}, {}); };

    // Comes before the lease check, so a client that lost the first answer can still get it while
    // the transaction remains active.
    if (transaction.phase == Phase::committed)
        return answer (transaction.before.contentRevision != transaction.committed.contentRevision, transaction.committed.project);

    const auto now = nowMs();
    // Only refuses; ending the transaction is left to expireTransactionIfNeeded.
    if (now >= transaction.leaseUntilMs)
        return makeErrorResponse (request, expired);
    // The hash alone would miss content that changed and changed back, but each change seen by a
    // refresh raises the revision.
    if (currentSnapshot.contentRevision != transaction.before.contentRevision || currentSnapshot.revision != transaction.before.revision)
        return makeErrorResponse (request, "TRANSACTION_CONFLICT", "Project changed after prepare_set");
    if (auto refusal = refuseIfReadOnly (request); !refusal.isVoid())
        return refusal;

    // The navigation values the assistant echoed take their live values again now.
    Snapshot resolved;
    juce::String code;
    if (auto r = makeResolvedSnapshot (transaction.candidate.project, transaction.navigationKeys, resolved, code); r.failed())
        return makeErrorResponse (request, code, r.getErrorMessage());

    // Compares the full text rather than the content hash, so a difference in navigation alone is
    // still applied.
    if (resolved.json == currentSnapshot.json)
    {
        transaction.committed = currentSnapshot;
        transaction.phase = Phase::committed;
        transaction.leaseUntilMs = now + leaseMs;
        return answer (false, currentSnapshot.project);
    }

    Snapshot applied;
    juce::String message;
    // A failure leaves the phase at prepared. If the attempt altered the content and was undone,
    // the revision has moved on and a retry meets TRANSACTION_CONFLICT.
    if (applySnapshot (resolved, Snapshot (currentSnapshot), applied, code, message).failed())
        return makeErrorResponse (request, code, message);

    transaction.committed = applied;
    transaction.phase = Phase::committed;
    transaction.leaseUntilMs = now + leaseMs;
    notifyApplied (transaction.changeId);
    writePresenceNow();
    return answer (true, applied.project);
}

// Changes nothing in the host: the transaction becomes a retained record, and the slot is free for
// the next prepare. Repeating it while the record exists succeeds again.
juce::var McpPluginBridge::executeFinalize (const Request& request)
{
    if (auto* record = findFinalizedTransaction (request.transactionId))
    {
        if (changeIdDiffers (request, record->changeId))
            return makeErrorResponse (request, changeIdMismatch);
        return makeResponse (request, true, false, record->changeId, record->committed.project, {}, {}, {});
    }

    if (auto refusal = refuseUnlessActive (request, notActive); !refusal.isVoid())
        return refusal;

    auto& transaction = *activeTransaction;
    if (transaction.phase == Phase::prepared)
        return makeErrorResponse (request, "TRANSACTION_NOT_COMMITTED", "Transaction must be committed first");

    const auto now = nowMs();
    if (now >= transaction.leaseUntilMs)
        return makeErrorResponse (request, expired);
    // Only content is compared, so navigating around after the commit does not block finalizing.
    if (currentSnapshot.contentRevision != transaction.committed.contentRevision)
        return makeErrorResponse (request, "TRANSACTION_CONFLICT", "Project changed after commit");

    // The record lasts a full lease from now and never ends before the lease already granted: at
    // 10000 with a lease until 45000, it keeps 45000 rather than 40000.
    FinalizedTransaction record{transaction.transactionId, transaction.changeId, transaction.before, transaction.committed,
                                juce::jmax (now + leaseMs, transaction.leaseUntilMs)};

    // A transaction that left the content as it was gives no undo step.
    if (record.before.contentRevision != record.committed.contentRevision)
        rememberUndo ({record.before, record.committed.contentRevision, record.transactionId});

    // Copied because transaction refers into activeTransaction, which is reset before the response
    // is built.
    const auto changeId = transaction.changeId;
    finalizedTransactions.push_back (std::move (record));
    activeTransaction.reset();
    return makeResponse (request, true, false, changeId, currentSnapshot.project, {}, {}, {});
}

// Handles three cases in order: a finalized record, a rollback already done, and the active
// transaction. The lease is not checked, so an overdue transaction can still be rolled back by
// request until the automatic expiry ends it.
juce::var McpPluginBridge::executeRollback (const Request& request)
{
    if (auto* record = findFinalizedTransaction (request.transactionId))
    {
        if (changeIdDiffers (request, record->changeId))
            return makeErrorResponse (request, changeIdMismatch);
        if (currentSnapshot.contentRevision != record->committed.contentRevision)
            return makeErrorResponse (request, "ROLLBACK_CONFLICT", "Project changed after finalize");

        // A full copy, because the record is erased below while its ids are still needed.
        const auto finished = *record;
        bool contentChanged = false;
        if (auto refusal = takeBack (request, finished.before, finished.committed, finished.changeId, contentChanged); !refusal.isVoid())
            return refusal;

        // The undo step goes too, or the same change could be offered for undoing a second time.
        undoHistory.erase (std::remove_if (undoHistory.begin(), undoHistory.end(), [&] (const UndoState& entry)
                                           { return entry.transactionId == finished.transactionId; }),
                           undoHistory.end());
        finalizedTransactions.erase (std::remove_if (finalizedTransactions.begin(), finalizedTransactions.end(), [&] (const FinalizedTransaction& r)
                                                     { return r.transactionId == finished.transactionId; }),
                                     finalizedTransactions.end());
        terminalTransactionIds.remember (finished.transactionId);
        completedRollbackTransactionIds.remember (finished.transactionId);

        if (contentChanged)
            writePresenceNow();
        return makeResponse (request, true, contentChanged, finished.changeId, currentSnapshot.project, {}, {}, {});
    }

    // Must precede refuseUnlessActive: these ids are also terminal, and a repeated rollback would
    // be refused as a duplicate instead of succeeding.
    if (completedRollbackTransactionIds.contains (request.transactionId))
        return makeResponse (request, true, false, request.changeId, currentSnapshot.project, {}, {}, {});
    if (auto refusal = refuseUnlessActive (request, notActive); !refusal.isVoid())
        return refusal;

    auto& transaction = *activeTransaction;

    const auto changeId = transaction.changeId;
    bool contentChanged = false;

    // A merely prepared transaction never touched the host, so it skips this and just ends.
    if (transaction.phase == Phase::committed)
    {
        if (currentSnapshot.contentRevision != transaction.committed.contentRevision)
            return makeErrorResponse (request, "ROLLBACK_CONFLICT", "Project changed after commit");

        // On refusal the transaction stays active, so the client or the automatic expiry can try
        // again.
        if (auto refusal = takeBack (request, transaction.before, transaction.committed, changeId, contentChanged); !refusal.isVoid())
            return refusal;
    }

    endTransaction (true);
    if (contentChanged)
        writePresenceNow();
    return makeResponse (request, true, contentChanged, changeId, currentSnapshot.project, {}, {}, {});
}

// Without an active transaction the phase is IDLE and its fields are empty or zero. The next
// values describe the prepared candidate, not what a commit actually applied. The last recovery
// fields outlive their transaction, so a client can learn how an abandoned one ended.
juce::var McpPluginBridge::executeGetTransactionStatus (const Request& request)
{
    auto* status = new juce::DynamicObject();
    juce::var payload (status);
    const auto* t = activeTransaction ? &*activeTransaction : nullptr;

    status->setProperty ("phase", t == nullptr ? "IDLE" : (t->phase == Phase::prepared ? "PREPARED" : "COMMITTED"));
    status->setProperty ("transactionId", t != nullptr ? t->transactionId : juce::String());
    status->setProperty ("changeId", t != nullptr ? t->changeId : juce::String());
    status->setProperty ("leaseUntilMs", t != nullptr ? t->leaseUntilMs : (juce::int64)0);
    status->setProperty ("currentRevision", currentSnapshot.revision);
    status->setProperty ("currentContentRevision", currentSnapshot.contentRevision);
    status->setProperty ("currentJson", currentSnapshot.project);
    status->setProperty ("nextRevision", t != nullptr ? t->candidate.revision : (juce::int64)0);
    status->setProperty ("nextContentRevision", t != nullptr ? t->candidate.contentRevision : juce::String());
    status->setProperty ("nextJson", t != nullptr ? t->candidate.project : juce::var());
    status->setProperty ("lastRecoveryTransactionId", lastRecoveryTransactionId);
    status->setProperty ("lastRecoveryError", lastRecoveryError);

    return makeResponse (request, true, false, {}, {}, {}, {}, payload);
}

void McpPluginBridge::expireFinalizedTransactions (juce::int64 now)
{
    for (auto it = finalizedTransactions.begin(); it != finalizedTransactions.end();)
    {
        if (it->expiresAtMs <= now)
        {
            // Remembered before erasing, since the id lives in the record. From now on requests
            // for it get DUPLICATE_TRANSACTION.
            terminalTransactionIds.remember (it->transactionId);
            it = finalizedTransactions.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

// Ends a transaction whose lease has run out. A prepared one is simply dropped; a committed one is
// restored to its earlier content, with retries across later calls.
void McpPluginBridge::expireTransactionIfNeeded (juce::int64 now)
{
    if (!activeTransaction || now < activeTransaction->leaseUntilMs)
        return;

    auto& transaction = *activeTransaction;
    // Ending the transaction leaves the reference above dangling, so callers return at once or use
    // only values copied beforehand.
    auto recovered = [&] (const juce::String& error, bool rolledBack)
    {
        lastRecoveryTransactionId = transaction.transactionId;
        lastRecoveryError = error;
        endTransaction (rolledBack);
    };

    if (transaction.phase == Phase::prepared)
        return recovered ({}, true);

    // Spaces out attempts after a failure, so not every call hits the host again.
    if (now < transaction.nextRecoveryAttemptMs)
        return;

    juce::String failure;

    // Re-reads the host first, because the project may have been edited since the commit and such
    // edits must not be overwritten.
    if (auto refreshed = refreshCurrentSnapshot(); refreshed.failed())
    {
        failure = refreshed.getErrorMessage();
        setLastError (failure);
    }
    else if (currentSnapshot.contentRevision != transaction.committed.contentRevision)
    {
        // The newer content wins. Passing false means a later rollback request is refused rather
        // than told that it succeeded.
        return recovered ("Committed project changed independently; automatic rollback was skipped", false);
    }
    else if (transaction.before.contentRevision == transaction.committed.contentRevision)
    {
        return recovered ({}, true);
    }
    else
    {
        Snapshot applied;
        juce::String code;
        if (restoreSnapshot (transaction.before, applied, code, failure).wasOk())
        {
            // Copied first, since recovered destroys the transaction that holds it.
            const auto changeId = transaction.changeId;
            recovered ({}, true);
            notifyApplied (changeId);
            writePresenceNow();
            return;
        }

        setLastError ("Automatic MCP rollback failed: " + failure);
        lastRecoveryTransactionId = transaction.transactionId;
        lastRecoveryError = failure;
    }

    // Failed reads and failed restores both count. The tenth failure gives up, after nine pauses
    // of at least 1000 ms, and frees the slot while the committed content may still be in place.
    if (++transaction.failedRecoveryAttempts >= maxRecoveryAttempts)
        return recovered ("Automatic rollback stopped after " + juce::String (maxRecoveryAttempts) + " failed attempts: " + failure, false);

    transaction.nextRecoveryAttemptMs = now + recoveryRetryMs;
}
} // namespace trovik
