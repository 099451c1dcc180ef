#include "engine/EngineTestSupport.h"
#include "engine/PatternEngine.h"
#include "processor/OutputProfileOperations.h"
#include "processor/VexlaAudioProcessor.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProfileValidation.h"
#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

using namespace DeviceProfiles;
using Response = trovik::McpPluginBridge::ProductResourceResponse;
using vexla::test::keysOf;
using vexla::test::oneLine;

namespace
{
// Uses lstat, so a symbolic link would show its own mode and not that of its target. The mask
// keeps the permission bits together with setuid, setgid and sticky, so a comparison with 0600
// also proves that those three are clear.
int modeOf (const juce::File& file)
{
    struct stat info
    {
    };
    EXPECT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0);
    return (int)(info.st_mode & 07777);
}

// Hashes the bytes on disk rather than the parsed profile, so a different layout or key order
// gives a different revision even when the content is equal.
juce::String sha256Of (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return juce::SHA256 (bytes.getData(), bytes.getSize()).toHexString();
}

// A parse error is recorded as a failure with the text in question, but the function still
// returns, so the caller goes on with whatever value the parser left.
juce::var json (const juce::String& text)
{
    juce::var value;
    EXPECT_TRUE (juce::JSON::parse (text, value).wasOk()) << text;
    return value;
}

/** A valid profile body with every row; description and the kick's channel vary. */
juce::String profileBody (const juce::String& description, int kickChannel)
{
    return R"({"name": "My Kit", "vendor": "Me", "description": ")" + description + R"(", "instruments": {)" + R"("BD": {"notes": [36, 35], "labels": ["Kick", "Kick 2"], "default_index": 0, "channel": )" + juce::String (kickChannel) + "}, " + R"("SN": {"notes": [38], "labels": ["Snare"], "default_index": 0, "channel": 3}, )" + R"("D1": {"notes": [45], "labels": ["Tom"], "default_index": 0, "channel": 1}, )" + R"("D2": {"notes": [39], "labels": ["Clap"], "default_index": 0, "channel": 1}, )" + R"("CH": {"notes": [42], "labels": ["Hat"], "default_index": 0, "channel": 1}, )" + R"("OH": {"notes": [46], "labels": ["Open Hat"], "default_index": 0, "channel": 1}}})";
}

// The two bodies differ in the description and in the BD channel, 2 against 4. The description
// shows whether an engine has read a change, the channel whether it would play it.
const juce::String kitBody = profileBody ("Test kit", 2);
const juce::String otherBody = profileBody ("Changed", 4);

/** Writes a user profile file as another instance would. */
void writeProfileFile (const juce::String& fileName, const juce::String& id, const juce::String& body)
{
    auto value = json (body);
    value.getDynamicObject()->setProperty ("id", id);
    ASSERT_TRUE (trovik::files::createPrivateFolder (userProfilesFolder()).wasOk());
    ASSERT_TRUE (trovik::files::writeTextAtomically (userProfilesFolder().getChildFile (fileName), trovik::json::toText (value, trovik::json::Layout::multiLine, 15)).wasOk());
}

/** The processor's side of the operations: two real engines on the real profile folder, and an
    activation that follows the processor's own (both engines, the edit engine put back when the
    audio engine refuses) but can be told to refuse ids. */
struct FakeProcessor
{
    PatternEngine editEngine, audioEngine;
    std::atomic<std::uint64_t> externalChangeCounter{0};
    juce::uint32 lastExternalChangeMs = 0;

    struct Activation
    {
        juce::String id;
        bool saveCurrentMasks, restoreSavedMasks;
    };
    // Holds refused attempts as well as successful ones, since activate logs before it decides.
    std::vector<Activation> activations;
    std::set<juce::String> refusedIds;
    std::vector<juce::AudioProcessor::ChangeDetails> hostNotifications;

    // The two callbacks capture this and look up refusedIds when called, so a test can add
    // refusals after the fixture is built. A test can also replace the activation callback as a
    // whole.
    OutputProfileOperationTarget target{editEngine, audioEngine, externalChangeCounter, lastExternalChangeMs,
                                        [this] (const juce::String& id, bool save, bool restore)
                                        { return activate (id, save, restore); },
                                        [this] (const juce::AudioProcessor::ChangeDetails& details)
                                        { hostNotifications.push_back (details); }};

    // Returns true only when both engines have taken the profile. A refused id returns before
    // either engine is touched, so the kit that was active stays so.
    bool activate (const juce::String& id, bool save, bool restore)
    {
        activations.push_back ({id, save, restore});
        if (refusedIds.count (id) > 0)
            return false;
        // Read before the switch, because it is the only record of what the edit engine must go
        // back to.
        const auto previous = selectedId (editEngine);
        // Both engines reload before either selects, so that a profile file newer than their
        // catalogs can be found by its id.
        editEngine.reloadProfilesIfChanged (nullptr, true);
        audioEngine.reloadProfilesIfChanged (nullptr, true);
        if (!editEngine.selectProfile (id, save, restore))
            return false;
        if (audioEngine.selectProfile (id, save, restore))
            return true;
        // Passing save as the restore flag brings back the masks that the first switch saved; when
        // it saved none, there is nothing to restore.
        editEngine.selectProfile (previous, false, save);
        return false;
    }

    static juce::String selectedId (PatternEngine& engine)
    {
        // The catalog is read under the engine's lock and the id is returned as a copy. A SpinLock
        // is not re-entrant, so a caller must not already hold it.
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        return engine.catalog.selectedId;
    }

