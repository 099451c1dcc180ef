#include "bridge/McpPluginBridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace trovik
{
namespace
{
constexpr size_t snapshotMaxBytes = 4190208;
constexpr int maxServedValuesPerKey = 64;

bool isWholeInt64 (double value)
{
    // 2^63 itself is not representable as an int64, so the upper bound is exclusive.
    constexpr double lowest = -9223372036854775808.0;
    return std::trunc (value) == value && value >= lowest && value < -lowest;
}
} // namespace

juce::Result McpPluginBridge::canonicaliseJson (const juce::var& value, juce::var& canonical)
{
    canonical = juce::var();

    if (value.isUndefined() || value.isMethod() || value.isBinaryData())
        return juce::Result::fail ("Project contains a non-JSON value");

    if (value.isDouble())
    {
        const auto number = (double)value;
        if (!std::isfinite (number))
            return juce::Result::fail ("Project contains a non-finite number");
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

        const auto& properties = object->getProperties();
        std::vector<int> order ((size_t)properties.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = (int)i;
        std::sort (order.begin(), order.end(), [&properties] (int a, int b)
                   { return std::strcmp (properties.getName (a).toString().toRawUTF8(), properties.getName (b).toString().toRawUTF8()) < 0; });

        auto* sorted = new juce::DynamicObject();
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

    juce::var project;
    if (auto r = canonicaliseJson (exported, project); r.failed())
        return r;

    auto json = toJsonText (project);
    if (json.getNumBytesAsUTF8() > snapshotMaxBytes)
        return juce::Result::fail ("Exported project exceeds the 4 MB limit");

    const auto content = makeContentJson (project, config.navigationKeys);
    snapshot.project = project;
    snapshot.json = json;
    snapshot.contentRevision = juce::SHA256 (content.toUTF8()).toHexString();
    return juce::Result::ok();
}

juce::Result McpPluginBridge::refreshCurrentSnapshot()
{
    Snapshot fresh;
    if (auto r = readSnapshot (fresh); r.failed())
        return r;

    bool changed = true;
    juce::int64 revision = 1;

    if (currentSnapshot.contentRevision.isNotEmpty())
    {
        changed = fresh.contentRevision != currentSnapshot.contentRevision;
        revision = revisionCounter;

        if (changed)
        {
            if (revisionCounter == std::numeric_limits<juce::int64>::max())
                return juce::Result::fail ("MCP project revision is exhausted");
            revision = revisionCounter + 1;
        }
    }

    fresh.revision = revision;
    currentSnapshot = std::move (fresh);
    revisionCounter = revision;
    rememberServedNavigation (changed);
    return juce::Result::ok();
}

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
        if (values->contains (text))
            continue;

        while (values->size() >= maxServedValuesPerKey)
            values->remove (0);
        values->add (text);
        servedNavigationValues.set (name, served);
    }
}
} // namespace trovik
