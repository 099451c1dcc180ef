/*
 * Checks how the bridge changes a project on request: set, validate, undo and the transaction
 * steps, with the errors for refused requests. Most tests send one request per tick through ask()
 * and compare the answer with the fixture's project, which stands for the product's live state.
 * Each change names the revision it expects and a changeId, so the order of requests within a test
 * matters: an accepted content change moves the revision that the next request has to name.
 */
#include "bridge/BridgeFixture.h"

using namespace vexla::test;

namespace
{
// Checks a refusal completely: exact code and message, no content change and no project in the
// answer. The full answer is printed if the request unexpectedly succeeded.
void expectRefused (const juce::var& response, const juce::String& code, const juce::String& message)
{
    EXPECT_FALSE ((bool)response["ok"]) << oneLine (response);
    EXPECT_EQ (response["errorCode"].toString(), code);
    EXPECT_EQ (response["errorMessage"].toString(), message);
    EXPECT_FALSE ((bool)response["contentChanged"]);
    EXPECT_TRUE (response["project"].isVoid());
}

// The flag is checked separately from success, because reads, validation and changes without
// effect are accepted too.
void expectOk (const juce::var& response, bool contentChanged)
{
    EXPECT_TRUE ((bool)response["ok"]) << oneLine (response);
    EXPECT_EQ ((bool)response["contentChanged"], contentChanged) << oneLine (response);
    EXPECT_EQ (response["errorCode"].toString(), "");
}
} // namespace

// Follows revisions from 1 to 2 by a set and to 3 by an undo. The revision only grows, while
// contentRevision follows the content and so returns to its first value.
TEST_F (BridgeFixture, SetJsonThenUndoBackToTheOriginalContent)
{
    start();
    const auto original = ask ("get_json");
    expectOk (original, false);
    EXPECT_EQ ((int)original["revision"], 1);
    const auto originalText = oneLine (original["project"]);
    const auto originalContent = original["contentRevision"].toString();

    const auto set = ask ("set_json", {{"expectedRevision", 1}, {"changeId", "c1"}, {"project", projectWith ({"Verse", "Chorus"}, 0)}});
    expectOk (set, true);
    EXPECT_EQ ((int)set["revision"], 2);
    EXPECT_EQ (set["changeId"].toString(), "c1");
    // The answer has to carry the project as the product now holds it.
    EXPECT_EQ (oneLine (set["project"]), projectText());
    EXPECT_EQ (project["sections"].size(), 2);
    EXPECT_NE (set["contentRevision"].toString(), originalContent);
    EXPECT_EQ (appliedChangeIds.joinIntoString (","), "c1");
    // The presence file must already show the new state when the answer is there, since clients
    // read both.
    EXPECT_EQ ((int)readJson (presence())["revision"], 2);
    EXPECT_EQ (readJson (presence())["contentRevision"].toString(), set["contentRevision"].toString());

    const auto other = projectWith ({"Intro"}, 0);
    // The expected revision is the current one, so only the used changeId can be the cause of the
    // refusal.
    expectRefused (ask ("set_json", {{"expectedRevision", 2}, {"changeId", "c1"}, {"project", other}}), "DUPLICATE_CHANGE", "changeId has already been used");
    // Here the id is new and the revision old, which isolates the other cause.
    const auto stale = ask ("set_json", {{"expectedRevision", 1}, {"changeId", "c2"}, {"project", other}});
    expectRefused (stale, "REVISION_CONFLICT", "Project revision has changed");
    EXPECT_EQ (stale["changeId"].toString(), "c2");
    EXPECT_EQ (project["sections"].size(), 2);

    const auto undo = ask ("undo", {{"expectedRevision", 2}, {"changeId", "u1"}});
    expectOk (undo, true);
    EXPECT_EQ (undo["contentRevision"].toString(), originalContent);
    EXPECT_EQ ((int)undo["revision"], 3);
    EXPECT_EQ (oneLine (undo["project"]), originalText);
    EXPECT_EQ (projectText(), originalText);
    EXPECT_EQ (appliedChangeIds.joinIntoString (","), "c1,u1");

    // Undoing adds no entry of its own, so a second undo does not bring the change back.
    expectRefused (ask ("undo", {{"expectedRevision", 3}, {"changeId", "u2"}}), "NO_UNDO", "No MCP change is available to undo");

    // A changeId that was refused can be sent again.
    expectOk (ask ("set_json", {{"expectedRevision", 3}, {"changeId", "c2"}, {"project", other}}), true);
}

