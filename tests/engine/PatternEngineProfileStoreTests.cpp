/*
 * Tests saving, deleting and reloading user profiles as JSON files, and what that does to the
 * engine's catalog, enabled variants and channels. A caller passes the revision it last read,
 * which is the SHA-256 of the stored bytes. If that no longer matches, the call fails and sets the
 * conflict flag, while an empty revision skips the comparison. Several engines share the same
 * folder, so a second PatternEngine or a child process can play the other writer. The last tests
 * cover row notes, channels and the learning of notes the selected profile lacks.
 */
#include "engine/PatternEngine.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProfileValidation.h"
#include "support/ChildProcessEntry.h"
#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace DeviceProfiles;

namespace
{
// lstat describes a symbolic link itself, not its target. The mask keeps the permission bits and
// drops the file type. If the call fails, the expectation reports it and the zeroed struct gives
// 0.
int modeOf (const juce::File& file)
{
    struct stat info
    {
    };
    EXPECT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0);
    return (int)(info.st_mode & 07777);
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

DeviceProfile userProfile (const juce::String& id, const juce::String& name = "My Kit")
{
    DeviceProfile profile;
    profile.id = id;
    profile.name = name;
    profile.vendor = "Me";
    profile.isFactory = false;
    // Two kick choices, notes 36 and 35, with choice 0 as the default and channel 2. The snare has
    // note 38 on channel 3. Later tests rely on these numbers.
    profile.instruments[Vexla::BD] = {{{36, "Kick", true}, {35, "Kick 2", false}}, 0, 2};
    profile.instruments[Vexla::SN] = {{{38, "Snare", true}}, 0, 3};
    return profile;
}

std::vector<bool> maskOf (PatternEngine& engine, Vexla::Instrument row)
{
    return engine.getEnabledVariants()[row];
}
} // namespace

TEST (ProfileStore, SaveWritesAPrivateCrlfFileWhoseHashIsTheRevision)
{
    PatternEngine engine;
    const auto profile = userProfile ("my_kit");
    const auto counterBefore = profileStoreWriteCounter.load();

    ASSERT_TRUE (engine.saveUserProfile (profile, {}));
    // One save moves the counter by two, and so does a save refused for its revision; an ID that
    // is rejected outright does not move it.
    EXPECT_EQ (profileStoreWriteCounter.load(), counterBefore + 2);

    const auto folder = userProfilesFolder();
    const auto file = folder.getChildFile ("my_kit.json");
    // Folder and file are accessible to their owner only.
    EXPECT_EQ (modeOf (folder), 0700);
    EXPECT_EQ (modeOf (file), 0600);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary left behind";

    const auto bytes = bytesOf (file);
    const auto text = bytes.toString();
    EXPECT_EQ (text, trovik::json::toText (outputProfileToVar (profile), trovik::json::Layout::multiLine, 15)) << "keys in writer order";
    EXPECT_EQ (static_cast<const char*> (bytes.getData())[0], '{') << "no byte-order mark";
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once each CRLF is taken out, a newline that is left would be a bare one.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);

    // The same hash comes from the file's bytes, from the profile in memory and from the stored
    // revision, so a writer can compare what it holds with what is on disk.
    const auto hash = juce::SHA256 (bytes.getData(), bytes.getSize()).toHexString();
    EXPECT_EQ (hash, profileRevision (profile));
    EXPECT_EQ (hash, storedProfileRevision ("my_kit"));

    const auto listed = engine.findProfile ("my_kit");
    ASSERT_TRUE (listed.has_value());
    EXPECT_FALSE (listed->isFactory);
    EXPECT_EQ (listed->name, "My Kit");
}

TEST (ProfileStore, SavingTheSameBodyAgainChangesNothingOnDisk)
{
    PatternEngine engine;
    const auto profile = userProfile ("same");
    ASSERT_TRUE (engine.saveUserProfile (profile, {}));

    const auto file = userProfilesFolder().getChildFile ("same.json");
    const auto before = bytesOf (file);
    const auto catalogRevision = engine.catalog.revision;

    ASSERT_TRUE (engine.saveUserProfile (profile, storedProfileRevision ("same")));
    EXPECT_EQ (bytesOf (file), before);
    // An unchanged catalog revision shows that saving identical content did not count as a change
    // to the catalog either.
    EXPECT_EQ (engine.catalog.revision, catalogRevision);

    // Starts as true, so the check below passes only if the reload really writes false to it.
    bool outputChanged = true;
    EXPECT_FALSE (engine.reloadProfilesIfChanged (&outputChanged, true));
    EXPECT_FALSE (outputChanged);
}

