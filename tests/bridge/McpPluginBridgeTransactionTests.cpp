/*
 * The tests take project changes through a two-step protocol over the same request files:
 * prepare_set stores a proposed project, commit applies it, and finalize or rollback ends the
 * transaction. TransactionFixture wraps the requests and controls the clock, so leases run out
 * only when a test moves time on and ticks the bridge. The tests edit the fixture's project
 * directly to play the user, and use applyCalls and appliedChangeIds to tell a real change from a
 * repeated answer. Order matters throughout: a used transaction id stays used, so each new attempt
 * takes a fresh one.
 */
#include "bridge/BridgeFixture.h"

using namespace vexla::test;

namespace
{
// The length of the bridge's lease as the tests expect it; a different lease in the bridge needs
// this value changed too.
constexpr juce::int64 leaseMs = 30000;

// An empty code means that success is expected, so ok must be true exactly when no code is given.
// The message is compared only when one is passed, and the full response is printed if ok or the
// code is wrong.
void expectAnswer (const juce::var& response, const juce::String& code, const juce::String& message = {})
{
    EXPECT_EQ ((bool)response["ok"], code.isEmpty()) << oneLine (response);
    EXPECT_EQ (response["errorCode"].toString(), code) << oneLine (response);
    if (message.isNotEmpty())
    {
        EXPECT_EQ (response["errorMessage"].toString(), message);
    }
}

const juce::String busy = "TRANSACTION_BUSY", duplicate = "DUPLICATE_TRANSACTION", completed = "transactionId has already completed";
} // namespace

/** The fixture with helpers for the transaction operations. */
struct TransactionFixture : BridgeFixture
{
    // The clock is frozen before a test body runs, so slow file handling cannot use up a lease;
    // time passes through clockOffsetMs.
    TransactionFixture() { frozenClockMs = juce::Time::currentTimeMillis(); }

    juce::var prepare (const juce::String& transactionId, const juce::String& changeId, const juce::var& next)
    {
        // The current revision is looked up for each call, so a test does not have to track how
        // many revisions earlier steps used.
        return ask ("prepare_set", {{"expectedRevision", revision()}, {"transactionId", transactionId}, {"changeId", changeId}, {"project", next}});
    }

    juce::var step (const juce::String& operation, const juce::String& transactionId, const juce::String& changeId = {})
    {
        // Without a changeId the field is left out and not sent empty: these operations accept its
        // absence, but a value that is sent must match the transaction.
        if (changeId.isEmpty())
            return ask (operation, {{"transactionId", transactionId}});
        return ask (operation, {{"transactionId", transactionId}, {"changeId", changeId}});
    }

    juce::var status() { return ask ("get_transaction_status")["payload"]; }

    /** Moves the bridge's clock on and runs one tick, as the timer would. */
    void advance (juce::int64 ms)
    {
        // The offset has to grow before the tick, or the tick would still see the old time and
        // miss the lapse.
        clockOffsetMs += ms;
        bridge->timerCallback();
    }
};