    juce::Result run (const juce::String& operation, const juce::String& payload, Response& response)
    {
        return handleOutputProfileOperation (target, operation, json (payload), response);
    }
};

class OutputProfileOperations : public ::testing::Test
{
protected:
    FakeProcessor processor;
    Response response;

    juce::Result run (const juce::String& operation, const juce::String& payload = "{}")
    {
        // Cleared before each call so that a payload or error code left by an earlier operation
        // cannot satisfy a check.
        response = {};
        return processor.run (operation, payload, response);
    }

    /** Creates a profile through the operations and returns its id. */
    juce::String create (const juce::String& body = kitBody, bool activate = false)
    {
        const auto result = run ("vexla_create_output_profile", R"({"profile": )" + body + (activate ? R"(, "activate": true})" : "}"));
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return response.payload["profile"]["profileId"].toString();
    }

    // The result passed in usually comes from a run call in the argument list. That call has
    // finished before the body starts, so the response read here belongs to it.
    void expectFailure (const juce::Result& result, const juce::String& code, const juce::String& message)
    {
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), message);
        EXPECT_EQ (response.errorCode, code);
        EXPECT_FALSE (response.contentChanged);
    }

    void expectNoHostNotification()
    {
        EXPECT_TRUE (processor.hostNotifications.empty());
    }

    void expectOneStateNotification()
    {
        // Fatal, because front() on an empty list would be undefined. It counts everything since
        // the list was last cleared, so a second, redundant notification fails as well.
        ASSERT_EQ (processor.hostNotifications.size(), 1u);
        const auto& details = processor.hostNotifications.front();
        EXPECT_TRUE (details.nonParameterStateChanged);
        EXPECT_FALSE (details.parameterInfoChanged);
        EXPECT_FALSE (details.programChanged);
        EXPECT_FALSE (details.latencyChanged);
    }

    juce::String activeOn (PatternEngine& engine) { return FakeProcessor::selectedId (engine); }
};
} // namespace

TEST_F (OutputProfileOperations, NoteExternalProfileChangeCountsStampsAndNotifiesOnlyWhenAsked)
{
    // The flag only governs the host notification; the counter and the time stamp move in both
    // cases.
    noteExternalProfileChange (processor.target, false);
    EXPECT_EQ (processor.externalChangeCounter.load(), 1u);
    EXPECT_NE (processor.lastExternalChangeMs, 0u);
    expectNoHostNotification();

    noteExternalProfileChange (processor.target, true);
    EXPECT_EQ (processor.externalChangeCounter.load(), 2u);
    expectOneStateNotification();
}

TEST_F (OutputProfileOperations, EveryCallFirstFollowsTheFolderEvenForAnUnknownOperation)
{
    writeProfileFile ("outside.json", "outside", kitBody);

    // The operation fails, yet both engines know the outside profile afterwards and the counter
    // has moved, so the look at the folder comes before the name is examined.
    expectFailure (run ("vexla_rename_output_profile"), "UNSUPPORTED_OPERATION", "Unsupported Vexla output profile operation");
    EXPECT_TRUE (response.payload.isVoid());
    EXPECT_TRUE (processor.editEngine.findProfile ("outside").has_value());
    EXPECT_TRUE (processor.audioEngine.findProfile ("outside").has_value());
    EXPECT_EQ (processor.externalChangeCounter.load(), 1u);
    EXPECT_NE (processor.lastExternalChangeMs, 0u);
    expectNoHostNotification(); // the playing kit did not change

    ASSERT_TRUE (run ("vexla_list_output_profiles").wasOk());
    EXPECT_EQ (processor.externalChangeCounter.load(), 1u) << "an unchanged folder is no change";

    ASSERT_TRUE (run ("VEXLA_LIST_OUTPUT_PROFILES").failed()) << "names are case-sensitive";
}

TEST_F (OutputProfileOperations, ARewriteOfTheActiveKitByAnotherInstanceTellsTheHost)
{
    writeProfileFile ("outside.json", "outside", kitBody);
    ASSERT_TRUE (run ("vexla_set_active_output_profile", R"({"profileId": "outside"})").wasOk());
    // The activation has already told the host once; without clearing, the single notification
    // expected below could not be told from that one.
    processor.hostNotifications.clear();
    const auto counter = processor.externalChangeCounter.load();

    writeProfileFile ("outside.json", "outside", otherBody);
    ASSERT_TRUE (run ("vexla_list_output_profiles").wasOk());
    EXPECT_EQ (processor.externalChangeCounter.load(), counter + 1);
    expectOneStateNotification();
}

