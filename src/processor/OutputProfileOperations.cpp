/*
 * Carries out output-profile requests that arrive as an operation name and a JSON-like payload.
 * Each request first reloads the profile folder into both engines, then goes to one handler. The
 * writing handlers check their arguments before they change anything, save or delete through the
 * edit engine, have the audio engine reload, and only then record the change and build the answer.
 * Selection goes through the target's activation callback instead. A failure puts its code in the
 * response and its text in the returned result, so callers need both.
 */
#include "processor/OutputProfileOperations.h"

#include "processor/VexlaAudioProcessor.h"
#include "profiles/DeviceProfile.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProfileValidation.h"

#include <optional>
#include <vector>

namespace
{
using DeviceProfiles::DeviceProfile;
using Response = trovik::McpPluginBridge::ProductResourceResponse;
using Lock = juce::SpinLock::ScopedLockType;

// Codes and texts that several handlers return are shared here, so the same failure reads the same
// whichever operation meets it.
const char* const invalidRequest = "INVALID_REQUEST";
const char* const notFound = "OUTPUT_PROFILE_NOT_FOUND";
const char* const factoryReadOnly = "FACTORY_PROFILE_READ_ONLY";
const char* const revisionConflict = "REVISION_CONFLICT";
const char* const activationFailed = "OUTPUT_PROFILE_ACTIVATION_FAILED";
const char* const writeFailed = "OUTPUT_PROFILE_WRITE_FAILED";

const char* const profileIdRequired = "profileId is required";
const char* const profileMissing = "Output profile does not exist";
const char* const changedAfterRead = "Output profile changed after it was read";

// Overwrites the response's payload even when none is given, so a failed call carries no partial
// answer from an earlier step.
juce::Result failProfileOperation (Response& response, const juce::String& code, const juce::String& message, const juce::var& payload = {})
{
    response.errorCode = code;
    response.payload = payload;
    return juce::Result::fail (message);
}

// Builds an object value from key and value pairs; a key given twice keeps its last value.
juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();
    // The var takes a counted reference to the new object, so it is freed with its last holder.
    juce::var result (object);
    for (const auto& [key, value] : properties)
        object->setProperty (key, value);
    return result;
}

/** Reads the trimmed, non-empty "profileId"; anything but a string is no id. */
bool readProfileIdArgument (const juce::var& payload, juce::String& id)
{
    // A payload that is not an object yields the void default here, which then fails the string
    // test.
    const auto value = payload.getProperty ("profileId", {});
    if (!value.isString())
        return false;
    // An id of spaces only trims to empty and is refused like a missing one.
    id = value.toString().trim();
    return id.isNotEmpty();
}

/** A boolean argument that may be absent (then false); false when present but not a boolean. */
bool readOptionalBool (const juce::var& payload, const char* key, bool& value)
{
    const auto* object = payload.getDynamicObject();
    // A payload that is no object counts as one without the key, so the flag is false and the read
    // succeeds.
    if (object == nullptr || !object->hasProperty (key))
    {
        value = false;
        return true;
    }
    const auto property = object->getProperty (key);
    // The type is strict: a present 1, "true" or null is refused, and value is left as the caller
    // set it.
    if (!property.isBool())
        return false;
    value = (bool)property;
    return true;
}

/** The revision an outside tool sees and must send back. A user profile's is that of its file as
    the store reads it back: the copy in memory may differ from the file (row channels kept across
    a reload), and the store checks writes against the file. */
juce::String reportedRevision (const DeviceProfile& profile)
{
    if (!profile.isFactory)
        if (const auto stored = DeviceProfiles::storedProfileRevision (profile.id); stored.isNotEmpty())
            return stored;
    // Reached for factory profiles, and for user profiles when the store gives no revision, for
    // example before a file can be read back.
    return DeviceProfiles::profileRevision (profile);
}

