/*
 * The tests drive a plugin bridge that talks through files: a test puts a request file in the
 * requests folder, lets the timer tick, and reads the answer from the responses folder or the
 * instance state from the presence file. The fixture holds what both sides share: the project and
 * description handed to the bridge, the result its product callback returns, and the productCalls
 * counter that shows whether a request really ran. Most tests call start() first and then either
 * wait with pumpUntil or awaitResponse, or call timerCallback directly when the exact number of
 * ticks matters. Tests that need a missing or failing callback build their own bridge from
 * makeConfig().
 */
#include "bridge/BridgeFixture.h"
#include "support/CraftedJson.h"

#include <limits>

using trovik::McpPluginBridge;
using namespace vexla::test;

TEST_F (BridgeFixture, PublishesPresenceWithPrivateModesKeysInOrderAndLease)
{
    start();
    ASSERT_TRUE (presence().existsAsFile()) << bridge->getLastError();
    EXPECT_EQ (bridge->getLastError(), "");
    EXPECT_EQ (instanceFolder().getParentDirectory(), McpPluginBridge::getDefaultInstancesDirectory());
    EXPECT_EQ (McpPluginBridge::getDefaultInstancesDirectory(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/TROVIK/MCP/bridge/v1/instances"));

    // The shared parent of the instance folders is held to owner-only access too, not just the
    // folders of this instance.
    for (auto& folder : {instanceFolder().getParentDirectory(), instanceFolder(), requests(), responses()})
        EXPECT_EQ (modeOf (folder), 0700) << folder.getFullPathName();
    EXPECT_EQ (modeOf (presence()), 0600);

    const auto text = presence().loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once the CRLF pairs are gone, the search looks for either character alone, so one bare CR or
    // LF anywhere in the file fails the test.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1);

    const auto id = bridge->getInstanceId();
    // Parsing the id and printing it again must give the same text, which proves the lower-case
    // dashed form. The 36 characters are 32 hex digits and 4 dashes.
    EXPECT_TRUE (juce::Uuid (id).toDashedString().toLowerCase() == id && id.length() == 36);

    auto first = readJson (presence());
    // Joining the keys makes their order part of the check, so adding, dropping or moving a field
    // fails here.
    EXPECT_EQ (keysOf (first).joinIntoString (","),
               "format,version,instanceId,product,pluginVersion,displayName,instanceName,roleId,instrumentId,"
               "activeSectionName,sectionCount,writable,readOnlyReason,revision,contentRevision,updatedAtMs,leaseUntilMs");
    EXPECT_EQ (first["format"].toString(), "trovik-mcp-instance");
    EXPECT_EQ ((int)first["version"], 1);
    EXPECT_EQ (first["instanceId"].toString(), id);
    EXPECT_EQ (first["displayName"].toString(), "Vexla - Verse - " + id.substring (0, 8));
    EXPECT_EQ ((int)first["revision"], 1);
    // An empty string also passes containsOnly, so the length check that follows is what rules out
    // a missing hash.
    EXPECT_TRUE (first["contentRevision"].toString().containsOnly ("0123456789abcdef"));
    EXPECT_EQ (first["contentRevision"].toString().length(), 64);
    // The lease is three times the 5 s rewrite interval, so a late rewrite does not at once make
    // the instance look gone.
    EXPECT_EQ ((juce::int64)first["leaseUntilMs"] - (juce::int64)first["updatedAtMs"], 15000);

    // The one real wait of the suite: the timer rewrites presence every 5 s.
    const auto firstUpdate = (juce::int64)first["updatedAtMs"];
    // The file is read again on each poll. The 7000 ms limit leaves 2 s of slack over the 5 s
    // interval.
    ASSERT_TRUE (pumpUntil ([&]
                            { return (juce::int64)readJson (presence())["updatedAtMs"] > firstUpdate; },
                            7000));
    auto second = readJson (presence());
    // The lower bound proves that presence is not rewritten much more often than intended; 100 ms
    // are allowed for timer jitter.
    EXPECT_GE ((juce::int64)second["updatedAtMs"] - firstUpdate, 4900);
    EXPECT_EQ ((juce::int64)second["leaseUntilMs"] - (juce::int64)second["updatedAtMs"], 15000);
    // A rewrite renews the times only. With the same content the revision stays at 1, so a reader
    // can tell a heartbeat from a change.
    EXPECT_EQ ((int)second["revision"], 1);
}

TEST_F (BridgeFixture, RevisionGrowsOnlyWhenTheContentChanges)
{
    start();
    // Revision and content hash are joined as "2 <hash>", so one string comparison shows whether
    // either of them moved.
    auto published = [this]
    {
        auto p = readJson (presence());
        return p["revision"].toString() + " " + p["contentRevision"].toString();
    };
    // Replaces the whole project and exports it in the same call, so the file can be read back
    // without waiting for the timer.
    auto publish = [&] (const char* json)
    {
        project = juce::JSON::parse (json);
        bridge->writePresenceNow();
        return published();
    };

    const auto first = publish (R"({"sections": [{"speed": 2, "name": "A"}], "activeSectionIndex": 0})");
    EXPECT_TRUE (first.startsWith ("2 ")); // the start-up export was revision 1
    // Key order and the spelling 2.0 instead of 2 do not count as a change, so both the revision
    // and the hash must stay as they were.
    EXPECT_EQ (publish (R"({"activeSectionIndex": 0, "sections": [{"name": "A", "speed": 2.0}]})"), first);
    // The active section is view state rather than content: going from 0 to 3 leaves the hash
    // alone, yet the snapshot checked next must carry the new index.
    EXPECT_EQ (publish (R"({"activeSectionIndex": 3, "sections": [{"name": "A", "speed": 2}]})"), first);
    EXPECT_EQ (bridge->getCurrentSnapshot().project["activeSectionIndex"].toString(), "3");

    const auto second = publish (R"({"activeSectionIndex": 3, "sections": [{"name": "B", "speed": 2}]})");
    EXPECT_TRUE (second.startsWith ("3 "));
    // The part up to the space is cut off because the revision numbers differ anyway; only the
    // hashes are compared here.
    EXPECT_NE (second.fromFirstOccurrenceOf (" ", false, false), first.fromFirstOccurrenceOf (" ", false, false));

    // An export that cannot be a snapshot leaves the last presence in place.
    project = juce::JSON::parse (R"({"sections": []})");
    // JSON text has no way to write infinity, so the value is set on the parsed object instead.
    project.getDynamicObject()->setProperty ("speed", std::numeric_limits<double>::infinity());
    bridge->writePresenceNow();
    EXPECT_EQ (bridge->getLastError(), "Project contains a non-finite number");
    // This calls published() and not publish(), as it must read the file the failed export left
    // behind without exporting again.
    EXPECT_EQ (published(), second);
}

TEST_F (BridgeFixture, DescriptionDefaults)
{
    start();
    const auto prefix = bridge->getInstanceId().substring (0, 8);

    // An expectedName ending in " - " stands for a generated name, to which the loop adds the
    // first eight characters of the instance id. Another value, such as "Kept", is compared as it
    // is.
    struct Case
    {
        const char* product;
        const char* section;
        bool writable;
        const char* reason;
        const char* displayName;
        const char* expectedName;
        const char* expectedReason;
    };
    // The rows cover these rules: product and section are trimmed, an empty product becomes
    // "Plugin", an empty section is left out of the name, and a display name of only spaces counts
    // as absent. A writable instance drops its reason, while a read-only one without a reason gets
    // INSTANCE_READ_ONLY.
    const Case cases[] = {
        {" Vexla ", " Verse ", true, "ignored", "", "Vexla - Verse - ", ""},
        {"Vexla", "", false, "", "  ", "Vexla - ", "INSTANCE_READ_ONLY"},
        {"", "Chorus", false, "INSTANCE_LOCKED: rendering", "", "Plugin - Chorus - ", "INSTANCE_LOCKED: rendering"},
        {"Vexla", "Verse", true, "", "Kept", "Kept", ""},
    };

    for (auto& c : cases)
    {
        description.product = c.product;
        description.activeSectionName = c.section;
        description.writable = c.writable;
        description.readOnlyReason = c.reason;
        description.displayName = c.displayName;
        // A negative count from the product must come out as 0.
        description.sectionCount = -3;

        // The bridge was started before these values were set, so the result has to reflect the
        // current description and not one kept from start-up.
        auto d = bridge->getDescription();
        const juce::String expectedName (c.expectedName);
        EXPECT_EQ (d.displayName, expectedName.endsWith (" - ") ? expectedName + prefix : expectedName);
        EXPECT_EQ (d.readOnlyReason, c.expectedReason);
        EXPECT_EQ (d.sectionCount, 0);
    }
}

TEST_F (BridgeFixture, InitialiseChecksCallbacksInOrderAndWritesNoFolder)
{
    auto config = makeConfig();
    // Two callbacks are removed on purpose: the error names validateJson, which shows that it is
    // checked before applyJson.
    config.validateJson = nullptr;
    config.applyJson = nullptr;
    McpPluginBridge missingTwo (std::move (config));
    EXPECT_EQ (missingTwo.getLastError(), "Missing MCP validateJson callback");

    // The previous config was moved from, so it has to be filled again before it is changed and
    // reused.
    config = makeConfig();
    config.describe = nullptr;
    McpPluginBridge noDescribe (std::move (config));
    EXPECT_EQ (noDescribe.getLastError(), "Missing MCP describe callback");
    // Calling an empty std::function would throw, so the bridge must return a fallback description
    // that carries its own reason.
    EXPECT_EQ (noDescribe.getDescription().readOnlyReason, "MCP describe callback is unavailable");

    // The condition is never true, so this runs the message loop for the full 1300 ms and gives
    // the timer time to act. The error must survive that, and no folder may appear.
    pumpUntil ([]
               { return false; },
               1300);
    EXPECT_EQ (noDescribe.getLastError(), "Missing MCP describe callback");
    EXPECT_FALSE (noDescribe.getInstanceFolder().exists());
    EXPECT_FALSE (missingTwo.getInstanceFolder().exists());
}

TEST_F (BridgeFixture, RefusesLinkedFoldersAndRetriesUntilTheyAreReal)
{
    // A link in place of the instances folder.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto elsewhere = home.getChildFile ("elsewhere");
    // The link gets a real directory as its target, so the refusal is caused by the link itself
    // and not by a missing folder.
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    const auto linkedInstances = home.getChildFile ("linked-instances");
    ASSERT_TRUE (elsewhere.createSymbolicLink (linkedInstances, true));
    auto config = makeConfig();
    config.folder = linkedInstances;
    {
        McpPluginBridge linked (std::move (config));
        // The error is there as soon as the constructor returns, without any pumping, because the
        // first attempt is made during construction.
        EXPECT_EQ (linked.getLastError(), "MCP bridge path is not a real directory: " + linkedInstances.getFullPathName());
    }

    // A first export that fails leaves the folders made but no presence; a link put in place of
    // the requests folder is refused on the retry; once it is gone the bridge comes up.
    bool exportWorks = false;
    config = makeConfig();
    // The flag is captured by reference, so setting it later changes what the running bridge
    // exports. It is declared before the bridge and therefore outlives it.
    config.exportJson = [&exportWorks]
    { return exportWorks ? makeProject() : juce::var ("not an object"); };
    McpPluginBridge retrying (std::move (config));
    EXPECT_EQ (retrying.getLastError(), "exportJson must return a JSON object");
    const auto requestsFolder = retrying.getInstanceFolder().getChildFile ("requests");
    ASSERT_TRUE (requestsFolder.isDirectory());
    EXPECT_FALSE (retrying.getInstanceFolder().getChildFile ("presence.json").exists());

    // The export is repaired before the link goes in, which leaves the linked folder as the one
    // obstacle the next attempt can report.
    exportWorks = true;
    // The real folder has to go first, since a link can only be created at a free path.
    ASSERT_TRUE (requestsFolder.deleteRecursively());
    ASSERT_TRUE (elsewhere.createSymbolicLink (requestsFolder, true));
    const auto linkMessage = "MCP bridge path is not a real directory: " + requestsFolder.getFullPathName();
    EXPECT_TRUE (pumpUntil ([&]
                            { return retrying.getLastError() == linkMessage; },
                            2500))
        << retrying.getLastError();

    // On a link, deleteFile removes the link and not the directory it points to; the last check of
    // the test relies on that.
    ASSERT_TRUE (requestsFolder.deleteFile());
    EXPECT_TRUE (pumpUntil ([&]
                            { return retrying.getInstanceFolder().getChildFile ("presence.json").existsAsFile(); },
                            2500));
    // A successful attempt must also clear the error left by the failed ones.
    EXPECT_EQ (retrying.getLastError(), "");
    EXPECT_TRUE (elsewhere.isDirectory());
}

TEST_F (BridgeFixture, AnswersBadRequestsWithExactCodesAndMessages)
{
    start();
    // Read once, so that the time offsets in the table below all start from the same moment.
    const auto now = juce::Time::currentTimeMillis();
    const auto outside = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("outside.json");
    // The target holds a well-formed request whose id matches the link's name, so only the fact
    // that it is a link can lead to the refusal.
    ASSERT_TRUE (outside.replaceWithText (trovik::json::toText (request ("linked"), trovik::json::Layout::multiLine)));

    // Each case writes its own file through a function, because some need a pipe or a link and not
    // text. answerId is the name under which the answer is expected; it stays empty where the
    // bridge has to make one up.
    struct Case
    {
        juce::String fileName;
        std::function<void()> write;
        juce::String answerId;
        juce::String code;
        juce::String message;
    };

    const auto valid = [this] (const juce::String& id)
    { return request (id); };
    // Each row breaks one rule and otherwise stays valid, so the code shows which check caught it.
    // The deep rows nest far enough to exhaust the stack of a parser that recurses without a
    // limit. The large file has 4194305 bytes, one more than 4 * 1024 * 1024. The version row
    // edits the text because 1.0 must be refused where 1 is accepted. The pipe has no writer, so a
    // plain blocking open for reading would hang; it must be refused by its file type.
    const std::vector<Case> cases = {
        {"empty.json", [&]
         { send ("empty.json", juce::String()); },
         "empty", "INVALID_REQUEST", "Request file is empty"},
        {"array.json", [&]
         { send ("array.json", juce::String ("[1, 2]")); },
         "array", "INVALID_REQUEST", "Request is not a JSON object"},
        {"broken.json", [&]
         { send ("broken.json", juce::String ("{\"format\": ")); },
         "broken", "INVALID_REQUEST", "Request is not a JSON object"},
        {"deep.json", [&]
         { send ("deep.json", juce::String::repeatedString ("[", 40000)); },
         "deep", "INVALID_REQUEST", "Request is not a JSON object"},
        {"quoted.json", [&]
         { send ("quoted.json", vexla::test::deepAfterSingleQuotedQuote()); },
         "quoted", "INVALID_REQUEST", "Request is not a JSON object"},
        {"signed.json", [&]
         { send ("signed.json", vexla::test::deepAfterSignedQuote()); },
         "signed", "INVALID_REQUEST", "Request is not a JSON object"},
        {"format.json", [&]
         { send ("format.json", with (valid ("format"), "format", "other")); },
         "format", "UNSUPPORTED_FORMAT", "Unsupported MCP request format"},
        {"version.json",
         [&]
         { send ("version.json", trovik::json::toText (valid ("version"), trovik::json::Layout::multiLine).replace ("\"version\": 1", "\"version\": 1.0")); },
         "version", "UNSUPPORTED_VERSION", "Unsupported MCP request version"},
        {"abc.json", [&]
         { send ("abc.json", valid ("abd")); },
         "abd", "INVALID_REQUEST", "Request filename must match requestId"},
        {".hidden.json", [&]
         { send (".hidden.json", with (valid ("x"), "requestId", 5)); },
         "", "INVALID_REQUEST", "Request ID is invalid"},
        {"instance.json", [&]
         { send ("instance.json", with (valid ("instance"), "instanceId", "other")); },
         "instance", "WRONG_INSTANCE", "Request targets a different plugin instance"},
        {"operation.json", [&]
         { send ("operation.json", with (valid ("operation"), "operation", "format_disk")); },
         "operation", "UNSUPPORTED_OPERATION", "Unsupported MCP operation"},
        {"times.json", [&]
         { send ("times.json", with (valid ("times"), "expiresAtMs", now - 2000)); },
         "times", "INVALID_REQUEST", "Request timestamps are invalid"},
        {"expired.json", [&]
         { send ("expired.json", with (with (valid ("expired"), "createdAtMs", now - 9000), "expiresAtMs", now - 1)); },
         "expired", "REQUEST_EXPIRED", "Request has expired"},
        {"future.json", [&]
         { send ("future.json", with (with (valid ("future"), "createdAtMs", now + 60000), "expiresAtMs", now + 120000)); },
         "future", "INVALID_REQUEST", "Request creation time is in the future"},
        {"revision.json", [&]
         { send ("revision.json", with (valid ("revision"), "expectedRevision", 0)); },
         "revision", "INVALID_REQUEST", "expectedRevision is invalid"},
        {"payload.json", [&]
         { send ("payload.json", with (request ("payload", "get_json"), "payload", juce::Array<juce::var>{1})); },
         "payload", "INVALID_REQUEST", "payload must be a JSON object"},
        {"change.json", [&]
         { send ("change.json", with (valid ("change"), "changeId", ".bad")); },
         "change", "INVALID_REQUEST", "changeId is invalid"},
        {"project.json", [&]
         { send ("project.json", request ("project", "validate_json")); },
         "project", "INVALID_REQUEST", "This operation requires a project object"},
        {"nopayload.json",
         [&]
         { auto r = valid ("nopayload"); r.getDynamicObject()->removeProperty ("payload"); send ("nopayload.json", r); },
         "nopayload", "INVALID_REQUEST", "This operation requires a payload object"},
        {"large.json", [&]
         { send ("large.json", juce::String::repeatedString (" ", 4194305)); },
         "large", "MESSAGE_TOO_LARGE", "Request exceeds the 4 MB limit"},
        {"fifo.json", [&]
         { ASSERT_EQ (::mkfifo (requests().getChildFile ("fifo.json").getFullPathName().toRawUTF8(), 0600), 0); },
         "fifo", "INVALID_REQUEST", "Request file is not a regular file"},
        {"linked.json", [&]
         { ASSERT_TRUE (outside.createSymbolicLink (requests().getChildFile ("linked.json"), true)); },
         "linked", "INVALID_REQUEST", "Request files cannot be symbolic links"},
    };

    // The whole batch is written before the first tick, so one bad file must not keep the bridge
    // from answering the others.
    for (auto& c : cases)
        c.write();

    // An empty folder means each request was consumed, including the pipe and the link, which
    // therefore must not be left behind after the refusal.
    ASSERT_TRUE (pumpUntil ([&]
                            { return requests().getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0; }));

    for (auto& c : cases)
    {
        auto answerId = c.answerId;
        // A made-up id cannot be known beforehand, so the answer is found by its error message,
        // which no other case uses.
        if (answerId.isEmpty())
            for (auto& f : responses().findChildFiles (juce::File::findFiles, false, "*.json"))
                if (readJson (f)["errorMessage"] == c.message)
                    answerId = f.getFileNameWithoutExtension();

        SCOPED_TRACE (c.fileName);
        ASSERT_TRUE (response (answerId).existsAsFile());
        auto r = readJson (response (answerId));
        EXPECT_EQ (r["errorCode"].toString(), c.code);
        EXPECT_EQ (r["errorMessage"].toString(), c.message);
        EXPECT_EQ (r["requestId"].toString(), answerId);
        EXPECT_EQ (r["instanceId"].toString(), bridge->getInstanceId());
        EXPECT_FALSE ((bool)r["ok"]);
        EXPECT_FALSE ((bool)r["contentChanged"]);
        EXPECT_TRUE (r["project"].isVoid());
        EXPECT_EQ (keysOf (r["payload"]).size(), 0);
        // An empty key list alone could also come from a null payload; this check insists on an
        // empty object.
        EXPECT_TRUE (r["payload"].isObject());
        EXPECT_EQ (modeOf (response (answerId)), 0600);
    }

    // The unsafe name was answered under a fresh lower-case dashed UUID; the link's target stays.
    auto fresh = cases[7].answerId;
    for (auto& f : responses().findChildFiles (juce::File::findFiles, false, "*.json"))
        if (readJson (f)["errorMessage"] == "Request ID is invalid")
            fresh = f.getFileNameWithoutExtension();
    EXPECT_EQ (juce::Uuid (fresh).toDashedString().toLowerCase(), fresh);
    EXPECT_TRUE (outside.existsAsFile());
    // None of these requests may get as far as the product callback.
    EXPECT_EQ (productCalls, 0);
    // One answer for each request and nothing more, so leftover temporary files would be noticed
    // as well.
    EXPECT_EQ (responses().getNumberOfChildFiles (juce::File::findFiles), (int)cases.size());
    EXPECT_EQ (keysOf (readJson (response ("empty"))).joinIntoString (","),
               "format,version,requestId,instanceId,operation,ok,revision,contentRevision,contentChanged,changeId,project,payload,errorCode,errorMessage");
    // A refused request still gets its operation echoed when the file could be read that far.
    EXPECT_EQ (readJson (response ("revision"))["operation"].toString(), "vexla_list_output_profiles");
}

TEST_F (BridgeFixture, AnsweredRequestsAreNeverRunTwice)
{
    start();
    send ("r1.json", request ("r1"));
    auto first = awaitResponse ("r1");
    EXPECT_TRUE ((bool)first["ok"]);
    EXPECT_EQ (productCalls, 1);

    // Resent while its response is still there: deleted without running.
    send ("r1.json", request ("r1"));
    // No new answer is written in this case, so the disappearance of the request is the only sign
    // that it was handled.
    ASSERT_TRUE (pumpUntil ([&]
                            { return !requests().getChildFile ("r1.json").exists(); }));
    EXPECT_EQ (productCalls, 1);

    // Resent after the tool removed the response: answered again from the cache.
    ASSERT_TRUE (response ("r1").deleteFile());
    // With the response file gone, only the bridge's memory of the answer can keep the operation
    // from running a second time.
    send ("r1.json", request ("r1"));
    auto again = awaitResponse ("r1");
    EXPECT_EQ (productCalls, 1);
    // Comparing the text covers each field and its order, so the repeated answer must be the
    // stored one and not a newly built one.
    EXPECT_EQ (trovik::json::toText (again, trovik::json::Layout::oneLine), trovik::json::toText (first, trovik::json::Layout::oneLine));

    // A request naming r1 from another file never touches r1's answer or cache entry.
    ASSERT_TRUE (response ("r1").deleteFile());
    send ("other.json", request ("r1"));
    // The abc.json case above was answered under the id inside the file. Here that id already
    // belongs to an answered request, so the refusal goes under the file's own name.
    auto mismatch = awaitResponse ("other");
    EXPECT_EQ (mismatch["errorMessage"].toString(), "Request filename must match requestId");
    EXPECT_FALSE (response ("r1").exists());
    // Asking for r1 once more proves that its stored answer was neither replaced by the refusal
    // nor dropped.
    send ("r1.json", request ("r1"));
    EXPECT_TRUE ((bool)awaitResponse ("r1")["ok"]);
    EXPECT_EQ (productCalls, 1);
}

TEST_F (BridgeFixture, ProductOperationsPassThroughTheCallback)
{
    start();

    // The first three fields are what the product callback will return; the rest is what the
    // bridge must make of it.
    struct Case
    {
        juce::Result result;
        juce::String code;
        juce::var payload;
        bool ok;
        juce::String expectedCode;
        juce::String expectedMessage;
    };
    const auto object = juce::JSON::parse (R"({"profileId": "gm"})");
    // An error code with a space in it is not passed on but replaced by PRODUCT_RESOURCE_FAILED,
    // while the message is kept. A success whose payload is not an object turns into an error.
    const std::vector<Case> cases = {
        {juce::Result::ok(), {}, object, true, "", ""},
        {juce::Result::fail ("Output profile does not exist"), "OUTPUT_PROFILE_NOT_FOUND", object, false, "OUTPUT_PROFILE_NOT_FOUND", "Output profile does not exist"},
        {juce::Result::fail ("Bad"), "HAS SPACE", {}, false, "PRODUCT_RESOURCE_FAILED", "Bad"},
        {juce::Result::ok(), {}, juce::var ("text"), false, "INVALID_PRODUCT_RESOURCE_RESPONSE", "Product resource response payload must be a JSON object"},
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        productResult = c.result;
        productErrorCode = c.code;
        productPayload = c.payload;
        // Each case needs an id of its own, since a repeated one would be answered from the cache
        // without reaching the callback.
        const auto id = "p" + juce::String ((int)i);

        send (id + ".json", request (id, "vexla_get_output_profile"));
        auto r = awaitResponse (id);
        SCOPED_TRACE (id);
        EXPECT_EQ ((bool)r["ok"], c.ok);
        EXPECT_EQ (r["operation"].toString(), "vexla_get_output_profile");
        EXPECT_EQ (r["errorCode"].toString(), c.expectedCode);
        EXPECT_EQ (r["errorMessage"].toString(), c.expectedMessage);
        // The payload is expected back even when the callback fails, as in the second case.
        EXPECT_EQ (r["payload"]["profileId"].toString(), c.payload.isObject() ? "gm" : "");
    }

    // An answer too large to ever write is answered once with a small error instead.
    productResult = juce::Result::ok();
    auto* big = new juce::DynamicObject();
    // 8388608 is 8 * 1024 * 1024, so the string alone fills the limit and the JSON around it goes
    // past it.
    big->setProperty ("big", juce::String::repeatedString ("x", 8388608));
    // The var takes shared ownership of the raw pointer, so there is no delete.
    productPayload = big;
    send ("big.json", request ("big"));
    auto tooLarge = awaitResponse ("big");
    EXPECT_EQ (tooLarge["errorCode"].toString(), "MESSAGE_TOO_LARGE");
    EXPECT_EQ (tooLarge["errorMessage"].toString(), "MCP JSON output exceeds the 8 MB limit");
    EXPECT_LT (response ("big").getSize(), 4096);
    // The request must be consumed as well, or the same oversized answer would be produced again
    // on each tick.
    EXPECT_FALSE (requests().getChildFile ("big.json").exists());
    // A failed request is reported to its sender only and does not count as an error of the
    // bridge.
    EXPECT_EQ (bridge->getLastError(), "");

    auto config = makeConfig();
    config.productResource = nullptr;
    // The new bridge is built before the assignment destroys the old one, so two instances exist
    // for a moment.
    bridge = std::make_unique<McpPluginBridge> (std::move (config));
    send ("none.json", request ("none"));
    auto r = awaitResponse ("none");
    EXPECT_EQ (r["errorCode"].toString(), "UNSUPPORTED_OPERATION");
    EXPECT_EQ (r["errorMessage"].toString(), "Product resource operations are not supported by this plugin");
}

TEST_F (BridgeFixture, ResponseCacheIsBoundedInBytes)
{
    start();
    auto* big = new juce::DynamicObject();
    // At 7 MiB an answer stays under the 8 MB output limit and can be written. Two of them, 14
    // MiB, fit in the cache, but a third brings the total to 21 MiB.
    big->setProperty ("big", juce::String::repeatedString ("x", 7 * 1024 * 1024));
    productPayload = big;

    for (auto id : {"c1", "c2", "c3"})
    {
        send (juce::String (id) + ".json", request (id));
        awaitResponse (id);
        // The file is removed so that a later resend depends on the cache and is not just dropped
        // as already answered.
        ASSERT_TRUE (response (id).deleteFile());
    }
    EXPECT_EQ (productCalls, 3);

    // The newest entry must still be there, which shows that going over the limit does not empty
    // the whole cache.
    send ("c3.json", request ("c3"));
    awaitResponse ("c3");
    EXPECT_EQ (productCalls, 3);

    // Three answers of 7 MB exceed 16 MiB: the oldest is no longer cached and runs again.
    send ("c1.json", request ("c1"));
    awaitResponse ("c1");
    EXPECT_EQ (productCalls, 4);
}

TEST_F (BridgeFixture, NeverReadsThroughALinkedRequestsFolder)
{
    start();
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    // A complete request waits in the linked folder, so a bridge that followed the link would find
    // work to do.
    ASSERT_TRUE (elsewhere.getChildFile ("user.json").replaceWithText (trovik::json::toText (request ("user"), trovik::json::Layout::oneLine)));
    ASSERT_TRUE (requests().deleteRecursively());
    ASSERT_TRUE (elsewhere.createSymbolicLink (requests(), true));

    // One direct tick is enough and needs no waiting. Afterwards the file must be untouched, with
    // no answer and no product call.
    bridge->timerCallback();
    EXPECT_TRUE (elsewhere.getChildFile ("user.json").existsAsFile());
    EXPECT_FALSE (response ("user").exists());
    EXPECT_EQ (productCalls, 0);
}

TEST_F (BridgeFixture, TakesAtMost32RequestsPerTickInByteOrder)
{
    start();
    juce::StringArray ids;
    // Padding gives a00 to a31, so that byte order and number order agree; without it a10 would
    // come before a2.
    for (int i = 0; i < 32; ++i)
        ids.add ("a" + juce::String (i).paddedLeft ('0', 2));
    // An upper-case B sorts before a lower-case a in byte order, though not when case is ignored.
    // It is written last, so neither creation order nor a case-blind sort would put it in the
    // first batch.
    ids.add ("B-first");
    for (auto& id : ids)
        send (id + ".json", request (id));

    // Of the 33 requests, the first tick takes B-first and a00 to a30, which makes 32, and leaves
    // a31 for the next one.
    bridge->timerCallback();
    EXPECT_TRUE (response ("B-first").existsAsFile());
    EXPECT_TRUE (response ("a30").existsAsFile());
    EXPECT_FALSE (response ("a31").exists());
    EXPECT_TRUE (requests().getChildFile ("a31.json").existsAsFile());

    bridge->timerCallback();
    EXPECT_TRUE (response ("a31").existsAsFile());
    EXPECT_EQ (productCalls, 33);
}

TEST_F (BridgeFixture, GetJsonAnswersTheCanonicalProject)
{
    start();
    send ("g.json", request ("g", "get_json"));
    auto r = awaitResponse ("g");
    EXPECT_TRUE ((bool)r["ok"]);
    EXPECT_EQ ((int)r["revision"], 1);
    // The keys come out sorted, and activeSectionIndex is included although it does not count
    // towards the content hash.
    EXPECT_EQ (keysOf (r["project"]).joinIntoString (","), "activeSectionIndex,sectionPlaybackMode,sections");
    EXPECT_EQ (r["contentRevision"].toString(), readJson (presence())["contentRevision"].toString());
}

TEST_F (BridgeFixture, WritesJsonUpToTheLimitAndRefusesLinks)
{
    start();
    const auto target = instanceFolder().getChildFile ("limit.json");
    const juce::int64 limit = 4194304;
    // The two quotes around a JSON string count as well: limit - 2 characters give exactly 4194304
    // bytes, and limit - 1 gives one too many.
    EXPECT_TRUE (bridge->writeJsonAtomically (target, juce::String::repeatedString ("x", (int)limit - 2), limit).wasOk());
    EXPECT_EQ (target.getSize(), limit);
    EXPECT_EQ (modeOf (target), 0600);

    auto tooLong = bridge->writeJsonAtomically (target, juce::String::repeatedString ("x", (int)limit - 1), limit);
    EXPECT_EQ (tooLong.getErrorMessage(), "MCP JSON output exceeds the 4 MB limit");
    // A refused write must leave the earlier file as it was.
    EXPECT_EQ (target.getSize(), limit);

    const auto outside = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("keep.txt");
    ASSERT_TRUE (outside.replaceWithText ("keep"));
    const auto link = instanceFolder().getChildFile ("link.json");
    ASSERT_TRUE (outside.createSymbolicLink (link, true));
    // The value is tiny, so the size limit cannot be the reason for the refusal.
    EXPECT_EQ (bridge->writeJsonAtomically (link, juce::var (1), limit).getErrorMessage(),
               "MCP output path cannot be a symbolic link: " + link.getFullPathName());
    EXPECT_EQ (outside.loadFileAsString(), "keep");
}

TEST_F (BridgeFixture, DestructionDeletesOnlyItsOwnFolder)
{
    start();
    const auto instances = instanceFolder().getParentDirectory();
    const auto neighbour = instances.getChildFile ("00000000-0000-0000-0000-000000000000");
    // The neighbour stands for another running instance under the same parent folder.
    ASSERT_TRUE (neighbour.getChildFile ("presence.json").create().wasOk());
    const auto outside = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("outside.txt");
    ASSERT_TRUE (outside.replaceWithText ("keep"));
    // Clearing the folder recursively has to remove this link without reaching through it to the
    // file outside.
    ASSERT_TRUE (outside.createSymbolicLink (requests().getChildFile ("link.txt"), true));
    send ("pending.json", request ("pending"));

    // The path is saved first, because the bridge that owns it is gone after the reset.
    const auto folder = instanceFolder();
    bridge.reset();

    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (neighbour.getChildFile ("presence.json").existsAsFile());
    EXPECT_EQ (outside.loadFileAsString(), "keep");
    // The parent is shared between instances, so it has to outlive each of them.
    EXPECT_TRUE (instances.isDirectory());
}