TEST_F (OutputProfileOperations, ListGivesEveryProfileInCatalogOrderWithItsEntry)
{
    // One user profile next to the built-in ones, so that both kinds of revision are compared in
    // the loop below.
    const auto id = create();
    ASSERT_TRUE (run ("vexla_list_output_profiles").wasOk());
    EXPECT_FALSE (response.contentChanged);
    EXPECT_TRUE (response.errorCode.isEmpty());

    const auto& payload = response.payload;
    // The comparison covers the order of the keys as well as their names.
    EXPECT_EQ (keysOf (payload), juce::StringArray ("activeProfileId", "profiles"));
    EXPECT_EQ (payload["activeProfileId"].toString(), generalMidiProfileId);

    const auto* entries = payload["profiles"].getArray();
    ASSERT_NE (entries, nullptr);
    std::vector<DeviceProfile> catalog;
    {
        // The catalog is copied under the lock, so the loop can compare it at leisure without
        // holding up the engine.
        const juce::SpinLock::ScopedLockType hold (processor.editEngine.lock);
        catalog = processor.editEngine.catalog.profiles;
    }
    ASSERT_EQ ((size_t)entries->size(), catalog.size());
    // The one created above and 28 factory profiles. Adding or removing a factory profile changes
    // this number.
    EXPECT_EQ (catalog.size(), 29u);

    for (size_t i = 0; i < catalog.size(); ++i)
    {
        const auto& entry = entries->getReference ((int)i);
        const auto& profile = catalog[i];
        SCOPED_TRACE (profile.id.toStdString());
        EXPECT_EQ (keysOf (entry), juce::StringArray ("profileId", "revision", "isFactory", "isActive", "profile"));
        EXPECT_EQ (entry["profileId"].toString(), profile.id);
        EXPECT_EQ ((bool)entry["isFactory"], profile.isFactory);
        EXPECT_EQ ((bool)entry["isActive"], profile.id == generalMidiProfileId);
        EXPECT_EQ (keysOf (entry["profile"]), juce::StringArray ("name", "vendor", "description", "instruments"));

        auto body = outputProfileToVar (profile);
        // The reply carries the id beside the profile as profileId and not inside it, so it is
        // taken out of the expected body.
        body.getDynamicObject()->removeProperty ("id");
        EXPECT_EQ (oneLine (entry["profile"]), oneLine (body));

        // A factory profile has no file in the user folder, so its revision is computed from the
        // profile itself. The only user profile is the one created above, which is why its id can
        // be used for the hash.
        if (profile.isFactory)
            EXPECT_EQ (entry["revision"].toString(), profileRevision (profile));
        else
            EXPECT_EQ (entry["revision"].toString(), sha256Of (userProfileFile (id)));
    }
}

TEST_F (OutputProfileOperations, GetFindsATrimmedIdAndRefusesWhatIsNoId)
{
    // In the raw string the \t reaches the JSON parser as an escape and becomes a real tab, so
    // spaces and tabs are both trimmed.
    ASSERT_TRUE (run ("vexla_get_output_profile", R"({"profileId": "  gm_standard \t"})").wasOk());
    EXPECT_EQ (response.payload["profileId"].toString(), generalMidiProfileId);
    EXPECT_TRUE ((bool)response.payload["isFactory"]);
    EXPECT_TRUE ((bool)response.payload["isActive"]);
    EXPECT_FALSE (response.contentChanged);

    // A number, blanks, a missing key and null all count as no id and give the same error. An id
    // that is present but unknown, such as one in the wrong case, is told apart as not found.
    for (const auto* payload : {R"({"profileId": 5})", R"({"profileId": "   "})", "{}", R"({"profileId": null})"})
    {
        SCOPED_TRACE (payload);
        expectFailure (run ("vexla_get_output_profile", payload), "INVALID_REQUEST", "profileId is required");
        EXPECT_TRUE (response.payload.isVoid());
    }

    expectFailure (run ("vexla_get_output_profile", R"({"profileId": "GM_STANDARD"})"), "OUTPUT_PROFILE_NOT_FOUND", "Output profile does not exist");
}

TEST_F (OutputProfileOperations, GetReportsAUserProfilesRevisionAsTheHashOfItsFile)
{
    const auto id = create();
    // Row channels set in memory survive a reload of the catalog but are not in the file: the
    // revision to report is still that of the file.
    ASSERT_TRUE (run ("vexla_set_active_output_profile", R"({"profileId": ")" + id + "\"}").wasOk());
    // The file still says channel 2 for BD and 3 for SN. A revision computed from the profile in
    // memory would therefore differ from the file's hash, and the caller's next update would be
    // refused as a conflict.
    processor.editEngine.setRowChannels ({{Vexla::BD, 9}, {Vexla::SN, 9}});
    ASSERT_EQ (processor.editEngine.findProfile (id)->instruments.at (Vexla::BD).channel, 9);

    ASSERT_TRUE (run ("vexla_get_output_profile", R"({"profileId": ")" + id + "\"}").wasOk());
    EXPECT_FALSE ((bool)response.payload["isFactory"]);
    EXPECT_TRUE ((bool)response.payload["isActive"]);
    EXPECT_EQ (response.payload["revision"].toString(), sha256Of (userProfileFile (id)));
}

TEST_F (OutputProfileOperations, ValidateReportsEveryIssueAndAlwaysSucceeds)
{
    ASSERT_TRUE (run ("vexla_validate_output_profile", R"({"profile": )" + kitBody + "}").wasOk());
    EXPECT_EQ (oneLine (response.payload), R"({"valid": true, "errors": []})");

    // Finding faults is the job of this operation, so an invalid profile is a successful call with
    // valid set to false.
    ASSERT_TRUE (run ("vexla_validate_output_profile", R"({"profile": {"id": "x", "name": "N", "vendor": "V", "description": "", "instruments": {}}})").wasOk());
    EXPECT_FALSE ((bool)response.payload["valid"]);
    const auto* errors = response.payload["errors"].getArray();
    ASSERT_NE (errors, nullptr);
    ASSERT_FALSE (errors->isEmpty());
    EXPECT_EQ (keysOf (errors->getFirst()), juce::StringArray ("path", "message"));

    // Validates the same body directly, so the reply must list the validator's issues in the same
    // number and order.
    const auto issues = validateOutputProfile (json (R"({"id": "x", "name": "N", "vendor": "V", "description": "", "instruments": {}})"));
    ASSERT_EQ ((size_t)errors->size(), issues.size());
    for (size_t i = 0; i < issues.size(); ++i)
    {
        EXPECT_EQ (errors->getReference ((int)i)["path"].toString(), issues[i].path);
        EXPECT_EQ (errors->getReference ((int)i)["message"].toString(), issues[i].message);
    }

    ASSERT_TRUE (run ("vexla_validate_output_profile").wasOk()) << "a missing profile is an invalid one";
    EXPECT_FALSE ((bool)response.payload["valid"]);
    EXPECT_FALSE (response.contentChanged);
}