// Validation is open to read-only instances and leaves revision and project alone. It answers with
// sorted keys and whole numbers without a fraction: 3.0 comes back as 3, while 0.5 stays.
TEST_F (BridgeFixture, ValidateJsonAnswersTheCanonicalFormAndChangesNothing)
{
    description.writable = false;
    start();

    auto unordered = juce::JSON::parse (R"({"sections": [{"speed": 3.0, "name": "A", "swing": 0.5}], "activeSectionIndex": 0})");
    auto invalid = with (makeProject(), "invalid", "broken");
    // The padding is 4190300 bytes, 4004 below 4 MiB (4194304), and the rest of the project is far
    // smaller than that gap, so the refusal sets in before a full 4 MiB.
    auto huge = with (makeProject(), "notes", juce::String::repeatedString ("x", 4190300));

    struct Case
    {
        juce::var project;
        juce::String code, message, canonical;
    };
    const Case cases[] = {
        {unordered, "", "", R"({"activeSectionIndex": 0, "sections": [{"name": "A", "speed": 3, "swing": 0.5}]})"},
        {invalid, "VALIDATION_FAILED", "Project is broken", ""},
        {huge, "MESSAGE_TOO_LARGE", "Project exceeds the 4 MB limit", ""},
    };

    const auto before = projectText();
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        const auto r = ask ("validate_json", {{"project", c.project}});
        if (c.code.isEmpty())
        {
            expectOk (r, false);
            EXPECT_EQ (oneLine (r["project"]), c.canonical);
        }
        else
        {
            expectRefused (r, c.code, c.message);
        }
        EXPECT_EQ ((int)r["revision"], 1);
    }
    // Validation must not try the candidate out on the product.
    EXPECT_EQ (applyCalls, 0);
    EXPECT_EQ (projectText(), before);
}

// Tells an index the client merely read earlier from one it chose. A value the bridge has
// published before yields to the live one; a value it has not published is applied.
TEST_F (BridgeFixture, NavigationEchoedFromAnEarlierReadKeepsTheUsersNavigation)
{
    project = projectWith ({"A", "B", "C"}, 0);
    start();

    // The same project with its keys in another order and 2.0 for 2 changes nothing, but uses up
    // the changeId.
    const auto reordered = juce::JSON::parse (R"({"sectionPlaybackMode": "loopSection", "activeSectionIndex": 0,
        "sections": [{"speed": 2.0, "name": "A"}, {"name": "B", "speed": 2}, {"name": "C", "speed": 2}]})");
    const auto same = ask ("set_json", {{"expectedRevision", 1}, {"changeId", "n1"}, {"project", reordered}});
    expectOk (same, false);
    EXPECT_EQ (same["changeId"].toString(), "n1");
    EXPECT_EQ (applyCalls, 0);
    expectRefused (ask ("set_json", {{"expectedRevision", 1}, {"changeId", "n1"}, {"project", reordered}}), "DUPLICATE_CHANGE",
                   "changeId has already been used");

    // The user moves to section 1; an assistant echoing the 0 it read earlier leaves it there.
    setActiveSection (1);
    // Revision 1 is still accepted after the user's move: navigation alone does not advance the
    // revision.
    expectOk (ask ("set_json", {{"expectedRevision", 1}, {"changeId", "n2"}, {"project", projectWith ({"A", "B", "C"}, 0)}}), false);
    EXPECT_EQ ((int)project["activeSectionIndex"], 1);
    EXPECT_EQ (applyCalls, 0);

    // A value the bridge never published is the assistant's own choice: applied, no undo entry.
    const auto jump = ask ("set_json", {{"expectedRevision", 1}, {"changeId", "n3"}, {"project", projectWith ({"A", "B", "C"}, 2)}});
    expectOk (jump, true);
    EXPECT_EQ ((int)project["activeSectionIndex"], 2);
    // The jump reports a change but makes no new revision, which is why the undo below finds
    // nothing.
    EXPECT_EQ ((int)jump["revision"], 1);
    expectRefused (ask ("undo", {{"expectedRevision", 1}, {"changeId", "n4"}}), "NO_UNDO", "No MCP change is available to undo");

    // Echoed together with a content change, the echoed value also yields to the live one.
    const auto both = ask ("set_json", {{"expectedRevision", 1}, {"changeId", "n5"}, {"project", projectWith ({"A", "B", "D"}, 0)}});
    expectOk (both, true);
    // The client sent 0, read long ago; the live index 2 stays while the third section becomes D.
    EXPECT_EQ ((int)project["activeSectionIndex"], 2);
    EXPECT_EQ (project["sections"][2]["name"].toString(), "D");
}

