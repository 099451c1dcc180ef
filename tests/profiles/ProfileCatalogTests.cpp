/*
 * Runs the catalog loader, the folder revision and the row lookup against real files in the user
 * profiles folder. Loading joins the shipped kits with the usable user files, sorts them behind
 * two fixed kits and notes the folder's revision. That revision follows the names and contents of
 * the .json files and is "missing" when there is no real folder. Tests that need a folder hold a
 * UserFolder, which creates it at once and deletes it when the test ends.
 */
#include "engine/Instrument.h"
#include "profiles/ProfileCatalog.h"
#include "support/CraftedJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using namespace DeviceProfiles;

namespace
{
constexpr int factoryCount = 28;
// The limit includes its own value: a file of exactly 4194304 bytes is read, and one more byte
// makes it too large.
constexpr juce::int64 fourMiB = 4 * 1024 * 1024;

// Creates the user profile folder, and removes it again so tests run in one process stay apart.
struct UserFolder
{
    juce::File folder = userProfilesFolder();

    // The folder exists from the moment of declaration, so anything expected to be "missing" must
    // be checked before a UserFolder is made.
    UserFolder() { folder.createDirectory(); }
    ~UserFolder() { folder.deleteRecursively(); }

    juce::File write (const juce::String& fileName, const juce::String& text) const
    {
        auto file = folder.getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // A valid profile padded with blanks after the object to exactly the given size.
    juce::File writeOfSize (const juce::String& fileName, const juce::String& id, juce::int64 size) const
    {
        // The body is plain ASCII, so its length in characters is also its length in bytes. Blanks
        // after the object are valid JSON, which leaves the size as the only reason to refuse the
        // file. The size must not be smaller than the body.
        const juce::String body = R"({"id": ")" + id + R"(", "name": "Big"})";
        return write (fileName, body + juce::String::repeatedString (" ", (int)(size - body.length())));
    }
};

// Keeps the catalog's order and any repeated ids, so the result serves for checks of order as well
// as for counting.
juce::StringArray ids (const ProfileCatalog& catalog)
{
    juce::StringArray result;
    for (const auto& profile : catalog.profiles)
        result.add (profile.id);
    return result;
}

int countOf (const ProfileCatalog& catalog, const juce::String& id)
{
    const auto all = ids (catalog);
    return (int)std::count (all.begin(), all.end(), id);
}

// Sets only the id and the name, the two fields that the sort test looks at.
DeviceProfile named (const juce::String& id, const juce::String& name)
{
    DeviceProfile profile;
    profile.id = id;
    profile.name = name;
    return profile;
}
} // namespace

TEST (ProfileCatalog, WithoutUserFolderHoldsTheFactoryKitsInOrder)
{
    const auto catalog = loadOutputProfiles();

    ASSERT_EQ (catalog.profiles.size(), (size_t)factoryCount);
    EXPECT_EQ (catalog.profiles[0].id, "gm_standard");
    EXPECT_EQ (catalog.profiles[1].id, "multi_channel");
    // Starts at 3, so the first pair compared is 2 and 3. The two fixed kits stay out of it
    // because their names, both starting with "Gener", would come after those of most kits that
    // follow.
    for (size_t i = 3; i < catalog.profiles.size(); ++i)
        EXPECT_LE (catalog.profiles[i - 1].name.compareIgnoreCase (catalog.profiles[i].name), 0) << catalog.profiles[i].name;
    EXPECT_EQ (catalog.revision, "missing");
    EXPECT_EQ (catalog.selectedId, "gm_standard");

    int legacy = 0;
    for (const auto& profile : catalog.profiles)
    {
        EXPECT_TRUE (profile.isFactory);
        legacy += profile.legacyFactory ? 1 : 0;
    }
    // These are the kits marked legacy in the factory table: Ludwig 1 and 2, and the normal and
    // multi versions of 606, 808 and 909.
    EXPECT_EQ (legacy, 8);
}

TEST (ProfileCatalog, SkipsUnusableUserFiles)
{
    UserFolder user;
    // Having only one row does not keep a user file out, and its legacy_factory flag is not taken
    // over, as the checks at the end show.
    user.write ("good.json", R"({"id": "good", "name": "Good", "legacy_factory": true, "instruments": {"BD": {"notes": [36]}}})");
    // A user file cannot replace a shipped kit: the id is still found once, with the name "General
    // MIDI" instead of "Mine".
    user.write ("factory-id.json", R"({"id": "gm_standard", "name": "Mine"})");
    user.write ("no-id.json", R"({"name": "Nameless"})");
    user.write ("array.json", "[1, 2]");
    user.write ("broken.json", R"({"id": "broken")");
    user.write ("empty.json", "");
    user.write ("not-json.txt", R"({"id": "text_file", "name": "Text"})");
    user.writeOfSize ("exact.json", "exactly_4mib", fourMiB);
    user.writeOfSize ("over.json", "over_4mib", fourMiB + 1);
    // Two user files with the same id are both kept, so an id does not have to be unique in the
    // catalog.
    user.write ("twin-a.json", R"({"id": "twin", "name": "Twin A"})");
    user.write ("twin-b.json", R"({"id": "twin", "name": "Twin B"})");
    // An id is inserted into the helper's text so that countOf() would find the profile if the
    // file were loaded.
    user.write ("crafted.json", vexla::test::deepAfterSingleQuotedQuote().replace ("{\"a\"", "{\"id\": \"crafted\", \"a\""));
    user.write ("signed.json", vexla::test::deepAfterSignedQuote());
    user.write ("hand-quoted.json", R"({"id": 'hand_quoted', "name": 'Kit "Q"'})");

    // The name ends in .bak, so this file is not loaded on its own account. The id "linked" could
    // only get in through link.json, and its absence shows that linked files are skipped.
    auto target = user.write ("target.json.bak", R"({"id": "linked", "name": "Linked"})");
    ASSERT_TRUE (target.createSymbolicLink (user.folder.getChildFile ("link.json"), true));

    const auto catalog = loadOutputProfiles();
    // The five are good, exactly_4mib, hand_quoted and both twins. The total also covers files
    // with no id to look for, such as array.json and empty.json.
    EXPECT_EQ (catalog.profiles.size(), (size_t)factoryCount + 5) << ids (catalog).joinIntoString (", ");
    EXPECT_EQ (countOf (catalog, "hand_quoted"), 1);
    EXPECT_EQ (countOf (catalog, "good"), 1);
    EXPECT_EQ (countOf (catalog, "exactly_4mib"), 1);
    EXPECT_EQ (countOf (catalog, "twin"), 2);
    EXPECT_EQ (countOf (catalog, "gm_standard"), 1);
    for (const auto* absent : {"over_4mib", "text_file", "linked", "broken", "crafted"})
        EXPECT_EQ (countOf (catalog, absent), 0) << absent;

    for (const auto& profile : catalog.profiles)
    {
        if (profile.id == "gm_standard")
        {
            EXPECT_EQ (profile.name, "General MIDI");
        }
        if (profile.id == "good")
        {
            EXPECT_FALSE (profile.isFactory);
            EXPECT_FALSE (profile.legacyFactory);
        }
    }
    EXPECT_NE (catalog.revision, "missing");
}

TEST (ProfileCatalog, SpecialFilesAreNeverOpened)
{
    UserFolder user;
    auto fifo = user.folder.getChildFile ("pipe.json");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    user.write ("kit.json", R"({"id": "kit", "name": "Kit"})");

    // A read of the FIFO would block here for good.
    const auto catalog = loadOutputProfiles();
    // The file beside the FIFO must still load, so a special file is skipped without ending the
    // scan.
    EXPECT_EQ (countOf (catalog, "kit"), 1);
    EXPECT_EQ (catalog.profiles.size(), (size_t)factoryCount + 1);
}

TEST (ProfileCatalog, UserKitsSortByNameAmongTheFactoryKits)
{
    UserFolder user;
    // The names mix cases on purpose: by character code "ZEBRA" would come before "aardvark".
    // Ignoring case, "aardvark" comes before all shipped names and lands at index 2, right behind
    // the two fixed kits.
    user.write ("a.json", R"({"id": "user_a", "name": "aardvark"})");
    user.write ("z.json", R"({"id": "user_z", "name": "ZEBRA"})");

    const auto order = ids (loadOutputProfiles());
    EXPECT_EQ (order[0], "gm_standard");
    EXPECT_EQ (order[1], "multi_channel");
    EXPECT_EQ (order[2], "user_a");
    EXPECT_LT (order.indexOf ("user_a"), order.indexOf ("bitwig_drum_machine_acoustic"));
    EXPECT_EQ (order[order.size() - 1], "user_z");
}

TEST (ProfileCatalog, SortCopesWithSharedIdsAndNames)
{
    // Many profiles sharing ids and names, in an order that exercises the sort's partitioning.
    std::vector<DeviceProfile> profiles;
    // Steps of 7 through 26 letters visit every letter, starting a, h, o, v, c, so the names
    // arrive unsorted and repeat. Every third profile has the id "twin", 67 in all, and the others
    // share seven ids.
    for (int i = 0; i < 200; ++i)
        profiles.push_back (named (i % 3 == 0 ? "twin" : "id" + juce::String (i % 7), juce::String::charToString ((juce::juce_wchar) ('a' + (i * 7) % 26))));
    // Both fixed kits are added last, in the wrong order and with a name that sorts to the end, so
    // only their ids can bring them to the front.
    profiles.push_back (named ("multi_channel", "Zzz"));
    profiles.push_back (named ("gm_standard", "Zzz"));

    sortProfiles (profiles.begin(), profiles.end());
    EXPECT_EQ (profiles[0].id, "gm_standard");
    EXPECT_EQ (profiles[1].id, "multi_channel");
    for (size_t i = 3; i < profiles.size(); ++i)
        EXPECT_LE (profiles[i - 1].name.compareIgnoreCase (profiles[i].name), 0);
}

// Holds the exact revision strings, so a change in how they are computed fails here. An empty
// folder has a value of its own, different from "missing". The length varies: the third value has
// 15 characters and the first two have 16.
TEST (ProfileFolderRevision, MatchesTheKnownValues)
{
    EXPECT_EQ (profileFolderRevision(), "missing");

    UserFolder user;
    EXPECT_EQ (profileFolderRevision(), "14650fb0739d0383");

    user.write ("a.json", "{}");
    EXPECT_EQ (profileFolderRevision(), "eada15a850ad1fd6");

    user.write ("b.json", "");
    EXPECT_EQ (profileFolderRevision(), "e223c237d99c7b0");
}

TEST (ProfileFolderRevision, FollowsNamesAndBytesOfProfileFilesOnly)
{
    UserFolder user;
    auto file = user.write ("kit.json", R"({"id": "kit"})");
    const auto initial = profileFolderRevision();

    user.write ("notes.txt", "not a profile");
    EXPECT_EQ (profileFolderRevision(), initial);

    // Only the case of one letter changes and the size stays the same, so the contents themselves
    // must count.
    user.write ("kit.json", R"({"id": "kiT"})");
    const auto edited = profileFolderRevision();
    EXPECT_NE (edited, initial);

    ASSERT_TRUE (file.moveFileTo (user.folder.getChildFile ("kit2.json")));
    const auto renamed = profileFolderRevision();
    EXPECT_NE (renamed, edited);

    auto extra = user.write ("extra.json", "");
    const auto added = profileFolderRevision();
    EXPECT_NE (added, renamed);
    // Deleting the extra file brings back the earlier value: the revision depends on what is in
    // the folder now, not on times or on the number of changes. The cache's signature differs in
    // this, as it also reacts to a touched file.
    extra.deleteFile();
    EXPECT_EQ (profileFolderRevision(), renamed);

    // A linked file is not part of the revision.
    ASSERT_TRUE (user.folder.getChildFile ("kit2.json").createSymbolicLink (user.folder.getChildFile ("link.json"), true));
    EXPECT_EQ (profileFolderRevision(), renamed);
}

TEST (ProfileFolderRevision, OversizedFilesCountByNameOnly)
{
    UserFolder user;
    // "first" and "other" have the same length, and both versions have the same name and size. One
    // byte over the limit the revision must not see the difference; at the limit it must.
    user.writeOfSize ("big.json", "first", fourMiB + 1);
    const auto first = profileFolderRevision();
    user.writeOfSize ("big.json", "other", fourMiB + 1);
    EXPECT_EQ (profileFolderRevision(), first);

    user.writeOfSize ("big.json", "first", fourMiB);
    const auto atLimit = profileFolderRevision();
    EXPECT_NE (atLimit, first);
    user.writeOfSize ("big.json", "other", fourMiB);
    EXPECT_NE (profileFolderRevision(), atLimit);
}

TEST (ProfileFolderRevision, LinkedFolderIsMissingButStillLoaded)
{
    // The real folder lies outside the profiles path. No UserFolder is used because its
    // constructor would put a real folder where the link has to go.
    auto real = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("real-profiles");
    ASSERT_TRUE (real.createDirectory());
    real.getChildFile ("kit.json").replaceWithText (R"({"id": "kit", "name": "Kit"})");

    auto folder = userProfilesFolder();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (real.createSymbolicLink (folder, true));

    // The two functions treat a linked folder differently: the revision counts it as missing,
    // while loading follows the link and finds the kit. The catalog therefore holds a user kit
    // together with the revision "missing".
    EXPECT_EQ (profileFolderRevision(), "missing");
    const auto catalog = loadOutputProfiles();
    EXPECT_EQ (countOf (catalog, "kit"), 1);
    EXPECT_EQ (catalog.revision, "missing");

    // Removes the link before its target, by hand, since no fixture does it here.
    folder.deleteFile();
    real.deleteRecursively();
}

TEST (SelectedProfileRow, FallsBackToFirstProfileThenBuiltInChoices)
{
    auto catalog = loadOutputProfiles();
    // Row 3 is D2, which offers the full percussion list of 54 sounds in the General MIDI kit, the
    // one selected after loading.
    EXPECT_EQ (selectedProfileRow (catalog, 3).size(), 54u);
    EXPECT_EQ (selectedProfileRow (catalog, 0)[0].label, "Bass Drum 1");

    catalog.selectedId = "tr8s";
    EXPECT_EQ (selectedProfileRow (catalog, 0)[0].label, "Bass Drum");

    catalog.selectedId = "no_such_kit";
    // Compares addresses, so the lookup must return a reference into the catalog and not a copy.
    // Such a reference is valid only as long as the catalog and that row exist.
    EXPECT_EQ (&selectedProfileRow (catalog, 1), &catalog.profiles.front().instruments.at (1).choices);

    // A row the profile lacks gets the built-in choices; a row outside the table none.
    catalog.profiles.front().instruments.erase (4);
    EXPECT_EQ (&selectedProfileRow (catalog, 4), &Vexla::defaultNoteChoices.at (Vexla::CH));
    EXPECT_TRUE (selectedProfileRow (catalog, 9).empty());
}