TEST_F (OutputProfileOperations, CreateWritesAPrivateFileWhoseHashIsTheReportedRevision)
{
    const auto created = run ("vexla_create_output_profile", R"({"profile": )" + kitBody + "}");
    ASSERT_TRUE (created.wasOk()) << created.getErrorMessage() << oneLine (response.payload);
    EXPECT_TRUE (response.contentChanged);
    EXPECT_EQ (keysOf (response.payload), juce::StringArray ("activeProfileId", "profile", "contentChanged"));
    EXPECT_TRUE ((bool)response.payload["contentChanged"]);
    EXPECT_EQ (response.payload["activeProfileId"].toString(), generalMidiProfileId);

    // Keeps its own reference to the entry, so it stays usable when a later call clears the
    // response.
    const auto entry = response.payload["profile"];
    const auto id = entry["profileId"].toString();
    // Five characters of prefix and 32 hexadecimal digits.
    EXPECT_EQ (id.length(), 37);
    EXPECT_TRUE (id.startsWith ("user_"));
    EXPECT_TRUE (id.substring (5).containsOnly ("0123456789abcdef"));
    EXPECT_FALSE ((bool)entry["isActive"]);
    EXPECT_FALSE ((bool)entry["isFactory"]);
    EXPECT_EQ (oneLine (entry["profile"]), oneLine (json (kitBody)));

    const auto file = userProfileFile (id);
    ASSERT_TRUE (file.existsAsFile());
    // Only the owner may read or write the file, and only the owner may enter the folder.
    EXPECT_EQ (modeOf (file), 0600);
    EXPECT_EQ (modeOf (userProfilesFolder()), 0700);
    EXPECT_EQ (sha256Of (file), entry["revision"].toString());

    EXPECT_TRUE (processor.audioEngine.findProfile (id).has_value()) << "the audio engine follows";
    EXPECT_EQ (activeOn (processor.editEngine), generalMidiProfileId);
    EXPECT_EQ (processor.externalChangeCounter.load(), 1u);
    // Without the activate flag the new profile is merely added: nothing is activated, and the
    // host hears nothing because the kit being played is the same.
    EXPECT_TRUE (processor.activations.empty());
    expectNoHostNotification();

    EXPECT_NE (create(), id) << "every create makes a new id";
}

TEST_F (OutputProfileOperations, CreateWithActivateMakesTheNewKitPlayOnBothEngines)
{
    const auto id = create (kitBody, true);
    // The reply is built after the switch, so it already names the new profile as the active one.
    EXPECT_EQ (response.payload["activeProfileId"].toString(), id);
    EXPECT_TRUE ((bool)response.payload["profile"]["isActive"]);
    EXPECT_EQ (activeOn (processor.editEngine), id);
    EXPECT_EQ (activeOn (processor.audioEngine), id);
    ASSERT_EQ (processor.activations.size(), 1u);
    // A newly created kit has no earlier masks to bring back, and the switch does not ask for the
    // current ones to be saved.
    EXPECT_FALSE (processor.activations[0].saveCurrentMasks);
    EXPECT_FALSE (processor.activations[0].restoreSavedMasks);
    expectOneStateNotification();
}

TEST_F (OutputProfileOperations, CreateChecksTheBodyThenTheFlag)
{
    // Faulty in several ways, so that the reply must carry the whole list of issues while the
    // error message is that of the first one.
    const auto invalid = R"({"name": "", "vendor": "Me", "description": "", "instruments": {"XX": {}}})";
    const auto issues = validateOutputProfile (json (invalid));
    ASSERT_FALSE (issues.empty());

    // Body and flag are both wrong here and the body is reported; the next call has a good body,
    // and only then does the flag come up.
    expectFailure (run ("vexla_create_output_profile", R"({"activate": "yes", "profile": )" + juce::String (invalid) + "}"), "VALIDATION_FAILED", issues.front().message);
    EXPECT_FALSE ((bool)response.payload["valid"]);
    EXPECT_EQ (response.payload["errors"].getArray()->size(), (int)issues.size());

    expectFailure (run ("vexla_create_output_profile", R"({"activate": "yes", "profile": )" + kitBody + "}"), "INVALID_REQUEST", "activate must be a boolean");
    EXPECT_TRUE (response.payload.isVoid());
    // The number 1 is not accepted for true.
    expectFailure (run ("vexla_create_output_profile", R"({"activate": 1, "profile": )" + kitBody + "}"), "INVALID_REQUEST", "activate must be a boolean");

    // Both checks come before the store is touched, so not even the folder has been created.
    EXPECT_FALSE (userProfilesFolder().isDirectory()) << "nothing written";
    EXPECT_EQ (processor.externalChangeCounter.load(), 0u);
}