// Holds the undo history to ten entries and checks that an edit outside the bridge is not
// overwritten by an undo.
TEST_F (BridgeFixture, UndoKeepsTheLastTenChangesAndRefusesAfterAnOutsideEdit)
{
    start();

    // Eleven changes in one tick: each request expects the revision the one before it made.
    for (int i = 1; i <= 11; ++i)
    {
        // Zero padding makes name order equal to number order. The expected revisions only work
        // out if s10 is handled after s09.
        const auto id = "s" + juce::String (i).paddedLeft ('0', 2);
        send (id + ".json", with (with (with (request (id, "set_json"), "expectedRevision", i), "changeId", id), "project", projectWith ({"P" + juce::String (i)}, 0)));
    }
    bridge->timerCallback();
    for (int i = 1; i <= 11; ++i)
        expectOk (readJson (response ("s" + juce::String (i).paddedLeft ('0', 2))), true);
    // Revision 1 plus eleven changes.
    EXPECT_EQ (revision(), 12);

    for (int i = 1; i <= 11; ++i)
    {
        const auto id = "u" + juce::String (i).paddedLeft ('0', 2);
        // The first undo expects 12, the tenth 21. The eleventh expects 22, which is then the
        // current revision, so its refusal comes from the empty history and not from a conflict.
        send (id + ".json", with (with (request (id, "undo"), "expectedRevision", 11 + i), "changeId", id));
    }
    bridge->timerCallback();
    for (int i = 1; i <= 10; ++i)
        expectOk (readJson (response ("u" + juce::String (i).paddedLeft ('0', 2))), true);
    expectRefused (readJson (response ("u11")), "NO_UNDO", "No MCP change is available to undo");
    // The eleventh change pushed out the entry for the starting project, so P1 is the oldest state
    // that can return.
    EXPECT_EQ (project["sections"][0]["name"].toString(), "P1");

    // An edit in the editor after the assistant's change blocks its undo.
    expectOk (ask ("set_json", {{"expectedRevision", revision()}, {"changeId", "e1"}, {"project", projectWith ({"Mine"}, 0)}}), true);
    // The playback mode is not a navigation key, so this direct edit counts as content.
    project.getDynamicObject()->setProperty ("sectionPlaybackMode", "advanceSections");
    // The edit takes a revision of its own. Adding one to the revision last read passes the
    // revision check and lets the request reach the undo conflict.
    expectRefused (ask ("undo", {{"expectedRevision", revision() + 1}, {"changeId", "e2"}}), "UNDO_CONFLICT", "Project changed after the MCP update");
    EXPECT_EQ (project["sectionPlaybackMode"].toString(), "advanceSections");
}