// Describes one profile for the answers. The caller passes the active id in, so all entries of a
// list are judged against the same selection.
juce::var profileEntryVar (const DeviceProfile& profile, const juce::String& activeId)
{
    auto body = DeviceProfiles::outputProfileToVar (profile);
    // The id already travels beside the body as profileId. This relies on outputProfileToVar
    // returning an object, as the pointer is used unchecked.
    body.getDynamicObject()->removeProperty ("id");
    return makeObject ({{"profileId", profile.id},
                        {"revision", reportedRevision (profile)},
                        {"isFactory", profile.isFactory},
                        {"isActive", profile.id == activeId},
                        {"profile", body}});
}

/** The answer of a create or update: the active id, the profile's entry and whether anything changed. */
juce::var profileAnswer (const DeviceProfile& profile, const juce::String& activeId, bool contentChanged)
{
    return makeObject ({{"activeProfileId", activeId},
                        {"profile", profileEntryVar (profile, activeId)},
                        {"contentChanged", contentChanged}});
}

// Without issues the answer is valid = true with an empty errors array; otherwise each issue keeps
// its order, path and message.
juce::var validationResultVar (const std::vector<DeviceProfiles::ValidationIssue>& issues)
{
    juce::Array<juce::var> errors;
    for (const auto& issue : issues)
        errors.add (makeObject ({{"path", issue.path}, {"message", issue.message}}));
    return makeObject ({{"valid", issues.empty()}, {"errors", errors}});
}

/** Validates a profile body; on issues fills the response with the validation result. */
bool checkProfileBody (const juce::var& body, Response& response, juce::Result& failure)
{
    const auto issues = DeviceProfiles::validateOutputProfile (body);
    if (issues.empty())
        return true;
    // The result can carry only one text, so it takes the first issue's; the payload lists them
    // all.
    failure = failProfileOperation (response, "VALIDATION_FAILED", issues.front().message, validationResultVar (issues));
    return false;
}

// Turns a body into a user profile under the given id. Call it after checkProfileBody has accepted
// the body.
DeviceProfile profileFromBody (const juce::String& id, const juce::var& body)
{
    // The clone keeps the id written below out of the caller's payload.
    auto json = body.clone();
    if (auto* object = json.getDynamicObject())
        object->setProperty ("id", id);
    auto profile = DeviceProfiles::parseOutputProfile (json);
    // Set again after parsing, so an id or factory mark in the body cannot decide which profile is
    // written or how it is treated.
    profile.id = id;
    profile.isFactory = false;
    return profile;
}

/** The "expectedRevision" checks shared by update and delete: its form, then the stored profile. */
bool checkExpectedRevision (const juce::var& payload, const DeviceProfile& stored, juce::String& expected, Response& response, juce::Result& failure)
{
    const auto value = payload.getProperty ("expectedRevision", {});
    // The form is tested first, so a missing or malformed revision gets its own code instead of
    // looking like a conflict.
    if (!value.isString() || !DeviceProfiles::isRevisionHex (value.toString()))
    {
        failure = failProfileOperation (response, "EXPECTED_REVISION_REQUIRED", "expectedRevision must be a SHA-256 revision");
        return false;
    }
    expected = value.toString();
    // Hex digits may come in either case, so "AB12" and "ab12" would count as the same digits.
    if (!expected.equalsIgnoreCase (reportedRevision (stored)))
    {
        failure = failProfileOperation (response, revisionConflict, changedAfterRead);
        return false;
    }
    // The caller hands expected on to the store, which compares again when it writes; this first
    // comparison only stops early what is already out of date.
    return true;
}

/** The stored user profile that update and delete work on: the id, present, not a factory one. */
std::optional<DeviceProfile> findWritableProfile (OutputProfileOperationTarget& processor, const juce::var& payload, const char* readOnlyMessage, Response& response, juce::Result& failure)
{
    // The checks run from the request to the profile: no usable id, then an unknown id, then a
    // factory profile. An empty return means failure and response are filled in.
    juce::String id;
    if (!readProfileIdArgument (payload, id))
    {
        failure = failProfileOperation (response, invalidRequest, profileIdRequired);
        return std::nullopt;
    }
    auto stored = processor.editEngine.findProfile (id);
    if (!stored.has_value())
    {
        failure = failProfileOperation (response, notFound, profileMissing);
        return std::nullopt;
    }
    if (stored->isFactory)
    {
        failure = failProfileOperation (response, factoryReadOnly, readOnlyMessage);
        return std::nullopt;
    }
    return stored;
}