TEST_F (TransactionFixture, PreparesCommitsFinalizesAndRollsBack)
{
    start();
    const auto original = projectText();
    const auto originalContent = contentRevision();
    const auto next = projectWith ({"Verse", "Chorus"}, 0);

    const auto prepared = prepare ("t1", "k1", next);
    expectAnswer (prepared, {});
    // Preparing only stores the proposal: the answer carries the unchanged project and nothing is
    // applied.
    EXPECT_FALSE ((bool)prepared["contentChanged"]);
    EXPECT_EQ (prepared["changeId"].toString(), "k1");
    EXPECT_EQ (oneLine (prepared["project"]), original);
    EXPECT_EQ (applyCalls, 0);

    auto s = status();
    EXPECT_EQ (keysOf (s).joinIntoString (","), "phase,transactionId,changeId,leaseUntilMs,currentRevision,currentContentRevision,currentJson,"
                                                "nextRevision,nextContentRevision,nextJson,lastRecoveryTransactionId,lastRecoveryError");
    EXPECT_EQ (s["phase"].toString(), "PREPARED");
    EXPECT_EQ (s["transactionId"].toString(), "t1");
    EXPECT_EQ (s["changeId"].toString(), "k1");
    EXPECT_NEAR ((double)(juce::int64)s["leaseUntilMs"], (double)(now() + leaseMs), 2000.0);
    EXPECT_EQ ((int)s["currentRevision"], 1);
    // The next revision is announced before the commit, which must then produce exactly this
    // number.
    EXPECT_EQ ((int)s["nextRevision"], 2);
    EXPECT_EQ (oneLine (s["currentJson"]), original);
    EXPECT_EQ (s["nextJson"]["sections"].size(), 2);

    // While it is active, other changes and other transactions are refused.
    expectAnswer (ask ("set_json", {{"expectedRevision", 1}, {"changeId", "x1"}, {"project", next}}), busy, "Another MCP transaction is active");
    expectAnswer (ask ("undo", {{"expectedRevision", 1}, {"changeId", "x2"}}), busy);
    expectAnswer (prepare ("t2", "x3", next), busy);
    // While t1 is active, an unknown id gets the busy answer; the not-found answer at the end of
    // this test needs an idle bridge.
    expectAnswer (step ("commit", "t2"), busy);
    expectAnswer (step ("commit", "t1", "other"), "CHANGE_ID_MISMATCH", "changeId does not match the transaction");
    expectAnswer (step ("finalize", "t1"), "TRANSACTION_NOT_COMMITTED", "Transaction must be committed first");

    const auto commit = step ("commit", "t1", "k1");
    expectAnswer (commit, {});
    EXPECT_TRUE ((bool)commit["contentChanged"]);
    EXPECT_EQ ((int)commit["revision"], 2);
    EXPECT_EQ (oneLine (commit["project"]), projectText());
    EXPECT_EQ (project["sections"].size(), 2);
    EXPECT_EQ (appliedChangeIds.joinIntoString (","), "k1");
    // Presence already shows the new revision by the time the commit's answer is read, with no
    // wait for the next periodic rewrite.
    EXPECT_EQ ((int)readJson (presence())["revision"], 2);
    EXPECT_EQ (status()["phase"].toString(), "COMMITTED");

    // Replays answer again without acting again.
    const auto applies = applyCalls;
    const auto again = step ("commit", "t1");
    expectAnswer (again, {});
    // The repeat reports contentChanged as the first commit did, although this time nothing was
    // applied, so a sender that lost the first answer learns the same outcome.
    EXPECT_TRUE ((bool)again["contentChanged"]);
    EXPECT_EQ (again["changeId"].toString(), "k1");
    EXPECT_EQ (applyCalls, applies);

    // The second pass finalizes a transaction that is no longer active and must get the same
    // success.
    for (int i = 0; i < 2; ++i)
    {
        const auto finalized = step ("finalize", "t1");
        expectAnswer (finalized, {});
        EXPECT_FALSE ((bool)finalized["contentChanged"]);
        EXPECT_EQ (finalized["changeId"].toString(), "k1");
    }
    expectAnswer (step ("commit", "t1"), {});
    EXPECT_EQ (applyCalls, applies);
    s = status();
    EXPECT_EQ (s["phase"].toString(), "IDLE");
    EXPECT_EQ (s["transactionId"].toString(), "");
    EXPECT_EQ ((int)s["leaseUntilMs"], 0);
    EXPECT_EQ ((int)s["nextRevision"], 0);
    EXPECT_TRUE (s["nextJson"].isVoid());

    // A finalized transaction can still be rolled back, which also drops its undo entry.
    const auto rollback = step ("rollback", "t1");
    expectAnswer (rollback, {});
    EXPECT_TRUE ((bool)rollback["contentChanged"]);
    EXPECT_EQ (rollback["changeId"].toString(), "k1");
    EXPECT_EQ (projectText(), original);
    EXPECT_EQ (rollback["contentRevision"].toString(), originalContent);
    // The rollback hands the old project to the product under the change id of the commit, so k1
    // appears twice.
    EXPECT_EQ (appliedChangeIds.joinIntoString (","), "k1,k1");

    // abort_transaction is accepted in place of rollback. The project is already restored, so it
    // succeeds without a change.
    const auto rollbackAgain = step ("abort_transaction", "t1");
    expectAnswer (rollbackAgain, {});
    EXPECT_FALSE ((bool)rollbackAgain["contentChanged"]);
    expectAnswer (ask ("undo", {{"expectedRevision", revision()}, {"changeId", "u1"}}), "NO_UNDO");

    expectAnswer (prepare ("t1", "k9", next), duplicate, "transactionId has already been used");
    // The change id stays used even though its transaction was rolled back and the transaction id
    // here is new.
    expectAnswer (prepare ("t3", "k1", next), "DUPLICATE_CHANGE", "changeId has already been used");
    // An id that has come to its end is told apart from one the bridge has not seen, which gets
    // TRANSACTION_NOT_FOUND below.
    expectAnswer (step ("finalize", "t1"), duplicate, completed);
    expectAnswer (step ("commit", "nothing"), "TRANSACTION_NOT_FOUND", "Transaction is not prepared");
    expectAnswer (step ("finalize", "nothing"), "TRANSACTION_NOT_FOUND", "Transaction is not active");
    expectAnswer (step ("rollback", "nothing"), "TRANSACTION_NOT_FOUND", "Transaction is not active");
}