// Limits the history by size as well as by count. Six changes stay below the ten-entry limit, so
// only the size can remove an entry.
TEST_F (BridgeFixture, UndoKeepsAtMostSixteenMiBOfEarlierProjects)
{
    // A project named by its one section whose canonical text is exactly the given size.
    const auto padded = [] (const juce::String& name, int bytes)
    {
        auto p = projectWith ({name}, 0);
        const auto textBytes = [&p]
        {
            juce::var canonical;
            McpPluginBridge::canonicaliseJson (p, canonical);
            return (int)trovik::json::toText (canonical, trovik::json::Layout::multiLine, 15).getNumBytesAsUTF8();
        };
        // The empty field goes in first so that its key and quotes are part of the measured size;
        // each x then adds exactly one byte.
        p.getDynamicObject()->setProperty ("pad", "");
        p.getDynamicObject()->setProperty ("pad", juce::String::repeatedString ("x", bytes - textBytes()));
        EXPECT_EQ (textBytes(), bytes);
        return p;
    };

    // Six changes from a small project: the last five earlier projects hold exactly 16 MiB
    // together and stay; the small first one would take them above and goes.
    constexpr int share = 16777216 / 5;
    start();
    for (int i = 1; i <= 6; ++i)
    {
        const auto name = "P" + juce::String (i);
        // A share is 3355443 bytes. P1 has one more, so P1 to P5 add up to 4 x 3355443 + 3355444 =
        // 16777216. P6 can be small because it is the live project and not a stored one.
        const auto next = i == 6 ? projectWith ({name}, 0) : padded (name, i == 1 ? share + 1 : share);
        expectOk (ask ("set_json", {{"expectedRevision", revision()}, {"changeId", "s" + juce::String (i)}, {"project", next}}), true);
    }

    int undone = 0;
    // Undoes until the first refusal; the count in the changeId keeps every id new.
    while ((bool)ask ("undo", {{"expectedRevision", revision()}, {"changeId", "u" + juce::String (undone)}})["ok"])
        ++undone;
    EXPECT_EQ (undone, 5);
    // The five undos bring back P5, P4, P3, P2 and P1. The small project from before the first
    // change is gone.
    EXPECT_EQ (project["sections"][0]["name"].toString(), "P1");
}

// A reason that starts with an upper-case INSTANCE_ word supplies the error code, up to a colon if
// there is one. Other reasons get the general code INSTANCE_READ_ONLY. The message repeats the
// whole reason in both cases.
TEST_F (BridgeFixture, ReadOnlyInstancesRefuseChangesWithTheirReasonAsCode)
{
    start();
    struct Case
    {
        const char* reason;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"INSTANCE_LOCKED: host is rendering", "INSTANCE_LOCKED", "INSTANCE_LOCKED: host is rendering"},
        {"INSTANCE_OFFLINE", "INSTANCE_OFFLINE", "INSTANCE_OFFLINE"},
        {"Locked by the host", "INSTANCE_READ_ONLY", "Locked by the host"},
        {"INSTANCE_lower case", "INSTANCE_READ_ONLY", "INSTANCE_lower case"},
        {"", "INSTANCE_READ_ONLY", "INSTANCE_READ_ONLY"},
    };

    // Set after start(): the bridge has to ask for the description again instead of keeping the
    // first one.
    description.writable = false;
    int n = 0;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.reason);
        description.readOnlyReason = c.reason;
        const auto id = juce::String (++n);
        expectRefused (ask ("set_json", {{"expectedRevision", 1}, {"changeId", "c" + id}, {"project", projectWith ({"X"}, 0)}}), c.code, c.message);
        expectRefused (ask ("undo", {{"expectedRevision", 1}, {"changeId", "u" + id}}), c.code, c.message);
        // Preparing a transaction is refused as well, not just the commit that would change the
        // project.
        expectRefused (ask ("prepare_set", {{"expectedRevision", 1}, {"changeId", "p" + id}, {"transactionId", "t" + id}, {"project", projectWith ({"X"}, 0)}}),
                       c.code, c.message);
    }
    EXPECT_EQ (applyCalls, 0);
}