juce::Result listProfiles (OutputProfileOperationTarget& processor, Response& response)
{
    // Read before the lock below is taken: selectedProfileIdOf takes the same lock, and a
    // juce::SpinLock taken twice by one thread never gets free.
    const auto activeId = selectedProfileIdOf (processor.editEngine);
    std::vector<DeviceProfile> profiles;
    {
        // Only the copy happens under the lock. The entries are built afterwards, because their
        // revisions are read from the store and a waiting thread would spin all that time.
        const Lock hold (processor.editEngine.lock);
        profiles = processor.editEngine.catalog.profiles;
    }

    juce::Array<juce::var> entries;
    for (const auto& profile : profiles)
        entries.add (profileEntryVar (profile, activeId));

    response.payload = makeObject ({{"activeProfileId", activeId}, {"profiles", entries}});
    return juce::Result::ok();
}

juce::Result getProfile (OutputProfileOperationTarget& processor, const juce::var& payload, Response& response)
{
    juce::String id;
    if (!readProfileIdArgument (payload, id))
        return failProfileOperation (response, invalidRequest, profileIdRequired);

    const auto profile = processor.editEngine.findProfile (id);
    if (!profile.has_value())
        return failProfileOperation (response, notFound, profileMissing);

    response.payload = profileEntryVar (*profile, selectedProfileIdOf (processor.editEngine));
    return juce::Result::ok();
}

juce::Result validateProfile (const juce::var& payload, Response& response)
{
    // An invalid body is still a successful call: the verdict is in the payload's valid flag. A
    // missing profile is passed on as a void value and judged by the validator.
    response.payload = validationResultVar (DeviceProfiles::validateOutputProfile (payload.getProperty ("profile", {})));
    return juce::Result::ok();
}

// Saves a new user profile and can activate it as well. The body and the activate flag are both
// checked before an id is made or anything is stored.
juce::Result createProfile (OutputProfileOperationTarget& processor, const juce::var& payload, Response& response)
{
    const auto body = payload.getProperty ("profile", {});
    auto failure = juce::Result::ok();
    if (!checkProfileBody (body, response, failure))
        return failure;

    bool activate = false;
    if (!readOptionalBool (payload, "activate", activate))
        return failProfileOperation (response, invalidRequest, "activate must be a boolean");

    juce::String id;
    // Tries at most four ids and stops at the first one that the edit engine does not know.
    for (int attempt = 0; attempt < 4 && id.isEmpty(); ++attempt)
    {
        // Removing the four dashes leaves 32 hex digits, so an id is "user_" and 32 characters, 37
        // in all.
        const auto candidate = "user_" + juce::Uuid().toDashedString().removeCharacters ("-").toLowerCase();
        if (!processor.editEngine.findProfile (candidate).has_value())
            id = candidate;
    }
    if (id.isEmpty())
        return failProfileOperation (response, "OUTPUT_PROFILE_ID_CONFLICT", "Could not generate a unique output profile ID");

    const auto record = profileFromBody (id, body);
    // The empty revision says that no earlier version is expected, and no conflict flag is asked
    // for, so every failure here is reported as a write failure.
    if (!processor.editEngine.saveUserProfile (record, {}, nullptr, false))
        return failProfileOperation (response, writeFailed, "Could not save the output profile");

    // The save went through the edit engine alone. The audio engine has to load the new profile
    // before the activation below can select it there.
    processor.audioEngine.reloadProfilesIfChanged (nullptr, true);

    if (activate && !processor.setActiveOutputProfile (id, false, false))
    {
        // A create that cannot activate as asked is undone: the profile is deleted again and the
        // audio engine reloads, so the failed call is not meant to leave a new profile behind.
        processor.editEngine.deleteUserProfile (id, {}, nullptr);
        processor.audioEngine.reloadProfilesIfChanged (nullptr, true);
        return failProfileOperation (response, activationFailed, "Profile was created but could not be activated");
    }

    // Set only after the activation has succeeded, since the failure above returns with the flag
    // untouched.
    response.contentChanged = true;
    // The host is told only when the new profile became active; merely adding one to the folder
    // leaves the plug-in's own selection as it was.
    noteExternalProfileChange (processor, activate);

    response.payload = profileAnswer (record, selectedProfileIdOf (processor.editEngine), true);
    return juce::Result::ok();
}