TEST_F (OutputProfileOperations, CreateTakesItselfBackWhenTheActivationFails)
{
    // Refuse whatever id the create makes: it is known only when the activation is asked for.
    processor.target.setActiveOutputProfile = [this] (const juce::String& id, bool, bool)
    {
        processor.activations.push_back ({id, false, false});
        return false;
    };

    expectFailure (run ("vexla_create_output_profile", R"({"activate": true, "profile": )" + kitBody + "}"), "OUTPUT_PROFILE_ACTIVATION_FAILED", "Profile was created but could not be activated");
    ASSERT_EQ (processor.activations.size(), 1u);
    // The id is known only from the logged activation, since the failed reply does not carry it.
    const auto id = processor.activations[0].id;
    // The file must be gone and both catalogs must have dropped the entry; otherwise a failed call
    // would leave behind a profile whose id the caller never learned.
    EXPECT_FALSE (userProfileFile (id).exists());
    EXPECT_FALSE (processor.editEngine.findProfile (id).has_value());
    EXPECT_FALSE (processor.audioEngine.findProfile (id).has_value());
    EXPECT_EQ (activeOn (processor.editEngine), generalMidiProfileId);
}

TEST_F (OutputProfileOperations, CreateReportsAStoreThatCannotBeWritten)
{
    // A regular file where the profile folder must be created.
    ASSERT_TRUE (userProfilesFolder().getParentDirectory().createDirectory());
    ASSERT_TRUE (userProfilesFolder().replaceWithText ("not a folder"));

    expectFailure (run ("vexla_create_output_profile", R"({"profile": )" + kitBody + "}"), "OUTPUT_PROFILE_WRITE_FAILED", "Could not save the output profile");
    EXPECT_EQ (processor.externalChangeCounter.load(), 0u);
}

TEST_F (OutputProfileOperations, UpdateChecksInOrderAndReportsTheFirstFault)
{
    const auto id = create();
    const auto revision = sha256Of (userProfileFile (id));
    const auto before = userProfileFile (id).loadFileAsString();
    const auto idArg = R"("profileId": ")" + id + "\"";
    const auto bodyArg = R"("profile": )" + otherBody;
    // Lacks everything but a name. Paired with a wrong revision it shows that the conflict is
    // reported before the body is validated.
    const auto bad = R"("profile": {"name": "N"})";

    struct Case
    {
        juce::String payload, code, message;
    };
    // Rows follow the order of the checks: id present, profile known, not a factory one, revision
    // well formed, revision current. The revision rows use 63 digits, then 64 characters ending in
    // g, which is no hexadecimal digit, then a well-formed value that is not the file's hash.
    const std::vector<Case> cases{
        {"{" + bodyArg + "}", "INVALID_REQUEST", "profileId is required"},
        {R"({"profileId": 5, )" + bodyArg + "}", "INVALID_REQUEST", "profileId is required"},
        {R"({"profileId": "nobody", )" + bodyArg + "}", "OUTPUT_PROFILE_NOT_FOUND", "Output profile does not exist"},
        {R"({"profileId": "gm_standard", )" + bodyArg + "}", "FACTORY_PROFILE_READ_ONLY", "Factory output profiles cannot be changed"},
        {R"({"profileId": "gm_standard", "expectedRevision": "x", )" + bodyArg + "}", "FACTORY_PROFILE_READ_ONLY", "Factory output profiles cannot be changed"},
        {"{" + idArg + ", " + bodyArg + "}", "EXPECTED_REVISION_REQUIRED", "expectedRevision must be a SHA-256 revision"},
        {"{" + idArg + R"(, "expectedRevision": ")" + revision.substring (1) + "\", " + bodyArg + "}", "EXPECTED_REVISION_REQUIRED", "expectedRevision must be a SHA-256 revision"},
        {"{" + idArg + R"(, "expectedRevision": ")" + revision.substring (1) + "g\", " + bodyArg + "}", "EXPECTED_REVISION_REQUIRED", "expectedRevision must be a SHA-256 revision"},
        {"{" + idArg + R"(, "expectedRevision": ")" + juce::String::repeatedString ("0", 64) + "\", " + bad + "}", "REVISION_CONFLICT", "Output profile changed after it was read"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.payload.toStdString());
        expectFailure (run ("vexla_update_output_profile", c.payload), c.code, c.message);
        EXPECT_TRUE (response.payload.isVoid());
    }

    const auto issues = validateOutputProfile (json (R"({"name": "N"})"));
    // With the right revision the same faulty body gets as far as validation, the last check
    // before writing.
    expectFailure (run ("vexla_update_output_profile", "{" + idArg + R"(, "expectedRevision": ")" + revision + "\", " + bad + "}"), "VALIDATION_FAILED", issues.front().message);
    EXPECT_FALSE ((bool)response.payload["valid"]);

    // None of the refused updates may have touched the file.
    EXPECT_EQ (userProfileFile (id).loadFileAsString(), before);
}

