/*
 * Answers the requests that read, check, replace or undo the project in one step, and holds the
 * checks and records behind them. A new project passes through checkCandidate and applySnapshot;
 * then its way back goes into undoHistory, its changeId is used up, the product is notified and
 * the presence file rewritten. Undo runs back through restoreSnapshot. The refusal helpers return
 * a void var for "go ahead" and otherwise a finished error response, which the caller must return
 * at once. Comparisons use currentSnapshot, which executeRequest refreshes just before it calls a
 * handler.
 */
#include "bridge/McpPluginBridgeErrors.h"

namespace trovik
{
namespace
{
constexpr int maxRecentIds = 256;
constexpr size_t maxUndoEntries = 10;
constexpr size_t maxUndoBytes = 16777216;
} // namespace

// Empty and known ids are ignored, so repeating an id does not make it newer. Adding a 257th id
// drops the oldest, which contains() then no longer reports.
void McpPluginBridge::RecentIds::remember (const juce::String& id)
{
    if (id.isEmpty() || ids.contains (id))
        return;

    ids.add (id);
    while (ids.size() > maxRecentIds)
        ids.remove (0);
}

bool McpPluginBridge::ensureWritable (juce::String& reason) const
{
    const auto d = getDescription();
    if (!d.writable)
        reason = d.readOnlyReason.isNotEmpty() ? d.readOnlyReason : juce::String ("Plugin instance is read-only");
    return d.writable;
}

// Cuts the reason at the first space, then at the first colon, and keeps the result only if it
// looks like an INSTANCE_ code. "INSTANCE_BUSY: rendering" gives "INSTANCE_BUSY"; "Plugin instance
// is read-only" leaves "Plugin" and so gives the general code.
juce::String McpPluginBridge::normaliseReadOnlyReason (const juce::String& reason)
{
    const auto code = reason.upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (":", false, false).trim();

    if (code.isNotEmpty() && code.length() <= 128 && code.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") && code.startsWith ("INSTANCE_"))
        return code;
    return "INSTANCE_READ_ONLY";
}

juce::var McpPluginBridge::refuseIfReadOnly (const Request& request) const
{
    juce::String reason;
    if (ensureWritable (reason))
        return {};
    return makeErrorResponse (request, normaliseReadOnlyReason (reason), reason);
}

juce::var McpPluginBridge::refuseIfCurrentProjectInvalid (const Request& request) const
{
    // A change is taken back by applying the project as it was; a project the product's rules
    // refuse could never be brought back, so it is not replaced at all.
    if (auto r = config.validateJson (currentSnapshot.project); r.failed())
        return makeErrorResponse (request, "VALIDATION_FAILED", "The current project cannot be changed through the assistant: " + r.getErrorMessage());
    return {};
}

// Fills candidate and keys for the caller and returns void when the change may go ahead. The cheap
// checks on ids, revision and write access come first, and nothing is applied or remembered here,
// so a refused request can be sent again with the same changeId.
juce::var McpPluginBridge::checkCandidate (const Request& request, Snapshot& candidate, juce::StringArray& keys) const
{
    if (completedChangeIds.contains (request.changeId))
        return makeErrorResponse (request, mcp_errors::duplicateChange);
    if (request.expectedRevision != currentSnapshot.revision)
        return makeErrorResponse (request, mcp_errors::revisionConflict);
    if (auto refusal = refuseIfReadOnly (request); !refusal.isVoid())
        return refusal;
    if (auto refusal = refuseIfCurrentProjectInvalid (request); !refusal.isVoid())
        return refusal;

    keys = selectServedNavigationKeys (request.project, config.navigationKeys, servedNavigationValues);
    juce::String code;
    if (auto r = makeResolvedSnapshot (request.project, keys, candidate, code); r.failed())
        return makeSnapshotErrorResponse (request, r, code);

    if (auto r = config.validateJson (candidate.project); r.failed())
        return makeErrorResponse (request, "VALIDATION_FAILED", r.getErrorMessage());

    return {};
}

void McpPluginBridge::rememberUndo (UndoState state)
{
    undoHistory.push_back (std::move (state));

    size_t total = 0;
    for (auto& entry : undoHistory)
        total += entry.before.json.getNumBytesAsUTF8();

    // Only the "before" texts count towards the byte limit. The newest entry stays even when it
    // alone exceeds the limit, so the latest change can still be undone.
    while (undoHistory.size() > 1 && (undoHistory.size() > maxUndoEntries || total > maxUndoBytes))
    {
        total -= undoHistory.front().before.json.getNumBytesAsUTF8();
        undoHistory.erase (undoHistory.begin());
    }
}

void McpPluginBridge::notifyApplied (const juce::String& changeId)
{
    if (config.onApplied)
        config.onApplied (changeId);
}

juce::var McpPluginBridge::executeGetJson (const Request& request)
{
    return makeResponse (request, true, false, {}, currentSnapshot.project, {}, {}, {});
}

// Needs no writable instance and no expected revision, and applies nothing, so it also works while
// a transaction is active.
juce::var McpPluginBridge::executeValidateJson (const Request& request)
{
    Snapshot candidate;
    if (auto r = makeCandidateSnapshot (request.project, candidate); r.failed())
        return makeSnapshotErrorResponse (request, r, "INVALID_PROJECT");

    if (auto r = config.validateJson (candidate.project); r.failed())
        return makeErrorResponse (request, "VALIDATION_FAILED", r.getErrorMessage());

    return makeResponse (request, true, false, {}, candidate.project, {}, {}, {});
}

juce::var McpPluginBridge::executeSetJson (const Request& request)
{
    if (activeTransaction)
        return makeErrorResponse (request, mcp_errors::transactionBusy);

    Snapshot candidate;
    juce::StringArray keys;
    if (auto refusal = checkCandidate (request, candidate, keys); !refusal.isVoid())
        return refusal;

    // A copy, because the undo entry needs the old project after currentSnapshot has moved on.
    const auto previous = currentSnapshot;
    // Both texts are in canonical form, so a different key order alone does not count as a change.
    // The request succeeds and uses up its changeId, but leaves no undo entry and notifies nobody.
    if (candidate.json == previous.json)
    {
        completedChangeIds.remember (request.changeId);
        return makeResponse (request, true, false, request.changeId, previous.project, {}, {}, {});
    }

    Snapshot applied;
    juce::String code, message;
    if (applySnapshot (candidate, previous, applied, code, message).failed())
        return makeErrorResponse (request, code, message);

    // A change of navigation values alone is nothing to undo.
    if (applied.contentRevision != previous.contentRevision)
        rememberUndo ({previous, applied.contentRevision, {}});

    completedChangeIds.remember (request.changeId);
    notifyApplied (request.changeId);
    writePresenceNow();
    return makeResponse (request, true, true, request.changeId, applied.project, {}, {}, {});
}

juce::var McpPluginBridge::executeUndo (const Request& request)
{
    if (activeTransaction)
        return makeErrorResponse (request, mcp_errors::transactionBusy);
    if (completedChangeIds.contains (request.changeId))
        return makeErrorResponse (request, mcp_errors::duplicateChange);
    if (auto refusal = refuseIfReadOnly (request); !refusal.isVoid())
        return refusal;
    if (undoHistory.empty())
        return makeErrorResponse (request, "NO_UNDO", "No MCP change is available to undo");
    // Undo is allowed only while the content is still what the last change produced; otherwise it
    // would wipe out later edits. After changes from A to B to C, undoing C brings back B, which
    // matches the entry below, so a second undo can follow.
    if (currentSnapshot.contentRevision != undoHistory.back().contentRevision)
        return makeErrorResponse (request, "UNDO_CONFLICT", "Project changed after the MCP update");
    if (request.expectedRevision != currentSnapshot.revision)
        return makeErrorResponse (request, mcp_errors::revisionConflict);

    // Copied because the entry is popped later. It is popped only after the restore has worked, so
    // a failed undo leaves it in place for another try.
    const auto before = undoHistory.back().before;
    Snapshot applied;
    juce::String code, message;
    if (restoreSnapshot (before, applied, code, message).failed())
        return makeErrorResponse (request, code, message);

    undoHistory.pop_back();
    completedChangeIds.remember (request.changeId);
    notifyApplied (request.changeId);
    writePresenceNow();
    return makeResponse (request, true, true, request.changeId, applied.project, {}, {}, {});
}
} // namespace trovik