// Replaces a user profile's content under its existing id, provided the caller read the revision
// that is still stored.
juce::Result updateProfile (OutputProfileOperationTarget& processor, const juce::var& payload, Response& response)
{
    auto failure = juce::Result::ok();
    const auto stored = findWritableProfile (processor, payload, "Factory output profiles cannot be changed", response, failure);
    if (!stored.has_value())
        return failure;

    juce::String expected;
    if (!checkExpectedRevision (payload, *stored, expected, response, failure))
        return failure;

    const auto body = payload.getProperty ("profile", {});
    if (!checkProfileBody (body, response, failure))
        return failure;

    const auto record = profileFromBody (stored->id, body);
    // Content equal to what is stored is answered as a success with contentChanged false: nothing
    // is written, no notice goes out and the revision stays the same.
    if (DeviceProfiles::profileRevision (record) == reportedRevision (*stored))
    {
        response.payload = profileAnswer (*stored, selectedProfileIdOf (processor.editEngine), false);
        return juce::Result::ok();
    }

    bool conflict = false;
    // Passing expected lets the store refuse a file that another instance changed after the check
    // above; conflict tells that case apart from a plain write failure.
    if (!processor.editEngine.saveUserProfile (record, expected, &conflict, false))
        return conflict ? failProfileOperation (response, revisionConflict, changedAfterRead)
                        : failProfileOperation (response, writeFailed, "Could not update the output profile");

    processor.audioEngine.reloadProfilesIfChanged (nullptr, false);
    response.contentChanged = true;
    const auto activeId = selectedProfileIdOf (processor.editEngine);
    // An edit to a profile that is not selected moves the counter but does not mark the host's
    // session as changed.
    noteExternalProfileChange (processor, record.id == activeId);

    response.payload = profileAnswer (record, activeId, true);
    return juce::Result::ok();
}

