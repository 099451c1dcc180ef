/*
 * Lets a test play both sides of the bridge's file exchange: the product, through callbacks on an
 * in-memory project, and the outside client, through files in the instance folder. A test sets the
 * fields, calls start(), then writes requests with ask() or send() and reads the answers as JSON.
 * The callbacks read the fixture's fields at each call, so a test can change them while the bridge
 * runs. Folder and request helpers need the bridge to exist first.
 */
#pragma once

#include "bridge/McpPluginBridge.h"
#include "support/JsonTestText.h"
#include "support/MessageLoop.h"
#include "trovik/core/JsonText.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sys/stat.h>
#include <utility>

namespace vexla::test
{
using trovik::McpPluginBridge;

// Gives the permission bits of the entry itself: lstat does not follow a symbolic link. The zeroed
// struct makes the result 0 when the entry cannot be read.
inline int modeOf (const juce::File& f)
{
    struct stat info
    {
    };
    ::lstat (f.getFullPathName().toRawUTF8(), &info);
    return (int)(info.st_mode & 0777);
}

// A missing or malformed file gives a void value, so later field comparisons fail instead of
// crashing.
inline juce::var readJson (const juce::File& file)
{
    return juce::JSON::parse (file.loadFileAsString());
}

inline bool pumpUntil (std::function<bool()> done, int timeoutMs = 3000)
{
    return runMessageLoopUntil (done, timeoutMs);
}

// Builds a new object on each call. Copies of a juce::var share one object, so a shared constant
// would carry one test's edits into the next.
inline juce::var makeProject()
{
    return juce::JSON::parse (R"({"sections": [{"name": "Verse", "speed": 2}], "activeSectionIndex": 0, "sectionPlaybackMode": "loopSection"})");
}

/** A project of named sections (speed 2 each) with the given active section. */
inline juce::var projectWith (const juce::StringArray& sectionNames, int activeSection)
{
    juce::Array<juce::var> sections;
    for (auto& name : sectionNames)
    {
        auto* section = new juce::DynamicObject();
        section->setProperty ("name", name);
        section->setProperty ("speed", 2);
        sections.add (section);
    }
    auto* project = new juce::DynamicObject();
    project->setProperty ("sections", sections);
    project->setProperty ("activeSectionIndex", activeSection);
    project->setProperty ("sectionPlaybackMode", "loopSection");
    return project;
}

/** A bridge whose product is an in-memory project, acting on the default instances folder under
    the test's HOME, and the outside tool's view of its folder. The product refuses projects that
    carry an "invalid" key and cannot apply an "activeSectionIndex" beyond its sections. */
struct BridgeFixture : ::testing::Test
{
    int productCalls = 0;
    juce::var productPayload = juce::JSON::parse (R"({"profiles": []})");
    juce::String productErrorCode;
    juce::Result productResult = juce::Result::ok();
    McpPluginBridge::Description description;
    juce::var project = makeProject();
    std::function<juce::Result (const juce::var&)> applyOverride; ///< replaces the default apply
    std::function<void()> onExport;
    // Counts each call of the apply callback, including those the bridge makes to restore a
    // project.
    int applyCalls = 0;
    juce::StringArray appliedChangeIds;
    juce::int64 frozenClockMs = 0; ///< the bridge's clock stands still here; 0 follows the wall clock
    juce::int64 clockOffsetMs = 0;
    int requestCounter = 0;
    // Declared last and so destroyed first, while the fields its callbacks reach through the
    // captured fixture still exist.
    std::unique_ptr<McpPluginBridge> bridge;

    BridgeFixture()
    {
        description.product = "Vexla";
        description.pluginVersion = "1.3.8";
        description.activeSectionName = "Verse";
        description.sectionCount = 1;
        description.writable = true;
    }

    // The offset is added to a frozen clock too: frozen at 5000 with an offset of 2000 it reads
    // 7000.
    juce::int64 now() const { return (frozenClockMs != 0 ? frozenClockMs : juce::Time::currentTimeMillis()) + clockOffsetMs; }

    static juce::Result applyToProject (juce::var& target, const juce::var& candidate)
    {
        const auto sections = candidate["sections"].size();
        const auto index = candidate["activeSectionIndex"];
        // Only an integer index is checked; a missing one passes. Index 2 with one section is
        // refused before the target is touched.
        if (index.isInt() && ((int)index < 0 || (int)index >= sections))
            return juce::Result::fail ("activeSectionIndex is out of range");
        // Cloned so that later edits to the project do not reach the candidate.
        target = candidate.clone();
        return juce::Result::ok();
    }