TEST_F (OutputProfileOperations, UpdateRewritesTheFileAndTakesTheRevisionInAnyCase)
{
    const auto id = create();
    const auto counter = processor.externalChangeCounter.load();
    const auto revision = sha256Of (userProfileFile (id));

    // The id is padded with blanks and the revision is in upper case, while the stored hash is
    // compared in lower case; both must still match.
    ASSERT_TRUE (run ("vexla_update_output_profile", R"({"profileId": " )" + id + R"( ", "expectedRevision": ")" + revision.toUpperCase() + R"(", "profile": )" + otherBody + "}").wasOk());
    EXPECT_TRUE (response.contentChanged);
    EXPECT_EQ (keysOf (response.payload), juce::StringArray ("activeProfileId", "profile", "contentChanged"));
    EXPECT_TRUE ((bool)response.payload["contentChanged"]);

    const auto file = userProfileFile (id);
    const auto entry = response.payload["profile"];
    EXPECT_EQ (entry["profileId"].toString(), id);
    EXPECT_EQ (oneLine (entry["profile"]), oneLine (json (otherBody)));
    EXPECT_EQ (modeOf (file), 0600);
    EXPECT_EQ (sha256Of (file), entry["revision"].toString());
    EXPECT_NE (entry["revision"].toString(), revision);

    ASSERT_TRUE (processor.audioEngine.findProfile (id).has_value());
    EXPECT_EQ (processor.audioEngine.findProfile (id)->description, "Changed");
    // One update counts as one change, although the engines also have to pick up the file it
    // wrote.
    EXPECT_EQ (processor.externalChangeCounter.load(), counter + 1);
    expectNoHostNotification(); // not the active kit

    // The revision that was valid a moment ago is now stale, so a second writer working from the
    // old text cannot overwrite the first update.
    expectFailure (run ("vexla_update_output_profile", R"({"profileId": ")" + id + R"(", "expectedRevision": ")" + revision + R"(", "profile": )" + kitBody + "}"),
                   "REVISION_CONFLICT", "Output profile changed after it was read");
}

TEST_F (OutputProfileOperations, UpdateWithTheSameBodyWritesNothing)
{
    const auto id = create();
    const auto file = userProfileFile (id);
    const auto revision = sha256Of (file);
    const auto counter = processor.externalChangeCounter.load();
    // The counter is shared by the whole process, so only the difference across the call means
    // anything.
    const auto writes = profileStoreWriteCounter.load();

    ASSERT_TRUE (run ("vexla_update_output_profile", R"({"profileId": ")" + id + R"(", "expectedRevision": ")" + revision + R"(", "profile": )" + kitBody + "}").wasOk());
    // The call succeeds but reports no change. With no write the revision stays valid for the
    // caller's next update, and other readers of the counter are not stirred.
    EXPECT_FALSE (response.contentChanged);
    EXPECT_FALSE ((bool)response.payload["contentChanged"]);
    EXPECT_EQ (response.payload["profile"]["revision"].toString(), revision);
    EXPECT_EQ (profileStoreWriteCounter.load(), writes);
    EXPECT_EQ (processor.externalChangeCounter.load(), counter);
    EXPECT_EQ (sha256Of (file), revision);
}

TEST_F (OutputProfileOperations, UpdateOfTheActiveKitTellsTheHost)
{
    const auto id = create (kitBody, true);
    // Creating with activation has already sent one notification.
    processor.hostNotifications.clear();

    ASSERT_TRUE (run ("vexla_update_output_profile", R"({"profileId": ")" + id + R"(", "expectedRevision": ")" + sha256Of (userProfileFile (id)) + R"(", "profile": )" + otherBody + "}").wasOk());
    expectOneStateNotification();
    EXPECT_EQ (response.payload["activeProfileId"].toString(), id);
    EXPECT_TRUE ((bool)response.payload["profile"]["isActive"]);

    const auto played = processor.audioEngine.findProfile (id);
    ASSERT_TRUE (played.has_value());
    // Checked on the audio engine, where the channel must change from 2 to 4 without a new
    // activation.
    EXPECT_EQ (played->instruments.at (Vexla::BD).channel, 4) << "the new channels play";
}

TEST_F (OutputProfileOperations, UpdateSeesAChangeThatAnotherInstanceWrote)
{
    const auto id = create();
    const auto revision = sha256Of (userProfileFile (id));
    // Written behind the engines' backs after the revision was taken, as in a race between two
    // instances.
    writeProfileFile (id + ".json", id, otherBody);

    expectFailure (run ("vexla_update_output_profile", R"({"profileId": ")" + id + R"(", "expectedRevision": ")" + revision + R"(", "profile": )" + kitBody + "}"),
                   "REVISION_CONFLICT", "Output profile changed after it was read");
    // The update was refused, but the look at the folder that preceded it has already brought the
    // other instance's text into the edit engine.
    EXPECT_EQ (processor.editEngine.findProfile (id)->description, "Changed");
}