TEST_F (TransactionFixture, FinalizedChangesCanBeUndoneAndExpire)
{
    start();
    const auto original = projectText();
    expectAnswer (prepare ("t1", "k1", projectWith ({"Verse", "Chorus"}, 0)), {});
    expectAnswer (step ("commit", "t1"), {});
    expectAnswer (step ("finalize", "t1"), {});

    const auto undo = ask ("undo", {{"expectedRevision", revision()}, {"changeId", "u1"}});
    expectAnswer (undo, {});
    EXPECT_EQ (projectText(), original);
    // The undo has already restored the original text, yet the rollback is refused: what counts is
    // that the project no longer equals the committed one.
    expectAnswer (step ("rollback", "t1"), "ROLLBACK_CONFLICT", "Project changed after finalize");

    // The finalized record lives 30 s; after that the id only counts as used.
    advance (leaseMs - 100);
    expectAnswer (step ("commit", "t1"), {});
    // This puts the clock at 30.1 s after the finalize. The commit repeated at 29.9 s was answered
    // but did not extend the record's life.
    advance (200);
    expectAnswer (step ("rollback", "t1"), duplicate, completed);
    expectAnswer (step ("commit", "t1"), duplicate, completed);
}

TEST_F (TransactionFixture, ChangesByTheUserWinOverTheTransaction)
{
    start();
    expectAnswer (prepare ("t1", "k1", projectWith ({"Verse", "Chorus"}, 0)), {});
    // The project is edited in place without going through the bridge, as a change in the plugin's
    // own interface would be.
    project.getDynamicObject()->setProperty ("sectionPlaybackMode", "advanceSections");
    expectAnswer (step ("commit", "t1"), "TRANSACTION_CONFLICT", "Project changed after prepare_set");
    // A refused commit does not end the transaction; it stays prepared until it is rolled back or
    // its lease runs out.
    EXPECT_EQ (status()["phase"].toString(), "PREPARED");
    const auto rolledBack = step ("rollback", "t1");
    expectAnswer (rolledBack, {});
    // Nothing had been applied yet, so the rollback only drops the proposal and the user's edit
    // survives.
    EXPECT_FALSE ((bool)rolledBack["contentChanged"]);
    EXPECT_EQ (project["sectionPlaybackMode"].toString(), "advanceSections");
    EXPECT_EQ (applyCalls, 0);

    expectAnswer (prepare ("t2", "k2", projectWith ({"Verse", "Chorus"}, 0)), {});
    expectAnswer (step ("commit", "t2"), {});
    project.getDynamicObject()->setProperty ("sectionPlaybackMode", "advanceSections");
    expectAnswer (step ("finalize", "t2"), "TRANSACTION_CONFLICT", "Project changed after commit");
    // Taking the commit back now would also wipe out the user's edit, so the rollback is refused
    // and the transaction stays committed.
    expectAnswer (step ("rollback", "t2"), "ROLLBACK_CONFLICT", "Project changed after commit");
    EXPECT_EQ (status()["phase"].toString(), "COMMITTED");
}