TEST (ProfileStore, AStaleRevisionIsRefusedAndTheOtherWritersBytesStay)
{
    PatternEngine engine;
    auto profile = userProfile ("shared");
    ASSERT_TRUE (engine.saveUserProfile (profile, {}));
    const auto readRevision = storedProfileRevision ("shared");

    // Another instance saves in between.
    PatternEngine other;
    auto theirs = profile;
    theirs.name = "Theirs";
    // This save succeeds because the revision is still current. From here on readRevision is stale
    // for the first engine.
    ASSERT_TRUE (other.saveUserProfile (theirs, readRevision));
    const auto file = userProfilesFolder().getChildFile ("shared.json");
    const auto theirBytes = bytesOf (file);

    profile.name = "Mine";
    bool conflict = false;
    const auto counterBefore = profileStoreWriteCounter.load();
    EXPECT_FALSE (engine.saveUserProfile (profile, readRevision, &conflict));
    EXPECT_TRUE (conflict);
    EXPECT_EQ (profileStoreWriteCounter.load(), counterBefore + 2) << "also counted when the check fails";
    EXPECT_EQ (bytesOf (file), theirBytes);

    // The current revision is accepted in upper case, so the hex digits are compared without
    // regard to case. The flag was left true by the refused save and has to be cleared here.
    EXPECT_TRUE (engine.saveUserProfile (profile, storedProfileRevision ("shared").toUpperCase(), &conflict));
    EXPECT_FALSE (conflict);
    EXPECT_EQ (engine.findProfile ("shared")->name, "Mine");
}

TEST (ProfileStore, RefusesBadIdsFactoryIdsExistingFilesAndLinks)
{
    PatternEngine engine;
    const auto counterBefore = profileStoreWriteCounter.load();

    // 129 characters is one more than allowed, as the save with 128 below shows. The others hold a
    // dot, a space or a path separator, or are empty.
    for (const auto& id : {juce::String::repeatedString ("a", 129), juce::String ("a.b"), juce::String ("a b"), juce::String ("../x"), juce::String()})
    {
        SCOPED_TRACE (id);
        bool conflict = true;
        EXPECT_FALSE (engine.saveUserProfile (userProfile (id), {}, &conflict));
        EXPECT_FALSE (conflict);
    }
    // The ID is checked first, before the counter moves or the folder is created. The folder check
    // also needs this test to start without a profiles folder.
    EXPECT_EQ (profileStoreWriteCounter.load(), counterBefore);
    EXPECT_FALSE (userProfilesFolder().exists());

    EXPECT_TRUE (engine.saveUserProfile (userProfile (juce::String::repeatedString ("a", 128)), {}));

    bool conflict = true;
    EXPECT_FALSE (engine.saveUserProfile (userProfile ("gm_standard"), {}, &conflict));
    EXPECT_FALSE (conflict);
    // With a revision given, the same factory ID is reported as a conflict, because no stored file
    // exists that could match it.
    EXPECT_FALSE (engine.saveUserProfile (userProfile ("gm_standard"), profileRevision (userProfile ("gm_standard")), &conflict));
    EXPECT_TRUE (conflict);
    EXPECT_FALSE (userProfilesFolder().getChildFile ("gm_standard.json").exists());

    ASSERT_TRUE (engine.saveUserProfile (userProfile ("exists"), {}));
    // The last argument forbids replacing an existing file. This refusal is not a conflict, since
    // no revision was passed.
    EXPECT_FALSE (engine.saveUserProfile (userProfile ("exists", "Other"), {}, &conflict, true));
    EXPECT_FALSE (conflict);
    EXPECT_EQ (engine.findProfile ("exists")->name, "My Kit");

    const auto outside = userProfilesFolder().getSiblingFile ("outside.txt");
    ASSERT_TRUE (outside.replaceWithText ("untouched"));
    const auto link = userProfilesFolder().getChildFile ("linked.json");
    // The link is created inside the profiles folder and points to the text file outside it. A
    // save that followed the link would overwrite that file, and one that replaced it would remove
    // the link.
    ASSERT_TRUE (outside.createSymbolicLink (link, true));
    EXPECT_FALSE (engine.saveUserProfile (userProfile ("linked"), {}));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (outside.loadFileAsString(), "untouched");
}