// Deletes a user profile. If it is the active one, the selection moves to a replacement first, and
// moves back when the deletion fails.
juce::Result deleteProfile (OutputProfileOperationTarget& processor, const juce::var& payload, Response& response)
{
    auto failure = juce::Result::ok();
    const auto stored = findWritableProfile (processor, payload, "Factory output profiles cannot be deleted", response, failure);
    if (!stored.has_value())
        return failure;
    const auto id = stored->id;

    juce::String expected;
    if (!checkExpectedRevision (payload, *stored, expected, response, failure))
        return failure;

    const auto activeId = selectedProfileIdOf (processor.editEngine);

    // Empty stands for no replacement, whether the key is absent or its text is blank.
    juce::String replacement;
    if (const auto* object = payload.getDynamicObject(); object != nullptr && object->hasProperty ("replacementProfileId"))
    {
        const auto value = object->getProperty ("replacementProfileId");
        if (!value.isString())
            return failProfileOperation (response, invalidRequest, "replacementProfileId must be a string");
        replacement = value.toString().trim();
    }

    // The replacement is checked even when the profile is not active and none is needed, so a
    // wrong id fails here before anything changes.
    if (replacement == id)
        return failProfileOperation (response, "INVALID_REPLACEMENT_PROFILE", "Replacement profile must differ from the deleted profile");
    if (replacement.isNotEmpty() && !processor.editEngine.findProfile (replacement).has_value())
        return failProfileOperation (response, notFound, "Replacement output profile does not exist");

    bool replaced = false;
    if (id == activeId)
    {
        if (replacement.isEmpty())
            return failProfileOperation (response, "OUTPUT_PROFILE_REPLACEMENT_REQUIRED", "This output profile is active; select a replacement before deleting it");
        // Selecting the replacement before the deletion means the active id does not point at a
        // profile that is already gone.
        if (!processor.setActiveOutputProfile (replacement, false, false))
            return failProfileOperation (response, activationFailed, "Could not activate the replacement output profile");
        replaced = true;
    }

    bool conflict = false;
    if (!processor.editEngine.deleteUserProfile (id, expected, &conflict))
    {
        // The profile was not deleted, so the earlier selection is put back; without this a failed
        // call would still have switched the kit.
        if (replaced)
            processor.setActiveOutputProfile (id, false, false);
        return conflict ? failProfileOperation (response, revisionConflict, changedAfterRead)
                        : failProfileOperation (response, "OUTPUT_PROFILE_DELETE_FAILED", "Could not delete the output profile");
    }

    // The edit engine did the deletion; the reload lets the audio engine drop the profile too.
    processor.audioEngine.reloadProfilesIfChanged (nullptr, true);
    response.contentChanged = true;
    // Deleting an inactive profile leaves the selection alone, so the host hears of it only when a
    // replacement was activated.
    noteExternalProfileChange (processor, replaced);

    response.payload = makeObject ({{"activeProfileId", selectedProfileIdOf (processor.editEngine)},
                                    {"profileId", id},
                                    {"deleted", true},
                                    {"contentChanged", true}});
    return juce::Result::ok();
}

juce::Result setActiveProfile (OutputProfileOperationTarget& processor, const juce::var& payload, Response& response)
{
    juce::String id;
    if (!readProfileIdArgument (payload, id))
        return failProfileOperation (response, invalidRequest, profileIdRequired);
    if (!processor.editEngine.findProfile (id).has_value())
        return failProfileOperation (response, notFound, profileMissing);

    bool preserveForRollback = false, restoreSavedNoteLayers = false;
    // Both flags are read before the selection is compared, so a malformed flag fails even when
    // the profile is already active.
    if (!readOptionalBool (payload, "preserveForRollback", preserveForRollback) || !readOptionalBool (payload, "restoreSavedNoteLayers", restoreSavedNoteLayers))
        return failProfileOperation (response, invalidRequest, "profile activation flags must be booleans");

    bool activated = false;
    // Asking for the profile that is already active succeeds without activating it again: the
    // flags have no effect, no notice goes out and contentChanged is false.
    if (id != selectedProfileIdOf (processor.editEngine))
    {
        if (!processor.setActiveOutputProfile (id, preserveForRollback, restoreSavedNoteLayers))
            return failProfileOperation (response, activationFailed, "Could not activate the output profile");
        activated = true;
        response.contentChanged = true;
        noteExternalProfileChange (processor, true);
    }

    response.payload = makeObject ({{"activeProfileId", id}, {"contentChanged", activated}});
    return juce::Result::ok();
}
} // namespace

// The returned copy is made before hold is released, so the id cannot change halfway. Do not call
// this while holding the engine's lock.
juce::String selectedProfileIdOf (PatternEngine& engine)
{
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    return engine.catalog.selectedId;
}

// Two results differ when the kit or its notes fingerprint differs, so comparing them shows
// whether sounds need renewing. An id without a profile is returned alone, with no line break
// after it.
juce::String activeKitNotesOf (PatternEngine& engine)
{
    const auto id = selectedProfileIdOf (engine);
    const auto kit = engine.findProfile (id);
    return kit.has_value() ? id + "\n" + PatternEngine::profileNotesFingerprint (*kit) : id;
}