TEST_F (TransactionFixture, LeasesLapse)
{
    start();
    const auto original = projectText();
    const auto next = projectWith ({"Verse", "Chorus"}, 0);

    // A prepared transaction left alone is dropped.
    expectAnswer (prepare ("t1", "k1", next), {});
    advance (leaseMs - 1);
    // One millisecond before the end the transaction is still there. Asking for its status does
    // not renew the lease, as the next millisecond ends it.
    EXPECT_EQ (status()["phase"].toString(), "PREPARED");
    advance (1);
    auto s = status();
    EXPECT_EQ (s["phase"].toString(), "IDLE");
    EXPECT_EQ (s["lastRecoveryTransactionId"].toString(), "t1");
    // An empty error next to the transaction id means that the recovery took place and succeeded.
    EXPECT_EQ (s["lastRecoveryError"].toString(), "");
    expectAnswer (step ("commit", "t1"), duplicate, completed);
    // A rollback of the dropped transaction still succeeds, since the state the sender asks for
    // has been reached.
    const auto rollback = step ("rollback", "t1");
    expectAnswer (rollback, {});
    EXPECT_FALSE ((bool)rollback["contentChanged"]);

    // A committed one is taken back.
    expectAnswer (prepare ("t2", "k2", next), {});
    expectAnswer (step ("commit", "t2"), {});
    advance (leaseMs);
    EXPECT_EQ (projectText(), original);
    // The second k2 is the automatic rollback, which goes through the same apply callback as the
    // commit.
    EXPECT_EQ (appliedChangeIds.joinIntoString (","), "k2,k2");
    EXPECT_EQ (status()["lastRecoveryTransactionId"].toString(), "t2");
    EXPECT_EQ ((int)readJson (presence())["revision"], revision());

    // Unless the user changed the project since: the edit stays.
    expectAnswer (prepare ("t3", "k3", next), {});
    expectAnswer (step ("commit", "t3"), {});
    project.getDynamicObject()->setProperty ("sectionPlaybackMode", "advanceSections");
    advance (leaseMs);
    s = status();
    EXPECT_EQ (s["phase"].toString(), "IDLE");
    EXPECT_EQ (s["lastRecoveryError"].toString(), "Committed project changed independently; automatic rollback was skipped");
    EXPECT_EQ (project["sectionPlaybackMode"].toString(), "advanceSections");
    // Unlike t1 above, this rollback is refused: the committed change was kept, so reporting
    // success would be untrue.
    expectAnswer (step ("rollback", "t3"), duplicate, completed);

    // A lease that ends between the start of a tick and the commit.
    expectAnswer (prepare ("t4", "k4", next), {});
    // The flag limits the jump to the first export; without it each further export would move the
    // clock on by another 30 s.
    bool moved = false;
    onExport = [&]
    {
        if (!moved)
            clockOffsetMs += leaseMs;
        moved = true;
    };
    expectAnswer (step ("commit", "t4"), "TRANSACTION_EXPIRED", "Transaction has expired");
}

TEST_F (TransactionFixture, AutomaticRollbackRetriesAndThenGivesUp)
{
    start();
    const auto original = projectText();
    const auto next = projectWith ({"Verse", "Chorus"}, 0);
    auto hostBusy = [] (const juce::var&)
    { return juce::Result::fail ("Host is busy"); };

    // Fails twice, one second apart, then succeeds.
    expectAnswer (prepare ("t1", "k1", next), {});
    expectAnswer (step ("commit", "t1"), {});
    // The failure is switched on only after the commit, so it hits the automatic rollback and not
    // the change itself.
    applyOverride = hostBusy;
    advance (leaseMs);
    auto s = status();
    // The transaction stays committed after a failed attempt, which is what lets a later tick try
    // again.
    EXPECT_EQ (s["phase"].toString(), "COMMITTED");
    EXPECT_EQ (s["lastRecoveryTransactionId"].toString(), "t1");
    EXPECT_EQ (s["lastRecoveryError"].toString(), "Host is busy");

    const auto applies = applyCalls;
    // Only half of the one-second pause has passed, so this tick must not try; the next 500 ms
    // complete it.
    advance (500);
    EXPECT_EQ (applyCalls, applies);
    advance (500);
    EXPECT_GT (applyCalls, applies);
    applyOverride = nullptr;
    advance (1000);
    s = status();
    EXPECT_EQ (s["phase"].toString(), "IDLE");
    // The attempt that succeeds also clears the error left by the earlier ones.
    EXPECT_EQ (s["lastRecoveryError"].toString(), "");
    EXPECT_EQ (projectText(), original);

    // Fails every time: after ten attempts the transaction ends, the change stays and the
    // instance takes new requests again.
    expectAnswer (prepare ("t2", "k2", next), {});
    expectAnswer (step ("commit", "t2"), {});
    applyOverride = hostBusy;
    advance (leaseMs);
    // The lapse itself was attempt 1, so these eight steps of one second bring the count to 9, one
    // short of the limit.
    for (int attempt = 2; attempt <= 9; ++attempt)
        advance (1000);
    EXPECT_EQ (status()["phase"].toString(), "COMMITTED");
    // The tenth failure ends the transaction, and the last error is kept inside the final message.
    advance (1000);
    s = status();
    EXPECT_EQ (s["phase"].toString(), "IDLE");
    EXPECT_EQ (s["lastRecoveryTransactionId"].toString(), "t2");
    EXPECT_EQ (s["lastRecoveryError"].toString(), "Automatic rollback stopped after 10 failed attempts: Host is busy");
    EXPECT_EQ (project["sections"].size(), 2);
    expectAnswer (step ("rollback", "t2"), duplicate, completed);

    applyOverride = nullptr;
    // A new prepare succeeds, which shows that the abandoned transaction no longer blocks the
    // instance.
    expectAnswer (prepare ("t3", "k3", projectWith ({"Outro"}, 0)), {});
}