TEST (ProfileStore, NeverReadsOrReplacesASpecialFile)
{
    PatternEngine engine;
    ASSERT_TRUE (userProfilesFolder().createDirectory());
    const auto pipe = userProfilesFolder().getChildFile ("pipe.json");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Opening a FIFO for reading would block until a writer comes.
    EXPECT_EQ (storedProfileRevision ("pipe"), "");
    bool conflict = false;
    // The pipe has no readable revision, so the one passed cannot match and the refusal counts as
    // a conflict. Without a revision, as below, the save is still refused but without a conflict.
    EXPECT_FALSE (engine.saveUserProfile (userProfile ("pipe"), profileRevision (userProfile ("pipe")), &conflict));
    EXPECT_TRUE (conflict);
    EXPECT_FALSE (engine.saveUserProfile (userProfile ("pipe"), {}, &conflict));
    EXPECT_FALSE (conflict);
    // Fails if a regular file has taken the pipe's place.
    EXPECT_FALSE (pipe.existsAsFile() && trovik::files::isRegularFile (pipe));
    EXPECT_FALSE (engine.findProfile ("pipe").has_value());
}

VEXLA_CHILD_ENTRY (holdProfileStoreLock, [] (const juce::StringArray& args)
                   {
    // Runs in the child process. It takes the store lock, or exits with 2 after waiting five
    // seconds, then announces itself and holds the lock for the number of milliseconds in its
    // first argument.
    auto lock = makeProfileStoreLock();
    if (! lock.enter (5000))
        return 2;
    std::printf ("held\n");
    // Output to a pipe is buffered, so without the flush the parent would see the text only when
    // the child exits, after the lock has been released.
    std::fflush (stdout);
    juce::Thread::sleep (args[0].getIntValue());
    lock.exit();
    return 0; });

TEST (ProfileStore, ASaveWaitsWhileAnotherProcessHoldsTheStoreLock)
{
    PatternEngine engine;
    auto child = vexla::test::startChild ("holdProfileStoreLock", {"1500"});
    ASSERT_NE (child, nullptr);
    char buffer[8]{};
    // Waits for the five bytes of "held" and its newline. Starting the clock earlier could let the
    // save run before the child has the lock.
    ASSERT_GT (child->readProcessOutput (buffer, 5), 0);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (engine.saveUserProfile (userProfile ("waited"), {}));
    // The child holds the lock for 1500 ms from its announcement. Asking for only 800 leaves 700
    // ms for the parent to be slow in reading it and starting the clock.
    EXPECT_GT (juce::Time::getMillisecondCounterHiRes() - start, 800.0);

    child->waitForProcessToFinish (5000);
    EXPECT_EQ (child->getExitCode(), 0u);
}

TEST (ProfileStore, DeletingTheSelectedProfileSelectsGeneralMidi)
{
    PatternEngine engine;
    ASSERT_TRUE (engine.saveUserProfile (userProfile ("gone"), {}));
    ASSERT_TRUE (engine.selectProfile ("gone", false, false));
    // Enables only the second kick, which is not the default, so that the reset to the first one
    // is visible after the deletion.
    engine.setEnabledVariants ({{Vexla::BD, {false, true}}});

    bool conflict = true;
    EXPECT_FALSE (engine.deleteUserProfile ("gone", juce::String::repeatedString ("0", 64), &conflict));
    EXPECT_TRUE (conflict);

    EXPECT_TRUE (engine.deleteUserProfile ("gone", storedProfileRevision ("gone"), &conflict));
    EXPECT_FALSE (conflict);
    EXPECT_FALSE (userProfilesFolder().getChildFile ("gone.json").exists());
    EXPECT_FALSE (engine.findProfile ("gone").has_value());
    EXPECT_EQ (engine.catalog.selectedId, "gm_standard");
    EXPECT_EQ (maskOf (engine, Vexla::BD), (std::vector<bool>{true, false}));

    // Deleting a profile that is already gone fails, but it is not a conflict.
    EXPECT_FALSE (engine.deleteUserProfile ("gone", {}, &conflict));
    EXPECT_FALSE (conflict);
    EXPECT_FALSE (engine.deleteUserProfile ("gm_standard", {}, &conflict));
}

TEST (ProfileStore, ReportsFailureWhileAnotherFileStillListsTheId)
{
    PatternEngine engine;
    ASSERT_TRUE (engine.saveUserProfile (userProfile ("twin"), {}));

    const auto copy = userProfilesFolder().getChildFile ("copy-of-twin.json");
    // The copy has another file name but the same ID in its contents, and it is the contents that
    // list a profile under its ID.
    ASSERT_TRUE (userProfilesFolder().getChildFile ("twin.json").copyFileTo (copy));
    engine.reloadProfilesIfChanged();

    EXPECT_FALSE (engine.saveUserProfile (userProfile ("twin", "Renamed"), {})) << "the other file still lists the old twin";

    EXPECT_FALSE (engine.deleteUserProfile ("twin", {}));
    EXPECT_TRUE (engine.findProfile ("twin").has_value());

    ASSERT_TRUE (copy.deleteFile());
    EXPECT_TRUE (engine.saveUserProfile (userProfile ("twin", "Renamed"), {}));
}