TEST_F (OutputProfileOperations, DeleteChecksInOrderAndReportsTheFirstFault)
{
    // The profile must be active, since the last two rows below are refused only for that reason.
    const auto id = create (kitBody, true);
    const auto revision = sha256Of (userProfileFile (id));
    const auto idArg = R"("profileId": ")" + id + "\"";
    const auto revisionArg = R"("expectedRevision": ")" + revision + "\"";

    struct Case
    {
        juce::String payload, code, message;
    };
    // The order is id, existence, factory, form of the revision, current revision, type of the
    // replacement, replacement differing from the profile, replacement known, and last whether one
    // is needed. A null replacement is an error, while a missing or blank one counts as none
    // given. The padded id shows that the replacement is trimmed before it is compared.
    const std::vector<Case> cases{
        {"{}", "INVALID_REQUEST", "profileId is required"},
        {R"({"profileId": "nobody"})", "OUTPUT_PROFILE_NOT_FOUND", "Output profile does not exist"},
        {R"({"profileId": "gm_standard", "replacementProfileId": 3})", "FACTORY_PROFILE_READ_ONLY", "Factory output profiles cannot be deleted"},
        {"{" + idArg + R"(, "replacementProfileId": 3})", "EXPECTED_REVISION_REQUIRED", "expectedRevision must be a SHA-256 revision"},
        {"{" + idArg + R"(, "expectedRevision": ")" + juce::String::repeatedString ("a", 64) + "\"}", "REVISION_CONFLICT", "Output profile changed after it was read"},
        {"{" + idArg + ", " + revisionArg + R"(, "replacementProfileId": 3})", "INVALID_REQUEST", "replacementProfileId must be a string"},
        {"{" + idArg + ", " + revisionArg + R"(, "replacementProfileId": null})", "INVALID_REQUEST", "replacementProfileId must be a string"},
        {"{" + idArg + ", " + revisionArg + R"(, "replacementProfileId": " )" + id + " \"}", "INVALID_REPLACEMENT_PROFILE", "Replacement profile must differ from the deleted profile"},
        {"{" + idArg + ", " + revisionArg + R"(, "replacementProfileId": "nobody"})", "OUTPUT_PROFILE_NOT_FOUND", "Replacement output profile does not exist"},
        {"{" + idArg + ", " + revisionArg + "}", "OUTPUT_PROFILE_REPLACEMENT_REQUIRED", "This output profile is active; select a replacement before deleting it"},
        {"{" + idArg + ", " + revisionArg + R"(, "replacementProfileId": "  "})", "OUTPUT_PROFILE_REPLACEMENT_REQUIRED", "This output profile is active; select a replacement before deleting it"},
    };
    // Drops the entry that create made, so that the log proves below that no refused delete tried
    // to switch kits.
    processor.activations.clear();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.payload.toStdString());
        expectFailure (run ("vexla_delete_output_profile", c.payload), c.code, c.message);
        EXPECT_TRUE (response.payload.isVoid());
    }

    EXPECT_TRUE (userProfileFile (id).existsAsFile());
    EXPECT_TRUE (processor.activations.empty());
    EXPECT_EQ (activeOn (processor.editEngine), id);
}

TEST_F (OutputProfileOperations, DeleteOfAnInactiveKitRemovesItsFileAndIgnoresTheReplacement)
{
    const auto id = create();
    const auto counter = processor.externalChangeCounter.load();

    // The replacement is a valid profile, but the deleted kit is not the active one, so no switch
    // takes place and gm_standard stays active.
    ASSERT_TRUE (run ("vexla_delete_output_profile", R"({"profileId": ")" + id + R"(", "expectedRevision": ")" + sha256Of (userProfileFile (id)) + R"(", "replacementProfileId": "multi_channel"})").wasOk());
    EXPECT_EQ (oneLine (response.payload), R"({"activeProfileId": "gm_standard", "profileId": ")" + id + R"(", "deleted": true, "contentChanged": true})");
    EXPECT_TRUE (response.contentChanged);
    EXPECT_FALSE (userProfileFile (id).exists());
    EXPECT_FALSE (processor.editEngine.findProfile (id).has_value());
    EXPECT_FALSE (processor.audioEngine.findProfile (id).has_value());
    EXPECT_TRUE (processor.activations.empty());
    EXPECT_EQ (processor.externalChangeCounter.load(), counter + 1);
    // The kit that plays has not changed, so the host has nothing to save.
    expectNoHostNotification();
}

TEST_F (OutputProfileOperations, DeleteOfTheActiveKitSwitchesToTheReplacementFirst)
{
    const auto id = create (kitBody, true);
    processor.hostNotifications.clear();
    // Both logs are cleared, so the counts below cover the delete alone.
    processor.activations.clear();

    ASSERT_TRUE (run ("vexla_delete_output_profile", R"({"profileId": ")" + id + R"(", "expectedRevision": ")" + sha256Of (userProfileFile (id)) + R"(", "replacementProfileId": " gm_standard "})").wasOk());
    EXPECT_EQ (response.payload["activeProfileId"].toString(), generalMidiProfileId);
    EXPECT_FALSE (userProfileFile (id).exists());
    EXPECT_EQ (activeOn (processor.editEngine), generalMidiProfileId);
    EXPECT_EQ (activeOn (processor.audioEngine), generalMidiProfileId);
    ASSERT_EQ (processor.activations.size(), 1u);
    // The replacement was given with blanks around it; the activation receives the trimmed id.
    EXPECT_EQ (processor.activations[0].id, generalMidiProfileId);
    // Switching and deleting are two steps but give a single notification.
    expectOneStateNotification();
}

TEST_F (OutputProfileOperations, DeleteKeepsTheKitActiveWhenTheReplacementCannotBeActivated)
{
    const auto id = create (kitBody, true);
    // The profile exists and passes the argument checks, so the failure comes from the activation
    // itself.
    processor.refusedIds.insert (multiChannelProfileId);

    expectFailure (run ("vexla_delete_output_profile", R"({"profileId": ")" + id + R"(", "expectedRevision": ")" + sha256Of (userProfileFile (id)) + R"(", "replacementProfileId": "multi_channel"})"),
                   "OUTPUT_PROFILE_ACTIVATION_FAILED", "Could not activate the replacement output profile");
    // The switch is tried before the file is removed, so a refusal leaves both the file and the
    // active kit as they were.
    EXPECT_TRUE (userProfileFile (id).existsAsFile());
    EXPECT_EQ (activeOn (processor.editEngine), id);
}

