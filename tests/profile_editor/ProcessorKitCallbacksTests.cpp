/*
 * Drives the callbacks that save, delete, activate and list kits, capture a played note and
 * audition sounds, against a processor that owns an edit engine and an audio engine. A kit usually
 * starts in sixRowKit, passes through save(), and is then judged by the returned message, the
 * conflict flag, the files on disk, both engines and the processor's change counter. Refusals are
 * proved by comparing snapshots taken before and after the call. Kits stay stored for the length
 * of a test, so the order of steps matters. Changing or deleting a stored kit needs its current
 * revision, since an outdated one counts as a conflict.
 */
#include "processor/NoteCapture.h"
#include "processor/OutputProfileOperations.h"
#include "processor/ProcessorFixture.h"
#include "profile_editor/KitProfileSaving.h"
#include "profile_editor/ProcessorKitCallbacks.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProfileValidation.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <sys/stat.h>

using DeviceProfiles::DeviceProfile;
using DeviceProfiles::NoteChoice;

namespace
{
// Permission bits of the path itself: lstat does not follow a symbolic link, so a link in place of
// the file would show its own mode.
int modeOf (const juce::File& file)
{
    // The struct keyword is needed because stat is also the name of a function. The empty braces
    // zero the fields, so a failed lstat gives mode 0 besides the failed expectation.
    struct stat info
    {
    };
    EXPECT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0) << file.getFullPathName();
    // The mask drops the file type bits and keeps the permissions, so a regular file with 0100600
    // gives 0600.
    return (int)(info.st_mode & 07777);
}

/** Every file of the user profile folder with its bytes. */
std::map<juce::String, juce::MemoryBlock> folderBytes()
{
    // The map sorts by file name, so two snapshots compare equal whatever order the folder was
    // listed in. A folder that does not exist gives an empty map.
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& file : DeviceProfiles::userProfilesFolder().findChildFiles (juce::File::findFiles, false))
        file.loadFileAsData (files[file.getFileName()]);
    return files;
}

/** What an engine plays from: its selection and the revision of every kit it knows. */
juce::StringArray engineState (PatternEngine& engine)
{
    // The catalog is read under the engine's lock, so the selection and the kit revisions belong
    // to the same moment.
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    juce::StringArray state{engine.catalog.selectedId};
    for (const auto& kit : engine.catalog.profiles)
        state.add (kit.id + "=" + DeviceProfiles::profileRevision (kit));
    return state;
}

/** A user kit with one sound per row (notes 36, 38, 45, 39, 42, 46) on channel 10. */
DeviceProfile sixRowKit (const juce::String& name)
{
    // The id stays empty, as suits a kit that was never stored. Rows are numbered from 0 here,
    // while sound names and error messages count from 1.
    DeviceProfile kit;
    kit.name = name;
    kit.isFactory = true; // the save clears it
    const int notes[] = {36, 38, 45, 39, 42, 46};
    for (int row = 0; row < 6; ++row)
    {
        auto& mapping = kit.instruments[row];
        // No sound is flagged as default; the save derives the flags from defaultIndex.
        mapping.choices.push_back ({notes[row], "Sound " + std::to_string (row + 1), false});
        mapping.channel = 10;
    }
    return kit;
}

// Unnamed sounds on consecutive notes. With 129 sounds from note 0 the last note is 128, which is
// out of range too, so the message expected for that case also shows that the count is checked
// before the notes.
std::vector<NoteChoice> soundsFrom (int firstNote, int count)
{
    std::vector<NoteChoice> sounds;
    for (int i = 0; i < count; ++i)
        sounds.push_back ({firstNote + i, "", false});
    return sounds;
}

// Counts copies of the text, not bytes: 128 copies of a two-byte character make 256 bytes.
juce::String repeated (const juce::String& text, int times)
{
    juce::String result;
    for (int i = 0; i < times; ++i)
        result << text;
    return result;
}

// Has the 64-digit form of a revision, so it passes the check of the form and reaches the
// comparison with the store, where it is expected to match nothing.
const juce::String anyRevision = repeated ("a", 64);