// Runs each way an apply can fail and checks the error, the restored project and that the changeId
// stays usable. The bridge restores through the same apply callback, so the fault also decides
// whether restoring works.
TEST_F (BridgeFixture, FailedAppliesLeaveThePreviousProjectInPlace)
{
    start();
    // Has two sections where the starting project has one. The faults test for two sections to
    // spoil the candidate and let the restore through.
    const auto candidate = projectWith ({"New", "Song"}, 0);

    // How the product's apply misbehaves: it may change the project before failing, change it
    // into something else, or fail to take back the change.
    struct Case
    {
        const char* name;
        std::function<juce::Result (const juce::var&)> apply;
        juce::String code, message;
        bool restored;
    };
    const std::vector<Case> cases = {
        {"refuses", [] (const juce::var&)
         { return juce::Result::fail ("Host refused"); },
         "APPLY_FAILED", "Host refused", true},
        {"half applies", [this] (const juce::var& p)
         {
             if (p["sections"].size() == 2)
             {
                 // The project is changed before the failure is reported, so the bridge cannot
                 // take a failed apply as one without effect.
                 project = with (p.clone(), "sectionPlaybackMode", "advanceSections");
                 return juce::Result::fail ("Ran out of memory");
             }
             return applyToProject (project, p);
         },
         "APPLY_FAILED", "Ran out of memory", true},
        {"applies something else", [this] (const juce::var& p)
         {
             auto changed = p.clone();
             // The apply reports success here, so only comparing the exported project with the
             // candidate can reveal the lost section.
             if (p["sections"].size() == 2)
                 changed.getProperty ("sections", {}).getArray()->remove (1);
             return applyToProject (project, changed);
         },
         "APPLY_MISMATCH", "Applied project differs from the validated candidate", true},
        {"cannot be exported", [this] (const juce::var& p)
         {
             if (p["sections"].size() == 2)
             {
                 // A string is not a JSON object, so the export after this apply fails although
                 // the apply reported success.
                 project = "gone";
                 return juce::Result::ok();
             }
             return applyToProject (project, p);
         },
         "EXPORT_FAILED", "exportJson must return a JSON object", true},
        {"cannot restore", [this] (const juce::var& p)
         {
             // There is no test for the section count, so the restore fails in the same way as the
             // change.
             project = with (p.clone(), "sectionPlaybackMode", "broken");
             return juce::Result::fail ("Disk full");
         },
         "ROLLBACK_FAILED", "Apply failed and the previous project could not be restored: Disk full", false},
        {"cannot be exported after any apply", [this] (const juce::var&)
         {
             project = "gone";
             return juce::Result::ok();
         },
         "ROLLBACK_FAILED", "Project applied, but its state could not be verified or restored", false},
        {"always applies something else", [this] (const juce::var& p)
         { return applyToProject (project, with (p.clone(), "extra", 1)); },
         "ROLLBACK_FAILED", "Applied project differed from the candidate and rollback failed", false},
    };

    int n = 0;
    juce::StringArray changeIds;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        project = makeProject();
        // Lets the bridge take in the project that was just replaced, so that the revision and
        // contentRevision read next belong to it.
        bridge->writePresenceNow();
        const auto before = projectText();
        const auto beforeContent = contentRevision();
        const auto changeId = "a" + juce::String (++n);
        changeIds.add (changeId);

        applyOverride = c.apply;
        const auto r = ask ("set_json", {{"expectedRevision", revision()}, {"changeId", changeId}, {"project", candidate}});
        expectRefused (r, c.code, c.message);
        EXPECT_EQ (r["changeId"].toString(), changeId);
        if (c.restored)
        {
            EXPECT_EQ (projectText(), before);
            EXPECT_EQ (r["contentRevision"].toString(), beforeContent);
        }

        // The refused changeId is free: without the fault the same change goes through.
        applyOverride = nullptr;
        // Needed because the cases without a restore leave a damaged project behind.
        project = makeProject();
        bridge->writePresenceNow();
        expectOk (ask ("set_json", {{"expectedRevision", revision()}, {"changeId", changeId}, {"project", candidate}}), true);
    }
    // One entry for each case: the callback runs for the final success and not for the failed
    // attempts.
    EXPECT_EQ (appliedChangeIds, changeIds);
}