TEST (ProfileStore, TheStoredRevisionStaysComparableAfterChannelsChangeInMemory)
{
    PatternEngine engine;
    const auto profile = userProfile ("active");
    ASSERT_TRUE (engine.saveUserProfile (profile, {}));
    ASSERT_TRUE (engine.selectProfile ("active", false, false));

    // Changes the selected profile in memory but not its file. Comparing the in-memory hash with
    // the stored one would therefore report a conflict where nobody else has written.
    engine.setRowChannels ({{Vexla::BD, 9}});
    const auto inMemory = *engine.findProfile ("active");
    EXPECT_NE (profileRevision (inMemory), storedProfileRevision ("active"));

    // Saved with unchanged stored channels: the channel set in memory keeps sounding.
    auto renamed = profile;
    renamed.name = "Renamed";
    ASSERT_TRUE (engine.saveUserProfile (renamed, storedProfileRevision ("active")));
    // The stored kick channel was 2 before and after this save, so the reload has no reason to
    // replace the 9 set in memory.
    EXPECT_EQ (engine.getRowChannels()[Vexla::BD], 9);

    // Saved with new channels: those sound.
    auto rerouted = renamed;
    rerouted.instruments[Vexla::BD].channel = 5;
    ASSERT_TRUE (engine.saveUserProfile (rerouted, storedProfileRevision ("active")));
    // This time the stored channel went from 2 to 5, so the stored value wins over the 9 in
    // memory.
    EXPECT_EQ (engine.getRowChannels()[Vexla::BD], 5);
    EXPECT_EQ (engine.getRowChannels()[Vexla::SN], 3);

    ASSERT_TRUE (engine.deleteUserProfile ("active", storedProfileRevision ("active")));
}

TEST (ProfileStore, ReloadResetsMasksOnlyWhenTheSelectedNotesChange)
{
    PatternEngine engine;
    auto profile = userProfile ("kit");
    ASSERT_TRUE (engine.saveUserProfile (profile, {}));
    ASSERT_TRUE (engine.selectProfile ("kit", false, false));

    const std::vector<bool> chosen{true, true}; // never a default mask
    const auto choose = [&]
    { engine.setEnabledVariants ({{Vexla::BD, chosen}}); };

    choose();
    profile.instruments[Vexla::BD].choices[0].label = "Relabelled";
    profile.instruments[Vexla::SN].channel = 7;
    ASSERT_TRUE (engine.saveUserProfile (profile, {}));
    EXPECT_EQ (maskOf (engine, Vexla::BD), chosen) << "labels and channels only";

    // Each change alone must reset the mask, even a new name, vendor or description that leaves
    // the notes as they are. Only the label and channel edits above keep it. The changes build up
    // in the same profile from one round to the next.
    for (const auto& change : std::vector<std::function<void (DeviceProfile&)>>{[] (DeviceProfile& p)
                                                                                { p.name = "New Name"; },
                                                                                [] (DeviceProfile& p)
                                                                                { p.vendor = "New Vendor"; },
                                                                                [] (DeviceProfile& p)
                                                                                { p.description = "New words"; },
                                                                                [] (DeviceProfile& p)
                                                                                { p.instruments[Vexla::BD].choices[1].note = 34; },
                                                                                [] (DeviceProfile& p)
                                                                                { p.instruments[Vexla::BD].defaultIndex = 1; }})
    {
        choose();
        change (profile);
        bool outputChanged = false;
        ASSERT_TRUE (engine.saveUserProfile (profile, {}));
        EXPECT_NE (maskOf (engine, Vexla::BD), chosen);
        // The save has already taken in its own change, so a reload straight after it finds
        // nothing new.
        EXPECT_FALSE (engine.reloadProfilesIfChanged (&outputChanged));
        EXPECT_FALSE (outputChanged);
    }
}