// Members are built in order of declaration, so the processor and the undo counter must come
// before the callbacks, which refer to both. They are destroyed in reverse, so the callbacks go
// first. GoogleTest makes a new fixture for each test, which is why some tests can expect a change
// counter of exactly 0 or 1.
class ProcessorKitCallbacks : public ::testing::Test
{
protected:
    std::unique_ptr<VexlaAudioProcessor> processor = vexla::test::makeProcessor();
    int undoRestarts = 0;
    DeviceProfileOverlay::Callbacks callbacks = makeProcessorKitCallbacks (*processor, {{}, [this]
                                                                                        { ++undoRestarts; }});

    /** Saves a kit; the kit is replaced by the stored one on success. */
    juce::Result save (DeviceProfile& kit, bool createNew, const juce::String& revision, bool& conflict)
    {
        // conflict is purely an output. Tests set it to the opposite of the expected value first,
        // so a save that forgot to write it would be noticed.
        return callbacks.saveProfile (kit, createNew, revision, conflict);
    }

    // Stores a new kit, which also becomes the active one, and returns it with the name and id the
    // save gave it. A new kit has no earlier revision, hence the empty one.
    DeviceProfile createKit (const juce::String& name)
    {
        auto kit = sixRowKit (name);
        bool conflict = true;
        const auto result = save (kit, true, {}, conflict);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_FALSE (conflict);
        return kit;
    }

    juce::String activeOn (PatternEngine& engine) { return selectedProfileIdOf (engine); }

    // Runs the audition queue for one block of 512 samples at 48 kHz, about 10.7 ms, and returns
    // the MIDI it produced in order. Besides reading the messages, this takes waiting entries off
    // the queue, which the queue test depends on.
    std::vector<juce::MidiMessage> auditionBlock()
    {
        juce::MidiBuffer midi;
        processor->auditionQueue.process (midi, 512, 48000.0);
        std::vector<juce::MidiMessage> messages;
        for (const auto metadata : midi)
            messages.push_back (metadata.getMessage());
        return messages;
    }
};
} // namespace