// When the live project breaks the product's own rules, the bridge refuses to replace it even with
// a valid candidate. Reading, validating and asking for the transaction status still work.
TEST_F (BridgeFixture, ACurrentProjectOutsideTheRulesIsNeverReplaced)
{
    project = with (makeProject(), "invalid", "too long");
    start();
    // The bridge's prefix is followed by the validator's own text for the live project.
    const auto message = juce::String ("The current project cannot be changed through the assistant: Project is too long");

    expectRefused (ask ("set_json", {{"expectedRevision", 1}, {"changeId", "c1"}, {"project", makeProject()}}), "VALIDATION_FAILED", message);
    expectRefused (ask ("prepare_set", {{"expectedRevision", 1}, {"changeId", "c2"}, {"transactionId", "t1"}, {"project", makeProject()}}),
                   "VALIDATION_FAILED", message);
    EXPECT_EQ (applyCalls, 0);
    EXPECT_EQ (project["invalid"].toString(), "too long");
    expectOk (ask ("get_json"), false);
    expectOk (ask ("validate_json", {{"project", makeProject()}}), false);
    expectOk (ask ("get_transaction_status"), false);
}

// Undo and rollback keep the user's navigation when it fits the restored project. Here index 2
// does not fit one section and the fixture's apply refuses it, so the index stored with the
// restored project, 0, is used.
TEST_F (BridgeFixture, UndoAndRollbackFallBackToTheTargetsOwnNavigation)
{
    start();
    const auto original = projectText();

    // The assistant grows the song to three sections and the user moves to the third: the live
    // section index does not fit the one-section song that undo brings back.
    expectOk (ask ("set_json", {{"expectedRevision", 1}, {"changeId", "c1"}, {"project", projectWith ({"A", "B", "C"}, 0)}}), true);
    setActiveSection (2);
    const auto undo = ask ("undo", {{"expectedRevision", 2}, {"changeId", "u1"}});
    // Moving to another section after the change is no outside edit, so there is no undo conflict.
    expectOk (undo, true);
    EXPECT_EQ (projectText(), original);
    EXPECT_EQ ((int)project["activeSectionIndex"], 0);

    // The same for a committed transaction that is rolled back.
    expectOk (ask ("prepare_set", {{"expectedRevision", revision()}, {"changeId", "c2"}, {"transactionId", "t1"}, {"project", projectWith ({"A", "B", "C"}, 0)}}), false);
    // Preparing reported no content change; the commit is what changes the project, and it needs
    // only the transaction's id.
    expectOk (ask ("commit", {{"transactionId", "t1"}}), true);
    setActiveSection (2);
    expectOk (ask ("rollback", {{"transactionId", "t1"}}), true);
    EXPECT_EQ (projectText(), original);
}

// A resolver may rewrite a candidate before it is applied or refuse it with its own message, which
// is reported as a failed validation.
TEST_F (BridgeFixture, AResolverRewritesOrRefusesCandidates)
{
    // Builds the bridge by hand instead of calling start(), because the resolver has to be in the
    // configuration when the bridge is created.
    auto config = makeConfig();
    config.resolveJson = [] (const juce::var& candidate, juce::var& resolved)
    {
        if (candidate.hasProperty ("unresolvable"))
            return juce::Result::fail ("Cannot resolve the sections");
        // The clone keeps the candidate unchanged, since with() writes into the object it is
        // given.
        resolved = with (candidate.clone(), "resolved", true);
        return juce::Result::ok();
    };
    bridge = std::make_unique<McpPluginBridge> (std::move (config));

    const auto set = ask ("set_json", {{"expectedRevision", 1}, {"changeId", "c1"}, {"project", projectWith ({"A"}, 0)}});
    expectOk (set, true);
    EXPECT_TRUE ((bool)project["resolved"]);
    // The answer shows the rewritten project, so the client learns what was really applied.
    EXPECT_TRUE ((bool)set["project"]["resolved"]);

    expectRefused (ask ("set_json", {{"expectedRevision", 2}, {"changeId", "c2"}, {"project", with (makeProject(), "unresolvable", true)}}),
                   "VALIDATION_FAILED", "Cannot resolve the sections");

    // validate_json checks the candidate as given.
    const auto validated = ask ("validate_json", {{"project", projectWith ({"B"}, 0)}});
    expectOk (validated, false);
    EXPECT_FALSE (validated["project"].hasProperty ("resolved"));
}