// The counter moves on every call; notifyHost decides only whether the host is told. External
// changes pass through here as well, after their time is stored.
void noteOwnProfileChange (OutputProfileOperationTarget& processor, bool notifyHost)
{
    ++processor.externalChangeCounter;
    if (notifyHost)
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

void noteExternalProfileChange (OutputProfileOperationTarget& processor, bool notifyHost)
{
    // The time first: a window that sees the counter move then finds the notice's time too.
    processor.lastExternalChangeMs = juce::Time::getMillisecondCounter();
    noteOwnProfileChange (processor, notifyHost);
}

juce::Result handleOutputProfileOperation (OutputProfileOperationTarget& processor, const juce::String& operation, const juce::var& payload, Response& response)
{
    // Other instances may have changed the profile folder since the last call.
    bool editOutputChanged = false, audioOutputChanged = false;
    // Both reloads run as separate statements. Joined in one condition with ||, a reload of the
    // edit engine would skip the audio engine's and leave the two with different profiles.
    const bool editReloaded = processor.editEngine.reloadProfilesIfChanged (&editOutputChanged, true);
    const bool audioReloaded = processor.audioEngine.reloadProfilesIfChanged (&audioOutputChanged, true);
    // Any reload moves the counter, but the host is told only when one of the engines reports a
    // changed output. An operation that then changes something records a second notice.
    if (editReloaded || audioReloaded)
        noteExternalProfileChange (processor, editOutputChanged || audioOutputChanged);

    // Names are compared exactly, including case, and validation is the one operation that needs
    // no engine.
    if (operation == "vexla_list_output_profiles")
        return listProfiles (processor, response);
    if (operation == "vexla_get_output_profile")
        return getProfile (processor, payload, response);
    if (operation == "vexla_validate_output_profile")
        return validateProfile (payload, response);
    if (operation == "vexla_create_output_profile")
        return createProfile (processor, payload, response);
    if (operation == "vexla_update_output_profile")
        return updateProfile (processor, payload, response);
    if (operation == "vexla_delete_output_profile")
        return deleteProfile (processor, payload, response);
    if (operation == "vexla_set_active_output_profile")
        return setActiveProfile (processor, payload, response);

    // An unknown name fails only here, after the reload above has already taken place.
    return failProfileOperation (response, "UNSUPPORTED_OPERATION", "Unsupported Vexla output profile operation");
}

// The target borrows the processor's engines and markers by reference, and its callbacks hold the
// processor by reference, so it must not outlive the processor. Building one copies no state,
// which is why the wrappers below make a new one for each call.
OutputProfileOperationTarget outputProfileTargetOf (VexlaAudioProcessor& processor)
{
    return {processor.editEngine, processor.audioEngine, processor.externalChangeCounter, processor.lastExternalChangeMs,
            [&processor] (const juce::String& id, bool saveCurrentMasks, bool restoreSavedMasks)
            { return processor.setActiveOutputProfile (id, saveCurrentMasks, restoreSavedMasks); },
            [&processor] (const juce::AudioProcessor::ChangeDetails& details)
            { processor.updateHostDisplay (details); }};
}

void noteExternalProfileChange (VexlaAudioProcessor& processor, bool notifyHost)
{
    // A named local is needed because the overload takes a non-const reference, which a temporary
    // cannot bind to.
    auto target = outputProfileTargetOf (processor);
    noteExternalProfileChange (target, notifyHost);
}

void noteOwnProfileChange (VexlaAudioProcessor& processor, bool notifyHost)
{
    auto target = outputProfileTargetOf (processor);
    noteOwnProfileChange (target, notifyHost);
}

juce::Result handleOutputProfileOperation (VexlaAudioProcessor& processor, const juce::String& operation, const juce::var& payload, Response& response)
{
    auto target = outputProfileTargetOf (processor);
    // The argument's type selects the overload that does the work, so this call does not come back
    // to itself.
    return handleOutputProfileOperation (target, operation, payload, response);
}

// Adds nothing of its own; the folder reload and the dispatch happen in the overload for the
// target.
juce::Result handleOutputProfileTool (VexlaAudioProcessor& processor, const juce::String& operation, const juce::var& payload, Response& response)
{
    return handleOutputProfileOperation (processor, operation, payload, response);
}