// A refused save must leave no trace: no file, no engine change, no change signal, and the
// caller's kit still as typed so that the edits can be corrected and saved again.
TEST_F (ProcessorKitCallbacks, RefusedSavesChangeNeitherTheFolderNorTheEngines)
{
    createKit ("Existing"); // the folder exists and holds a kit

    // One refused save: the change made to a good kit, how it is saved, and the message and
    // conflict flag expected.
    struct Case
    {
        const char* what;
        std::function<void (DeviceProfile&)> change;
        bool createNew;
        juce::String revision;
        juce::String message;
        bool conflict;
    };
    // The letter é takes two bytes in UTF-8, so it tells a limit in bytes from one in characters:
    // 128 of them plus one "a" are 129 characters but 257 bytes.
    const juce::String e (juce::CharPointer_UTF8 ("\xc3\xa9"));
    // Validation cases save as a new kit and break one rule of the good kit. The last three save
    // over a kit instead. There, a 63-digit revision is refused for its form before the missing
    // kit is noticed, while 64 digits get as far as the store and report the removal, the one real
    // conflict in the table. A default index must be below the number of sounds, so 1 is already
    // too high for a row with one sound.
    const std::vector<Case> cases{
        {"257-byte name", [&] (DeviceProfile& k)
         { k.name = repeated (e, 128) + "a"; },
         true,
         {},
         "Profile name is too long.",
         false},
        {"spaces only", [] (DeviceProfile& k)
         { k.name = "   "; },
         true,
         {},
         "Enter a profile name.",
         false},
        {"129 sounds", [] (DeviceProfile& k)
         { k.instruments[0].choices = soundsFrom (0, 129); },
         true,
         {},
         "Row 1: use 1 to 128 sound variants.",
         false},
        {"no sounds", [] (DeviceProfile& k)
         { k.instruments[3].choices.clear(); },
         true,
         {},
         "Row 4: use 1 to 128 sound variants.",
         false},
        {"missing row", [] (DeviceProfile& k)
         { k.instruments.erase (5); },
         true,
         {},
         "Row 6: use 1 to 128 sound variants.",
         false},
        {"default = count", [] (DeviceProfile& k)
         { k.instruments[2].defaultIndex = 1; },
         true,
         {},
         "Row 3: invalid default note or channel.",
         false},
        {"negative default", [] (DeviceProfile& k)
         { k.instruments[2].defaultIndex = -1; },
         true,
         {},
         "Row 3: invalid default note or channel.",
         false},
        {"channel 0", [] (DeviceProfile& k)
         { k.instruments[4].channel = 0; },
         true,
         {},
         "Row 5: invalid default note or channel.",
         false},
        {"channel 17", [] (DeviceProfile& k)
         { k.instruments[4].channel = 17; },
         true,
         {},
         "Row 5: invalid default note or channel.",
         false},
        {"note 36 twice in the snare row", [] (DeviceProfile& k)
         { k.instruments[1].choices = {{36, "A", false}, {37, "B", false}, {36, "C", false}}; },
         true,
         {},
         "Row 2: MIDI note 36 is already used by another variant.",
         false},
        {"note 128", [] (DeviceProfile& k)
         { k.instruments[0].choices[0].note = 128; },
         true,
         {},
         "Row 1: MIDI note must be from 0 to 127.",
         false},
        {"note -1", [] (DeviceProfile& k)
         { k.instruments[0].choices[0].note = -1; },
         true,
         {},
         "Row 1: MIDI note must be from 0 to 127.",
         false},
        {"257-byte sound name", [] (DeviceProfile& k)
         { k.instruments[1].choices[0].label = std::string (257, 'x'); },
         true,
         {},
         "Row 2: variant name is too long.",
         false},
        {"63-digit revision of a kit that is gone", [] (DeviceProfile& k)
         { k.id = "user_gone"; },
         false, repeated ("a", 63), "Reload the profile before saving it.", false},
        {"factory kit", [] (DeviceProfile& k)
         { k.id = "gm_standard"; },
         false, anyRevision, "Factory profiles are read-only. Save a personal kit copy.", false},
        {"64-digit revision of a kit that is gone", [] (DeviceProfile& k)
         { k.id = "user_gone"; },
         false, anyRevision, "The profile was removed. Your edits have been kept.", true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Snapshots are taken anew for the case, so a failure is reported under the case that
        // caused it and not under those that follow.
        const auto filesBefore = folderBytes();
        const auto editBefore = engineState (processor->editEngine);
        const auto audioBefore = engineState (processor->audioEngine);
        const auto counterBefore = processor->externalChangeCounter.load();

        auto kit = sixRowKit ("Refused");
        c.change (kit);
        // Copied after the change, because some cases alter the name or the id and those altered
        // values are what must survive.
        const auto original = kit;
        // Starts as the wrong answer, so the check below passes only if the save sets the flag.
        bool conflict = !c.conflict;
        const auto result = save (kit, c.createNew, c.revision, conflict);

        EXPECT_EQ (result.getErrorMessage(), c.message);
        EXPECT_EQ (conflict, c.conflict);
        EXPECT_EQ (kit.name, original.name);
        EXPECT_EQ (kit.id, original.id);
        EXPECT_TRUE (kit.isFactory) << "the caller's kit is untouched";
        EXPECT_TRUE (folderBytes() == filesBefore);
        EXPECT_EQ (engineState (processor->editEngine), editBefore);
        EXPECT_EQ (engineState (processor->audioEngine), audioBefore);
        EXPECT_EQ (processor->externalChangeCounter.load(), counterBefore);
    }
}

// The accepted side of the limits refused above. A note may appear in two rows, since duplicates
// are refused only within one row.
TEST_F (ProcessorKitCallbacks, LimitsThemselvesAreAccepted)
{
    const juce::String e (juce::CharPointer_UTF8 ("\xc3\xa9"));
    const std::vector<std::pair<const char*, std::function<void (DeviceProfile&)>>> cases{
        {"256-byte name", [&] (DeviceProfile& k)
         { k.name = repeated (e, 128); }},
        {"128 sounds", [] (DeviceProfile& k)
         { k.instruments[0].choices = soundsFrom (0, 128); }},
        {"channels 1 and 16", [] (DeviceProfile& k)
         { k.instruments[0].channel = 1; k.instruments[5].channel = 16; }},
        {"one note in two rows", [] (DeviceProfile& k)
         { k.instruments[1].choices[0].note = 36; }},
        {"256-byte sound name", [] (DeviceProfile& k)
         { k.instruments[1].choices[0].label = std::string (256, 'x'); }},
    };
    for (const auto& [what, change] : cases)
    {
        SCOPED_TRACE (what);
        // These kits pile up in one store, and four of them ask for the same name. That works
        // because a new kit's name is made unique instead of being refused.
        auto kit = sixRowKit ("Accepted");
        change (kit);
        bool conflict = true;
        const auto result = save (kit, true, {}, conflict);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_FALSE (conflict);
    }
}

// Follows a new kit through everything the save fills in: name, id, sound names, default flags,
// file and selection.
TEST_F (ProcessorKitCallbacks, ANewKitGetsAFreeNameAFreshIdAndBecomesActive)
{
    createKit ("Test Kit");
    EXPECT_EQ (createKit ("Test Kit").name, "Test Kit (2)");

    const auto counterBefore = processor->externalChangeCounter.load();
    // The outer spaces are trimmed and the comparison ignores case, so this clashes with "Test
    // Kit" and "Test Kit (2)" and becomes "test kit (3)", keeping its own lower case.
    auto kit = sixRowKit ("  test kit  ");
    // Note 40 is 3 * 12 + 4, the E of the octave numbered 1 when middle C (60) is C3, hence the
    // name E1 for the blank entry. The trailing space of "Rim " shows that sound names are not
    // trimmed.
    kit.instruments[1].choices = {{40, "  ", false}, {41, "Rim ", false}};
    kit.instruments[1].defaultIndex = 1;
    kit.legacyFactory = true;
    bool conflict = true;
    ASSERT_TRUE (save (kit, true, {}, conflict).wasOk());

    EXPECT_EQ (kit.name, "test kit (3)");
    EXPECT_TRUE (std::regex_match (kit.id.toStdString(), std::regex ("^user_[0-9a-f]{32}$"))) << kit.id;
    EXPECT_FALSE (kit.isFactory);
    EXPECT_FALSE (kit.legacyFactory);
    EXPECT_EQ (kit.instruments[1].choices[0].label, "E1") << "an empty name becomes the note's";
    EXPECT_EQ (kit.instruments[1].choices[1].label, "Rim ") << "other names stay as typed";
    EXPECT_FALSE (kit.instruments[1].choices[0].isDefault);
    EXPECT_TRUE (kit.instruments[1].choices[1].isDefault);

    const auto file = DeviceProfiles::userProfileFile (kit.id);
    ASSERT_TRUE (file.existsAsFile());
    // Only the owner may read or write the kit file, and only the owner may enter the folder.
    EXPECT_EQ (modeOf (file), 0600);
    EXPECT_EQ (modeOf (DeviceProfiles::userProfilesFolder()), 0700);
    EXPECT_EQ (activeOn (processor->editEngine), kit.id);
    EXPECT_EQ (activeOn (processor->audioEngine), kit.id);
    // Storing and activating together count as one change, so other views refresh once.
    EXPECT_EQ (processor->externalChangeCounter.load(), counterBefore + 1);
}

// Tests the naming rule directly on a list of kits, without saving anything. The name with its
// number must fit in 256 bytes.
TEST_F (ProcessorKitCallbacks, UniqueNamesAreCutByWholeCharactersToFit)
{
    const juce::String e (juce::CharPointer_UTF8 ("\xc3\xa9"));
    const auto longName = repeated ("a", 255);
    std::vector<DeviceProfile> kits (1);
    kits[0].name = longName.toUpperCase();
    // The suffix " (2)" takes 4 bytes, which leaves 252 of the 255 for the name. The stored name
    // is in capitals, so the clash is found regardless of case.
    EXPECT_EQ (KitProfileSaving::uniqueKitName (longName, kits), repeated ("a", 252) + " (2)");

    // 127 two-byte characters and one byte: cutting must not split a character.
    const auto wide = repeated (e, 127) + "b";
    kits[0].name = wide;
    const auto unique = KitProfileSaving::uniqueKitName (wide, kits);
    // The name has 127 * 2 + 1 = 255 bytes and 252 may stay. Dropping the "b" and one two-byte
    // character gives 126 * 2 = 252, and 256 with the suffix.
    EXPECT_EQ (unique, repeated (e, 126) + " (2)");
    EXPECT_LE ((int)unique.getNumBytesAsUTF8(), 256);

    // Now the shortened name with (2) is taken as well, so the number goes up while the cut stays
    // the same.
    kits.resize (2);
    kits[1].name = repeated (e, 126) + " (2)";
    EXPECT_EQ (KitProfileSaving::uniqueKitName (wide, kits), repeated (e, 126) + " (3)");
    EXPECT_EQ (KitProfileSaving::uniqueKitName ("Free", kits), "Free");
}

// Saving over a kit works as long as the revision passed in is the one on disk, and fails without
// touching the file once someone else has written it.
TEST_F (ProcessorKitCallbacks, TheActiveKitSavesTwiceAndAnOutsideRewriteIsAConflict)
{
    auto kit = createKit ("Mine");
    for (const auto channel : {3, 4})
    {
        kit.instruments[0].channel = channel;
        bool conflict = true;
        // The revision is read again for the second round, because the first save changed the file
        // and with it the revision.
        const auto result = save (kit, false, DeviceProfiles::storedProfileRevision (kit.id), conflict);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_FALSE (conflict);
        EXPECT_EQ (processor->editEngine.findProfile (kit.id)->instruments[0].channel, channel);
        EXPECT_EQ (processor->audioEngine.findProfile (kit.id)->instruments[0].channel, channel) << "the active kit's new channels play";
    }

    // Plays the part of the revision an editor remembers from loading. The outside save uses it
    // up: it succeeds with it and leaves a different one on disk.
    const auto loadedRevision = DeviceProfiles::storedProfileRevision (kit.id);
    auto outside = kit;
    outside.name = "Written elsewhere";
    ASSERT_TRUE (processor->editEngine.saveUserProfile (outside, loadedRevision));
    // Holds the outside version, so the end of the test can show that the refused save did not
    // overwrite it.
    juce::MemoryBlock otherBytes;
    DeviceProfiles::userProfileFile (kit.id).loadFileAsData (otherBytes);

    kit.name = "My edit";
    bool conflict = false;
    EXPECT_EQ (save (kit, false, loadedRevision, conflict).getErrorMessage(), "The profile changed elsewhere. Your edits have been kept.");
    EXPECT_TRUE (conflict);
    // The edit stays in the caller's kit and can still be saved after a reload.
    EXPECT_EQ (kit.name, "My edit");
    juce::MemoryBlock after;
    DeviceProfiles::userProfileFile (kit.id).loadFileAsData (after);
    EXPECT_TRUE (after == otherBytes);
}

// Storing and activating a new kit succeed or fail together: if activation fails, no kit file may
// stay behind.
TEST_F (ProcessorKitCallbacks, ANewKitThatCannotBeActivatedIsRemovedAgain)
{
    auto target = outputProfileTargetOf (*processor);
    // Replaces activation with one that always fails. The test then calls saveKit itself, because
    // the fixture's callbacks do not use this altered target.
    target.setActiveOutputProfile = [] (const juce::String&, bool, bool)
    { return false; };
    const auto filesBefore = folderBytes();
    const auto audioBefore = engineState (processor->audioEngine);

    auto kit = sixRowKit ("Doomed");
    bool conflict = true;
    EXPECT_EQ (KitProfileSaving::saveKit (target, kit, true, {}, conflict).getErrorMessage(), "Could not activate the new profile. Your edits have been kept.");
    EXPECT_FALSE (conflict);
    // Without an id the kit still counts as unsaved, so the caller can try again to save it as
    // new.
    EXPECT_TRUE (kit.id.isEmpty());
    EXPECT_TRUE (folderBytes() == filesBefore);
    EXPECT_EQ (engineState (processor->audioEngine), audioBefore);
    EXPECT_EQ (processor->externalChangeCounter.load(), 0u);
}

// Goes through the refusals first and the real deletion last, all on one stored kit.
TEST_F (ProcessorKitCallbacks, DeletingChecksTheRevisionAndTheStore)
{
    const auto kit = createKit ("Mine");
    const auto revision = DeviceProfiles::storedProfileRevision (kit.id);
    bool conflict = true;

    // One digit short, so the revision is refused for its form, and that is not a conflict.
    EXPECT_EQ (callbacks.deleteProfile (kit.id, revision.dropLastCharacters (1), conflict).getErrorMessage(), "Reload the profile before deleting it.");
    EXPECT_FALSE (conflict);
    EXPECT_EQ (callbacks.deleteProfile (kit.id, anyRevision, conflict).getErrorMessage(), "The profile changed elsewhere. Reload it before deleting.");
    EXPECT_TRUE (conflict);
    EXPECT_EQ (callbacks.deleteProfile ("not an id", anyRevision, conflict).getErrorMessage(), "Could not delete the profile.");
    // The call before left the flag true, so this also shows that a later failure of another kind
    // clears it.
    EXPECT_FALSE (conflict);
    EXPECT_TRUE (DeviceProfiles::userProfileFile (kit.id).existsAsFile());

    const auto counterBefore = processor->externalChangeCounter.load();
    // The revision read at the start still holds, because none of the refused calls changed the
    // file. Deleting the active kit moves both engines to gm_standard.
    ASSERT_TRUE (callbacks.deleteProfile (kit.id, revision, conflict).wasOk());
    EXPECT_FALSE (DeviceProfiles::userProfileFile (kit.id).exists());
    EXPECT_EQ (activeOn (processor->editEngine), "gm_standard");
    EXPECT_EQ (activeOn (processor->audioEngine), "gm_standard");
    EXPECT_EQ (processor->externalChangeCounter.load(), counterBefore + 1);
}

// An unknown kit must cause no side effects, while a successful activation resets whatever
// depended on the old kit.
TEST_F (ProcessorKitCallbacks, ActivatingAKitRestartsUndoAndReloadsThePlayingPattern)
{
    EXPECT_EQ (callbacks.activateProfile ("no_such_kit").getErrorMessage(), "Could not activate the profile.");
    EXPECT_EQ (undoRestarts, 0);
    EXPECT_EQ (processor->externalChangeCounter.load(), 0u);

    // Marks two values that activation must reset. A pattern index of -1 means none is loaded, so
    // the playing pattern is loaded again for the new kit, and a row preview of 0 means there is
    // none.
    processor->loadedPatternIndex = 3;
    processor->editEngine.rowPreview[2] = 99;
    ASSERT_TRUE (callbacks.activateProfile ("multi_channel").wasOk());
    EXPECT_EQ (activeOn (processor->editEngine), "multi_channel");
    EXPECT_EQ (activeOn (processor->audioEngine), "multi_channel");
    EXPECT_EQ (processor->loadedPatternIndex.load(), -1);
    EXPECT_EQ (processor->editEngine.rowPreview[2].load(), 0);
    EXPECT_EQ (undoRestarts, 1);
    EXPECT_EQ (processor->externalChangeCounter.load(), 1u);
    EXPECT_EQ (callbacks.activeProfileId(), "multi_channel");
}

// Two signals are told apart: the counter goes up for any kit change, while lastExternalChangeMs
// is set just for changes that come from outside the window.
TEST_F (ProcessorKitCallbacks, TheWindowsOwnKitActionsAreNoOutsideChangeButTheAssistantsAre)
{
    struct Case
    {
        const char* what;
        std::function<void()> act;
        bool outside;
    };
    // Shared by the cases, which must run in this order: "create" fills in the id that "save
    // again" and "delete" use. "activate" selects another kit in between, so the deleted one is no
    // longer active.
    juce::String kitId;
    const std::vector<Case> cases{
        {"create", [&]
         { kitId = createKit ("Mine").id; },
         false},
        {"save again", [&]
         {
             auto kit = *processor->editEngine.findProfile (kitId);
             bool conflict = false;
             EXPECT_TRUE (save (kit, false, DeviceProfiles::storedProfileRevision (kitId), conflict).wasOk());
         },
         false},
        {"activate", [&]
         { EXPECT_TRUE (callbacks.activateProfile ("multi_channel").wasOk()); },
         false},
        {"delete", [&]
         {
             bool conflict = false;
             EXPECT_TRUE (callbacks.deleteProfile (kitId, DeviceProfiles::storedProfileRevision (kitId), conflict).wasOk());
         },
         false},
        {"assistant activates", [&]
         {
             trovik::McpPluginBridge::ProductResourceResponse response;
             juce::DynamicObject::Ptr payload = new juce::DynamicObject();
             payload->setProperty ("profileId", "gm_standard");
             EXPECT_TRUE (handleOutputProfileOperation (*processor, "vexla_set_active_output_profile", payload.get(), response).wasOk());
         },
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Cleared before the action, so a value other than 0 afterwards can only come from this
        // case.
        processor->lastExternalChangeMs = 0;
        const auto counterBefore = processor->externalChangeCounter.load();
        c.act();
        EXPECT_EQ (processor->externalChangeCounter.load(), counterBefore + 1) << "other views refresh";
        EXPECT_EQ (processor->lastExternalChangeMs != 0, c.outside);
    }
}

// The revision starts at 1 and rises when the folder's contents change, not when it is asked for,
// so a caller can keep its list while the number stays the same.
TEST_F (ProcessorKitCallbacks, TheKitListIsCachedUntilTheFolderChanges)
{
    const auto first = callbacks.profilesRevision();
    EXPECT_EQ (first, 1u);
    EXPECT_EQ (callbacks.profilesRevision(), 1u);
    const auto factoryCount = callbacks.listProfiles().size();

    const auto kit = createKit ("Listed");
    EXPECT_EQ (callbacks.profilesRevision(), 2u);
    const auto kits = callbacks.listProfiles();
    ASSERT_EQ (kits.size(), factoryCount + 1);
    // gm_standard keeps the first place even after a user kit has been added.
    EXPECT_EQ (kits[0].id, "gm_standard");
    EXPECT_TRUE (std::any_of (kits.begin(), kits.end(), [&] (const DeviceProfile& k)
                              { return k.id == kit.id; }));
}

// One 64-bit word holds the whole capture: the token in the upper 56 bits and the state in the
// lowest 8. A call whose token is not the current one must leave the word alone.
TEST_F (ProcessorKitCallbacks, NoteCaptureTokensWrapAndStaleTokensDoNothing)
{
    auto& word = processor->noteCaptureState;
    // Puts the token at its largest value, 2^56 - 1. The shift has to be done on a 64-bit number,
    // because an int is too narrow for it.
    word = ((std::uint64_t (1) << 56) - 1) << 8;
    // The token wraps to 1 and skips 0, which stands for no capture. The word is then 1 * 256 + 1
    // = 257, where the low 1 means waiting for a note.
    EXPECT_EQ (callbacks.beginNoteCapture(), 1u);
    EXPECT_EQ (word.load(), 256u + 1u);

    // Beginning again replaces the token, so the first of these two is outdated before the note
    // arrives.
    const auto stale = callbacks.beginNoteCapture();
    const auto current = callbacks.beginNoteCapture();
    juce::MidiBuffer incoming;
    incoming.addEvent (juce::MidiMessage::noteOn (3, 50, (juce::uint8)90), 0);
    captureHostNote (word, incoming);
    const auto captured = word.load();

    EXPECT_FALSE (callbacks.pollCapturedNote (stale).has_value());
    callbacks.cancelNoteCaptureToken (stale);
    EXPECT_FALSE (callbacks.pollCapturedNote (0).has_value());
    callbacks.cancelNoteCaptureToken (0);
    EXPECT_EQ (word.load(), captured);

    EXPECT_EQ (callbacks.pollCapturedNote (current), std::optional<int> (50));
    EXPECT_FALSE (callbacks.pollCapturedNote (current).has_value()) << "a note is taken once";
    // The token stays in the upper bits and the low byte returns to 0, so nothing is waiting and a
    // second poll finds no note.
    EXPECT_EQ (word.load(), current << 8);
}

TEST_F (ProcessorKitCallbacks, AuditionsRefuseAFullQueueAndAHeldPushFlushes)
{
    ASSERT_TRUE (callbacks.startHeldAudition (60, 1));
    // Plays the held note on and empties the queue, so the loop below can fill it to its full
    // capacity.
    auditionBlock();

    for (int i = 0; i < AuditionQueue::capacity; ++i)
        ASSERT_TRUE (callbacks.auditionNoteOn (70, 2)) << i;
    EXPECT_FALSE (callbacks.auditionNoteOn (71, 2));
    // The new held note is refused for lack of room, but the attempt still asks for the old one to
    // be released, so no note is left hanging.
    EXPECT_FALSE (callbacks.startHeldAudition (72, 2));

    const auto messages = auditionBlock();
    ASSERT_FALSE (messages.empty());
    EXPECT_TRUE (messages.front().isNoteOff() && messages.front().getNoteNumber() == 60) << "the held note is flushed";
    for (const auto& m : messages)
        EXPECT_TRUE (m.getNoteNumber() == 60 || m.getNoteNumber() == 70) << m.getDescription();

    // The block above made room again, so these refusals come from the ranges: notes 0 to 127,
    // channels 1 to 16.
    EXPECT_FALSE (callbacks.auditionNoteOn (128, 1));
    EXPECT_FALSE (callbacks.auditionNoteOn (60, 17));
    EXPECT_FALSE (callbacks.startHeldAudition (60, 0));
}

// Previews must appear in both engines alike, and an invalid row, note or channel must set
// neither.
TEST_F (ProcessorKitCallbacks, RowPreviewsReachBothEnginesOnlyWhenValid)
{
    auto previews = [this]
    {
        std::vector<int> values;
        for (auto* engine : {&processor->editEngine, &processor->audioEngine})
            for (const auto& slot : engine->rowPreview)
                values.push_back (slot.load());
        return values;
    };
    // Two engines with six rows each give 12 slots, and 0 means no preview.
    const std::vector<int> none (12, 0);

    // Each entry breaks one limit: the row above and below its range, then the channel, then the
    // note.
    for (const auto& [row, note, channel] : std::vector<std::tuple<int, int, int>>{{6, 40, 10}, {-1, 40, 10}, {2, 40, 0}, {2, 40, 17}, {2, 128, 10}, {2, -1, 10}})
    {
        callbacks.setRowPreview (row, note, channel);
        EXPECT_EQ (previews(), none) << row << " " << note << " " << channel;
    }

    callbacks.setRowPreview (2, 40, 10);
    // Channel and note share one number: 10 * 256 + 40 + 1 = 2601.
    EXPECT_EQ (processor->editEngine.rowPreview[2].load(), 10 * 256 + 40 + 1);
    EXPECT_EQ (processor->audioEngine.rowPreview[2].load(), 10 * 256 + 40 + 1);
    callbacks.clearRowPreviews();
    EXPECT_EQ (previews(), none);
}

TEST_F (ProcessorKitCallbacks, QuestionsWithoutAWindowAnswerNo)
{
    // Neither a yes nor a no, so the check also proves that the callback ran. It must run before
    // showKitMessage returns, since it writes to this local variable.
    int answer = -1;
    callbacks.showKitMessage (juce::MessageBoxOptions().withTitle ("Delete?").withButton ("Delete").withButton ("Cancel"), [&answer] (int a)
                              { answer = a; });
    EXPECT_EQ (answer, 0);
}