TEST (ProfileStore, ReloadReportsChangedOutputAndCarriesLearnedSounds)
{
    PatternEngine engine;
    engine.setVariantNotes ({{Vexla::BD, {36, 37}}});
    const auto learned = engine.findProfile ("gm_standard")->instruments.at (Vexla::BD).choices;
    // The factory kit already has two kick choices, 36 among them, so only 37 is new and is
    // appended as the third, not as a default.
    ASSERT_EQ (learned.size(), 3u);
    EXPECT_EQ (learned[2].note, 37);
    EXPECT_EQ (learned[2].label, "Saved MIDI 37");
    EXPECT_FALSE (learned[2].isDefault);

    ASSERT_TRUE (engine.saveUserProfile (userProfile ("other"), {}));
    // Saving another profile refreshes the catalog, and the learned note must be carried over
    // because it is not part of the factory definition.
    EXPECT_EQ (engine.findProfile ("gm_standard")->instruments.at (Vexla::BD).choices.size(), 3u);
    EXPECT_EQ (engine.findProfile ("other")->instruments.at (Vexla::BD).choices.size(), 2u);

    // A user profile never learns.
    ASSERT_TRUE (engine.selectProfile ("other", false, false));
    engine.setVariantNotes ({{Vexla::BD, {40}}});
    EXPECT_EQ (engine.findProfile ("other")->instruments.at (Vexla::BD).choices.size(), 2u);

    // Another process changes the selected profile's channel.
    PatternEngine writer;
    auto rerouted = userProfile ("other");
    rerouted.instruments[Vexla::BD].channel = 11;
    ASSERT_TRUE (writer.saveUserProfile (rerouted, {}));

    bool outputChanged = false;
    EXPECT_TRUE (engine.reloadProfilesIfChanged (&outputChanged, false));
    // The selected kick moved from channel 2 to 11, which changes where its notes go, so the
    // caller is told as well as the catalog being updated.
    EXPECT_TRUE (outputChanged);
    EXPECT_EQ (engine.getRowChannels()[Vexla::BD], 11);
}

TEST (PatternEngineSounds, RowNotesChannelsAndVariantNotes)
{
    PatternEngine engine;
    engine.setEnabledVariants ({});
    // With no variants enabled the row falls back to its default note.
    EXPECT_EQ (engine.getRowNote (Vexla::BD), 36);
    engine.setEnabledVariants ({{Vexla::BD, {false, true}}});
    EXPECT_EQ (engine.getRowNote (Vexla::BD), 35);
    EXPECT_EQ (engine.getVariantNotes()[Vexla::BD], (std::vector<int>{36, 35}));

    const auto channels = engine.getRowChannels();
    EXPECT_EQ (channels.at (Vexla::BD), 10);
    // Channels run from 1 to 16, so 0 and 17 are ignored, and so is 42, which is not a row.
    engine.setRowChannels ({{Vexla::BD, 0}, {Vexla::SN, 17}, {42, 3}});
    EXPECT_EQ (engine.getRowChannels(), channels);
    engine.setRowChannels ({{Vexla::SN, 4}});
    EXPECT_EQ (engine.getRowChannels().at (Vexla::SN), 4);

    // Both 36 and 35 are known already, and -1 and 128 lie outside the MIDI range of 0 to 127.
    engine.setVariantNotes ({{Vexla::BD, {36, 35, -1, 128}}});
    EXPECT_EQ (maskOf (engine, Vexla::BD), (std::vector<bool>{false, true})) << "nothing learned, nothing enabled";
}

TEST (PatternEngineSounds, ApplyVariantNotesMatchesByNoteAndLearnsMissingNotes)
{
    PatternEngine engine;
    engine.setEnabledVariants ({{Vexla::SN, {true, true}}});

    // The flags belong to the notes at the same positions in the second map: 36 is off and 35 is
    // on.
    engine.applyVariantNotes ({{Vexla::BD, {false, true}}}, {{Vexla::BD, {36, 35}}});
    EXPECT_EQ (maskOf (engine, Vexla::BD), (std::vector<bool>{false, true}));
    EXPECT_EQ (maskOf (engine, Vexla::SN), (std::vector<bool>{true, true})) << "rows not named keep their bits";

    // Here 37 is on and 36 is off. The profile lacks 37, so it is learned as a third choice after
    // 36 and 35, and the mask follows the profile's order: {false, false, true}.
    engine.applyVariantNotes ({{Vexla::BD, {true, false}}, {Vexla::CH, {true}}}, {{Vexla::BD, {37, 36}}});
    EXPECT_EQ (maskOf (engine, Vexla::BD), (std::vector<bool>{false, false, true}));
    EXPECT_EQ (engine.getRowNote (Vexla::BD), 37);
    EXPECT_EQ (maskOf (engine, Vexla::CH), (std::vector<bool>{true})) << "copied as given";

    const juce::SpinLock::ScopedLockType hold (engine.lock);
    // The base masks must follow the live ones, so that applying notes does not leave the two sets
    // different.
    EXPECT_EQ (engine.baseVariantMasks, engine.liveVariantMasks);
}