    McpPluginBridge::Config makeConfig()
    {
        McpPluginBridge::Config config;
        config.exportJson = [this]
        {
            // Runs before the project is handed out, so a hook can still change what this export
            // returns.
            if (onExport)
                onExport();
            // Shares the live object rather than a clone.
            return project;
        };
        config.validateJson = [] (const juce::var& candidate)
        {
            if (candidate.hasProperty ("invalid"))
                return juce::Result::fail ("Project is " + candidate["invalid"].toString());
            return juce::Result::ok();
        };
        config.applyJson = [this] (const juce::var& candidate)
        {
            ++applyCalls;
            return applyOverride ? applyOverride (candidate) : applyToProject (project, candidate);
        };
        config.describe = [this]
        { return description; };
        config.onApplied = [this] (const juce::String& changeId)
        { appliedChangeIds.add (changeId); };
        config.productResource = [this] (const juce::String&, const juce::var&, McpPluginBridge::ProductResourceResponse& response)
        {
            ++productCalls;
            response.payload = productPayload;
            response.errorCode = productErrorCode;
            return productResult;
        };
        // Makes the active section navigation rather than content for the bridge; the change tests
        // rely on this for echoed indexes and undo.
        config.navigationKeys.add ("activeSectionIndex");
        return config;
    }

    void start()
    {
        bridge = std::make_unique<McpPluginBridge> (makeConfig());
        // Requests take their times from the same now(), so both sides agree when a test freezes
        // or shifts the clock.
        bridge->setClock ([this]
                          { return now(); });
    }

    juce::File instanceFolder() const { return bridge->getInstanceFolder(); }
    juce::File requests() const { return instanceFolder().getChildFile ("requests"); }
    juce::File responses() const { return instanceFolder().getChildFile ("responses"); }
    juce::File presence() const { return instanceFolder().getChildFile ("presence.json"); }
    juce::File response (const juce::String& id) const { return responses().getChildFile (id + ".json"); }

    // Builds a request that is valid as it stands: created one second ago and expiring in a minute
    // by the bridge's clock. At a clock of 100000 that gives 99000 and 160000. Tests overwrite
    // single fields to make other cases.
    juce::var request (const juce::String& id, const juce::String& operation = "vexla_list_output_profiles") const
    {
        const auto time = now();
        auto* o = new juce::DynamicObject();
        o->setProperty ("format", "trovik-mcp-request");
        o->setProperty ("version", 1);
        o->setProperty ("requestId", id);
        o->setProperty ("instanceId", bridge->getInstanceId());
        o->setProperty ("operation", operation);
        o->setProperty ("createdAtMs", time - 1000);
        o->setProperty ("expiresAtMs", time + 60000);
        if (operation.startsWith ("vexla_"))
            o->setProperty ("payload", new juce::DynamicObject());
        return o;
    }

    // Changes the object it is given, since the by-value var still points to the same one. Pass a
    // clone when the original must stay as it is.
    static juce::var with (juce::var object, const juce::Identifier& key, const juce::var& value)
    {
        object.getDynamicObject()->setProperty (key, value);
        return object;
    }

    void send (const juce::String& fileName, const juce::var& json) const
    {
        send (fileName, trovik::json::toText (json, trovik::json::Layout::multiLine));
    }

    void send (const juce::String& fileName, const juce::String& text) const
    {
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_TRUE (requests().getChildFile (fileName).replaceWithText (text));
    }

    // For answers that come from the running message loop. After a timeout it records a failure
    // and returns a void value.
    juce::var awaitResponse (const juce::String& id) const
    {
        EXPECT_TRUE (pumpUntil ([&]
                                { return response (id).existsAsFile(); }))
            << id;
        return readJson (response (id));
    }

    using Fields = std::initializer_list<std::pair<const char*, juce::var>>;

    /** Writes one request with the given fields under a fresh id, runs one tick of the bridge
        and returns the response file's content. */
    juce::var ask (const juce::String& operation, Fields fields = {})
    {
        // The counter makes ids q0001, q0002 and so on, so an answer cannot be mistaken for an
        // earlier one.
        const auto id = "q" + juce::String (++requestCounter).paddedLeft ('0', 4);
        auto json = request (id, operation);
        // Applied after the defaults, so a field given here replaces the one request() set.
        for (auto& [key, value] : fields)
            json = with (json, key, value);
        send (id + ".json", json);
        // Calling the timer callback directly makes the exchange synchronous: the answer has to be
        // there after this one tick.
        bridge->timerCallback();
        EXPECT_TRUE (response (id).existsAsFile()) << id;
        return readJson (response (id));
    }

    juce::int64 revision() const { return bridge->getCurrentSnapshot().revision; }
    juce::String contentRevision() const { return bridge->getCurrentSnapshot().contentRevision; }

    /** The product's project in canonical one-line form, for comparing with answers. */
    juce::String projectText() const
    {
        juce::var canonical;
        McpPluginBridge::canonicaliseJson (project, canonical);
        return oneLine (canonical);
    }

    // Plays the user moving in the editor: the project changes in place, without a request or an
    // apply call.
    void setActiveSection (int index) { project.getDynamicObject()->setProperty ("activeSectionIndex", index); }
};
} // namespace vexla::test
