/*
 * Turns the host's project into canonical snapshots and moves the host from one snapshot to
 * another. A value is canonicalised, written as JSON text, size-checked and hashed without its
 * navigation keys, so contentRevision tells content changes apart from mere navigation while json
 * covers both. Reading the host through refreshCurrentSnapshot updates the shared currentSnapshot,
 * revisionCounter and served navigation texts together. Applying judges success by what the host
 * exports afterwards as well as by the callback's result, and tries to put the previous snapshot
 * back when they disagree.
 */
#include "bridge/McpPluginBridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace trovik
{
namespace
{
// This is 4096 bytes below 4 MiB (4194304), measured on the canonical UTF-8 text with navigation
// included.
constexpr size_t snapshotMaxBytes = 4190208;
constexpr int maxServedValuesPerKey = 64;

// Accepts 3.0 and -2^63, refuses 3.5 and 2^63; infinity equals its own truncation but falls
// outside the range.
bool isWholeInt64 (double value)
{
    // 2^63 itself is not representable as an int64, so the upper bound is exclusive.
    constexpr double lowest = -9223372036854775808.0;
    return std::trunc (value) == value && value >= lowest && value < -lowest;
}
} // namespace

// Recurses so that equal projects give identical text: {"b":1.0,"a":2} becomes {"a":2,"b":1}. One
// bad nested value fails the whole call and leaves canonical void. The output is cleared first, so
// value and canonical must not be the same variable.
juce::Result McpPluginBridge::canonicaliseJson (const juce::var& value, juce::var& canonical)
{
    canonical = juce::var();

    if (value.isUndefined() || value.isMethod() || value.isBinaryData())
        return juce::Result::fail ("Project contains a non-JSON value");

    if (value.isDouble())
    {
        const auto number = (double)value;
        // JSON has no notation for NaN or infinity, so these cannot be serialised faithfully.
        if (!std::isfinite (number))
            return juce::Result::fail ("Project contains a non-finite number");
        // Whole doubles become integers so that 1.0 and 1 hash alike; -0.0 likewise becomes 0.
        canonical = isWholeInt64 (number) ? juce::var ((juce::int64)number) : value;
        return juce::Result::ok();
    }

    if (auto* array = value.getArray())
    {
        juce::Array<juce::var> elements;
        elements.ensureStorageAllocated (array->size());
        for (auto& element : *array)
        {
            juce::var item;
            if (auto r = canonicaliseJson (element, item); r.failed())
                return r;
            elements.add (item);
        }
        canonical = elements;
        return juce::Result::ok();
    }

    if (value.isObject())
    {
        auto* object = value.getDynamicObject();
        if (object == nullptr)
            return juce::Result::fail ("Project contains an unsupported object");

        // Sorts indexes rather than the properties themselves, leaving the input untouched. strcmp
        // compares raw UTF-8 bytes, so the order does not depend on the locale.
        const auto& properties = object->getProperties();
        std::vector<int> order ((size_t)properties.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = (int)i;
        std::sort (order.begin(), order.end(), [&properties] (int a, int b)
                   { return std::strcmp (properties.getName (a).toString().toRawUTF8(), properties.getName (b).toString().toRawUTF8()) < 0; });

        auto* sorted = new juce::DynamicObject();
        // The var owns the new object from here on, so the early return below releases it.
        juce::var result (sorted);
        for (auto index : order)
        {
            juce::var item;
            if (auto r = canonicaliseJson (properties.getValueAt (index), item); r.failed())
                return r;
            sorted->setProperty (properties.getName (index), item);
        }
        canonical = result;
        return juce::Result::ok();
    }

    canonical = value;
    return juce::Result::ok();
}

// Drops navigation keys at the top level only; a nested property of the same name still counts as
// content. The remaining properties keep their canonical order, which the hash relies on.
juce::String McpPluginBridge::makeContentJson (const juce::var& canonicalProject, const juce::StringArray& navigationKeys)
{
    auto* object = canonicalProject.getDynamicObject();
    if (object == nullptr || navigationKeys.isEmpty())
        return toJsonText (canonicalProject);

    auto* content = new juce::DynamicObject();
    juce::var contentProject (content);
    for (auto& property : object->getProperties())
        if (!navigationKeys.contains (property.name.toString()))
            content->setProperty (property.name, property.value);

    return toJsonText (contentProject);
}

juce::Result McpPluginBridge::readSnapshot (Snapshot& snapshot) const
{
    if (!config.exportJson)
        return juce::Result::fail ("Missing MCP exportJson callback");

    const auto exported = config.exportJson();
    if (exported.getDynamicObject() == nullptr)
        return juce::Result::fail ("exportJson must return a JSON object");

    return makeSnapshot (exported, config.navigationKeys, "Exported project exceeds the 4 MB limit", snapshot);
}

// Shared by exported and candidate projects, so their hashes are directly comparable. The output
// is written only after every check has passed; a failure leaves it as it was.
juce::Result McpPluginBridge::makeSnapshot (const juce::var& value, const juce::StringArray& navigationKeys, const char* tooLargeMessage, Snapshot& snapshot)
{
    juce::var project;
    if (auto r = canonicaliseJson (value, project); r.failed())
        return r;

    auto json = toJsonText (project);
    if (json.getNumBytesAsUTF8() > snapshotMaxBytes)
        return juce::Result::fail (tooLargeMessage);

    const auto content = makeContentJson (project, navigationKeys);
    snapshot.project = project;
    snapshot.json = json;
    snapshot.contentRevision = juce::SHA256 (content.toUTF8()).toHexString();
    // Zero means not yet numbered; refreshCurrentSnapshot assigns real revisions, starting at 1.
    snapshot.revision = 0;
    return juce::Result::ok();
}

// The first read gets revision 1, unchanged content keeps its number, and changed content moves
// from 1 to 2. A change of navigation alone replaces the stored project but not the revision. A
// failure leaves the current snapshot and counter untouched.
juce::Result McpPluginBridge::refreshCurrentSnapshot()
{
    Snapshot fresh;
    if (auto r = readSnapshot (fresh); r.failed())
        return r;

    bool changed = true;
    juce::int64 revision = 1;

    // An empty hash means nothing has been read yet, so the defaults above stand.
    if (currentSnapshot.contentRevision.isNotEmpty())
    {
        changed = fresh.contentRevision != currentSnapshot.contentRevision;
        revision = revisionCounter;

        if (changed)
        {
            // Checked before adding, because signed overflow is undefined.
            if (revisionCounter == std::numeric_limits<juce::int64>::max())
                return juce::Result::fail ("MCP project revision is exhausted");
            revision = revisionCounter + 1;
        }
    }

    fresh.revision = revision;
    // Must come before rememberServedNavigation, which reads the project from currentSnapshot.
    currentSnapshot = std::move (fresh);
    revisionCounter = revision;
    rememberServedNavigation (changed);
    return juce::Result::ok();
}

// Collects the navigation texts seen while the content stays the same. If a section key goes from
// 2 to 3 without a content change, both texts are kept; a content change starts over with the
// present one.
void McpPluginBridge::rememberServedNavigation (bool contentChanged)
{
    if (contentChanged)
        servedNavigationValues.clear();

    auto* project = currentSnapshot.project.getDynamicObject();
    if (project == nullptr)
        return;

    for (auto& key : config.navigationKeys)
    {
        if (key.isEmpty())
            continue;

        const juce::Identifier name (key);
        if (!project->hasProperty (name))
            continue;

        const auto text = toJsonText (project->getProperty (name));
        auto served = servedNavigationValues[name];
        if (!served.isArray())
            served = juce::Array<juce::var>();

        auto* values = served.getArray();
        // A text already held keeps its place, so the eviction below goes by first appearance, not
        // latest use.
        if (values->contains (text))
            continue;

        while (values->size() >= maxServedValuesPerKey)
            values->remove (0);
        values->add (text);
        // Stores the array back, which a key seen for the first time needs because its array was
        // created locally.
        servedNavigationValues.set (name, served);
    }
}

juce::Result McpPluginBridge::makeCandidateSnapshot (const juce::var& candidate, Snapshot& snapshot) const
{
    if (candidate.getDynamicObject() == nullptr)
        return juce::Result::fail ("Project must be a JSON object");

    return makeSnapshot (candidate, config.navigationKeys, "Project exceeds the 4 MB limit", snapshot);
}

// Picks the keys whose candidate value is one already served for the present content. With "2" and
// "3" served, an echoed 3 selects the key and a 7 does not.
juce::StringArray McpPluginBridge::selectServedNavigationKeys (const juce::var& candidate, const juce::StringArray& navigationKeys,
                                                               const juce::NamedValueSet& served)
{
    juce::StringArray keys;
    auto* object = candidate.getDynamicObject();
    if (object == nullptr)
        return keys;

    for (auto& key : navigationKeys)
    {
        if (key.isEmpty() || !object->hasProperty (key))
            continue;

        // Served texts are of canonical values, so 0.0 echoed back matches a published 0.
        juce::var value;
        // A value that cannot be canonicalised only leaves its key unselected here.
        if (canonicaliseJson (object->getProperty (key), value).failed())
            continue;

        if (auto* texts = served[juce::Identifier (key)].getArray(); texts != nullptr && texts->contains (toJsonText (value)))
            keys.add (key);
    }
    return keys;
}

juce::var McpPluginBridge::copyNavigationValues (const juce::var& candidate, const juce::var& current, const juce::StringArray& keys)
{
    if (keys.isEmpty() || candidate.getDynamicObject() == nullptr)
        return candidate;

    // Works on a clone so that the caller's candidate keeps its own navigation values.
    auto copy = candidate.clone();
    auto* target = copy.getDynamicObject();
    auto* source = current.getDynamicObject();

    for (auto& key : keys)
    {
        if (key.isEmpty())
            continue;

        const juce::Identifier name (key);
        if (source != nullptr && source->hasProperty (name))
            target->setProperty (name, source->getProperty (name).clone());
        else
            target->removeProperty (name);
    }
    return copy;
}

juce::Result McpPluginBridge::makeResolvedSnapshot (const juce::var& candidate, const juce::StringArray& keys, Snapshot& snapshot,
                                                    juce::String& errorCode) const
{
    // Live navigation goes in before resolveJson runs, so the resolver sees the values that will
    // be applied.
    auto project = copyNavigationValues (candidate, currentSnapshot.project, keys);

    if (config.resolveJson)
    {
        juce::var resolved;
        if (auto r = config.resolveJson (project, resolved); r.failed())
        {
            errorCode = "VALIDATION_FAILED";
            return r;
        }
        project = resolved;
    }

    // Set before the outcome is known, so errorCode means something only when the call fails.
    errorCode = "INVALID_PROJECT";
    return makeCandidateSnapshot (project, snapshot);
}

// The previous argument must be a separate copy, not currentSnapshot itself, because the refresh
// here overwrites that member. ROLLBACK_FAILED means the previous content could not be confirmed;
// the other codes mean it is in place again. The applied snapshot is set only on success.
juce::Result McpPluginBridge::applySnapshot (const Snapshot& candidate, const Snapshot& previous, Snapshot& applied, juce::String& errorCode,
                                             juce::String& errorMessage)
{
    auto fail = [&] (const char* code, const juce::String& message)
    {
        errorCode = code;
        errorMessage = message;
        return juce::Result::fail (message);
    };

    const auto result = config.applyJson (candidate.project.clone());
    // Refreshes even after a failed apply, since the callback may have changed part of the project
    // first.
    const auto refreshed = refreshCurrentSnapshot();

    if (result.failed())
    {
        const auto& message = result.getErrorMessage();
        const bool untouched = refreshed.wasOk() && currentSnapshot.contentRevision == previous.contentRevision;

        if (untouched || restorePreviousSnapshot (previous))
            return fail ("APPLY_FAILED", message.isNotEmpty() ? message : juce::String ("Could not apply project"));

        return fail ("ROLLBACK_FAILED", "Apply failed and the previous project could not be restored: " + (message.isNotEmpty() ? message : juce::String ("Unknown apply error")));
    }

    if (refreshed.failed())
    {
        if (restorePreviousSnapshot (previous))
            return fail ("EXPORT_FAILED", refreshed.getErrorMessage());
        return fail ("ROLLBACK_FAILED", "Project applied, but its state could not be verified or restored");
    }

    // Compares content hashes, so a host that adjusts only navigation still passes.
    if (currentSnapshot.contentRevision != candidate.contentRevision)
    {
        if (restorePreviousSnapshot (previous))
            return fail ("APPLY_MISMATCH", "Applied project differs from the validated candidate");
        return fail ("ROLLBACK_FAILED", "Applied project differed from the candidate and rollback failed");
    }

    applied = currentSnapshot;
    return juce::Result::ok();
}

// Each step runs only if the one before succeeded, and the final comparison proves the content is
// back. Revisions still move forward: content at 5, changed to 6 and then restored, becomes 7.
bool McpPluginBridge::restorePreviousSnapshot (const Snapshot& previous)
{
    return config.applyJson (previous.project.clone()).wasOk() && refreshCurrentSnapshot().wasOk() && currentSnapshot.contentRevision == previous.contentRevision;
}

juce::Result McpPluginBridge::restoreSnapshot (const Snapshot& target, Snapshot& applied, juce::String& errorCode, juce::String& errorMessage)
{
    // Restoring keeps the user's navigation: every navigation key takes its live value.
    Snapshot live;
    auto result = makeResolvedSnapshot (target.project, config.navigationKeys, live, errorCode);
    if (result.wasOk())
        result = applySnapshot (live, Snapshot (currentSnapshot), applied, errorCode, errorMessage);
    else
        errorMessage = result.getErrorMessage();

    if (result.wasOk())
        return result;

    // The live navigation may not fit the target (a section index beyond its sections), so the
    // target's own navigation values get their chance before the failure is reported.
    Snapshot own;
    juce::String ownCode;
    // With no keys given, the target keeps its own navigation. If that yields the same text as the
    // first attempt, a retry would be pointless and the first error stands.
    if (makeResolvedSnapshot (target.project, {}, own, ownCode).failed() || own.json == live.json)
        return result;

    // Takes a new copy of currentSnapshot because the first attempt may have refreshed it; a
    // failure here replaces the earlier code and message.
    return applySnapshot (own, Snapshot (currentSnapshot), applied, errorCode, errorMessage);
}
} // namespace trovik