TEST_F (OutputProfileOperations, AFailedDeleteSwitchesBackToTheDeletedKit)
{
    const auto id = create (kitBody, true);
    // A second file holding the same id keeps the id listed after the first file is gone.
    writeProfileFile ("copy.json", id, kitBody);
    processor.activations.clear();

    // The delete fails because the id is still in the catalog afterwards, through the copy. That
    // copy is also what allows the kit to be selected again.
    expectFailure (run ("vexla_delete_output_profile", R"({"profileId": ")" + id + R"(", "expectedRevision": ")" + sha256Of (userProfileFile (id)) + R"(", "replacementProfileId": "gm_standard"})"),
                   "OUTPUT_PROFILE_DELETE_FAILED", "Could not delete the output profile");
    // First the switch to the replacement, then the way back. Without the second one a failed
    // delete would leave the user on a different kit.
    ASSERT_EQ (processor.activations.size(), 2u);
    EXPECT_EQ (processor.activations[0].id, generalMidiProfileId);
    EXPECT_EQ (processor.activations[1].id, id);
    EXPECT_EQ (activeOn (processor.editEngine), id);
    EXPECT_EQ (activeOn (processor.audioEngine), id);
}

TEST_F (OutputProfileOperations, SetActivePassesItsFlagsAndSkipsTheActiveKit)
{
    const auto id = create();

    // gm_standard is active already, so the call succeeds without asking for an activation,
    // counting a change or telling the host.
    ASSERT_TRUE (run ("vexla_set_active_output_profile", R"({"profileId": "gm_standard"})").wasOk());
    EXPECT_EQ (oneLine (response.payload), R"({"activeProfileId": "gm_standard", "contentChanged": false})");
    EXPECT_FALSE (response.contentChanged);
    EXPECT_TRUE (processor.activations.empty());
    expectNoHostNotification();

    const auto counter = processor.externalChangeCounter.load();
    ASSERT_TRUE (run ("vexla_set_active_output_profile", R"({"profileId": " )" + id + R"( ", "preserveForRollback": true})").wasOk());
    EXPECT_EQ (oneLine (response.payload), R"({"activeProfileId": ")" + id + R"(", "contentChanged": true})");
    EXPECT_TRUE (response.contentChanged);
    ASSERT_EQ (processor.activations.size(), 1u);
    EXPECT_EQ (processor.activations[0].id, id);
    // preserveForRollback arrives as the save argument and restoreSavedNoteLayers as the restore
    // argument. A flag that is not given counts as false.
    EXPECT_TRUE (processor.activations[0].saveCurrentMasks);
    EXPECT_FALSE (processor.activations[0].restoreSavedMasks);
    EXPECT_EQ (activeOn (processor.editEngine), id);
    EXPECT_EQ (activeOn (processor.audioEngine), id);
    EXPECT_EQ (processor.externalChangeCounter.load(), counter + 1);
    expectOneStateNotification();

    ASSERT_TRUE (run ("vexla_set_active_output_profile", R"({"profileId": "gm_standard", "restoreSavedNoteLayers": true})").wasOk());
    EXPECT_FALSE (processor.activations.back().saveCurrentMasks);
    // Looks at the last entry only, since the earlier activation is still in the log.
    EXPECT_TRUE (processor.activations.back().restoreSavedMasks);
}

TEST_F (OutputProfileOperations, SetActiveRefusals)
{
    processor.refusedIds.insert (multiChannelProfileId);

    struct Case
    {
        juce::String payload, code, message;
    };
    // The second row has an unknown id and a bad flag, and the id is reported. The next two name
    // the kit that is already active, so the flags are checked before the call can end as a switch
    // with nothing to do.
    const std::vector<Case> cases{
        {R"({"profileId": ""})", "INVALID_REQUEST", "profileId is required"},
        {R"({"profileId": "nobody", "preserveForRollback": "yes"})", "OUTPUT_PROFILE_NOT_FOUND", "Output profile does not exist"},
        {R"({"profileId": "gm_standard", "preserveForRollback": "yes"})", "INVALID_REQUEST", "profile activation flags must be booleans"},
        {R"({"profileId": "gm_standard", "restoreSavedNoteLayers": 0})", "INVALID_REQUEST", "profile activation flags must be booleans"},
        {R"({"profileId": "multi_channel"})", "OUTPUT_PROFILE_ACTIVATION_FAILED", "Could not activate the output profile"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.payload.toStdString());
        expectFailure (run ("vexla_set_active_output_profile", c.payload), c.code, c.message);
        EXPECT_TRUE (response.payload.isVoid());
    }
    EXPECT_EQ (activeOn (processor.editEngine), generalMidiProfileId);
    // Not even the refused activation counts as a change.
    EXPECT_EQ (processor.externalChangeCounter.load(), 0u);
}

TEST (OutputProfileTool, TheProcessorServesTheOperationsOnBothOfItsEngines)
{
    VexlaAudioProcessor processor;
    Response response;
    // Goes through the entry point that takes the processor itself, so the counter, the time
    // stamp, the engines and the activation are the real ones.
    const auto created = handleOutputProfileTool (processor, "vexla_create_output_profile", json (R"({"activate": true, "profile": )" + kitBody + "}"), response);
    ASSERT_TRUE (created.wasOk()) << created.getErrorMessage();

    const auto id = response.payload["activeProfileId"].toString();
    EXPECT_TRUE (id.startsWith ("user_"));
    EXPECT_EQ (FakeProcessor::selectedId (processor.editEngine), id);
    EXPECT_EQ (FakeProcessor::selectedId (processor.audioEngine), id);
    // Creating and activating in one call count as one change.
    EXPECT_EQ (processor.externalChangeCounter.load(), 1u);
    EXPECT_NE (processor.lastExternalChangeMs, 0u);
    EXPECT_EQ (sha256Of (userProfileFile (id)), response.payload["profile"]["revision"].toString());

    // This overload takes the processor and must move the same counter as the operation above.
    noteExternalProfileChange (processor, false);
    EXPECT_EQ (processor.externalChangeCounter.load(), 2u);
}
