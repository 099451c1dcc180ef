/*
 * Checks when ProfileCache loads the profiles again and when it keeps what it has, using real
 * files in the user folder. The cache compares a signature made of a write counter followed by
 * ":missing" or by one entry for each .json file. The tests change one part of that at a time and
 * watch whether the revision moves. The write counter belongs to the process and carries over
 * between tests, so expected signatures are built from its current value.
 */
#include "profiles/ProfileCache.h"
#include "profiles/ProfileStore.h"
#include "trovik/core/SafeFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace DeviceProfiles;

namespace
{
// Loads are expected to hold this many profiles plus the usable user files, so one valid file
// makes 29.
constexpr size_t factoryCount = 28;

// Read at the moment of comparison, because a test that raises the counter leaves it raised for
// the tests after it.
juce::String counterText()
{
    return juce::String (profileStoreWriteCounter.load());
}

// Sets access and modification time to a whole second. The signature holds milliseconds, so
// 1700000000 shows up there as 1700000000000. A failed ASSERT leaves only this helper, and the
// calling test goes on.
void setModificationSeconds (const juce::File& file, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
}

// A cache plus a count of its loads, with the user folder removed again at the end so tests run
// in one process stay apart.
struct CacheFixture : ::testing::Test
{
    ~CacheFixture() override { folder.deleteRecursively(); }

    // True when this refresh loaded the profiles again.
    bool refreshLoads()
    {
        // The revision grows by one with each load, so a difference means that a load took place
        // even if the profiles came out the same.
        const auto before = cache.cachedProfilesRevision;
        cache.refreshIfChanged();
        return cache.cachedProfilesRevision != before;
    }

    juce::File write (const juce::String& fileName, const juce::String& text) const
    {
        auto file = folder.getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    bool hasProfileNamed (const juce::String& name) const
    {
        return std::any_of (cache.cachedProfiles.begin(), cache.cachedProfiles.end(), [&] (const DeviceProfile& p)
                            { return p.name == name; });
    }

    // Holds the path and creates nothing, which lets a test start from a missing folder. Tests
    // that need the folder create it themselves.
    juce::File folder = userProfilesFolder();
    ProfileCache cache;
};
} // namespace

TEST_F (CacheFixture, FirstRefreshLoadsAndAnUnchangedFolderLoadsNothing)
{
    EXPECT_EQ (cache.cachedProfilesRevision, 0u);
    EXPECT_TRUE (cache.cachedProfiles.empty());

    EXPECT_TRUE (refreshLoads());
    EXPECT_EQ (cache.cachedProfilesRevision, 1u);
    EXPECT_EQ (cache.cachedProfiles.size(), factoryCount);
    EXPECT_EQ (cache.cachedProfilesSignature, counterText() + ":missing");

    EXPECT_FALSE (refreshLoads());
    EXPECT_EQ (cache.cachedProfilesRevision, 1u);

    // An empty folder leaves the counter alone.
    ASSERT_TRUE (trovik::files::createPrivateFolder (folder).wasOk());
    // The signature goes from "N:missing" to plain "N", so creating the folder causes one load
    // although no profile was added.
    EXPECT_TRUE (refreshLoads());
    EXPECT_EQ (cache.cachedProfilesSignature, counterText());
    EXPECT_FALSE (refreshLoads());
}

TEST_F (CacheFixture, ProfileFilesReloadWhenTouchedRenamedReplacedOrAddedTo)
{
    ASSERT_TRUE (trovik::files::createPrivateFolder (folder).wasOk());
    // The text is 30 bytes long, which is the size the signature patterns below expect.
    auto file = write ("mine.json", R"({"id": "mine", "name": "Mine"})");
    write ("notes.txt", "not a profile");

    EXPECT_TRUE (refreshLoads());
    EXPECT_EQ (cache.cachedProfiles.size(), factoryCount + 1);
    // The fields after the name are the size, the modification time in milliseconds and a link
    // flag; the numbers after them tell a replaced file from the old one. The match covers the
    // whole signature, so an entry for notes.txt would fail it.
    const std::regex form (R"(\d+\|mine\.json:30:\d+:0:\d+:\d+\.\d+)");
    EXPECT_TRUE (std::regex_match (cache.cachedProfilesSignature.toStdString(), form)) << cache.cachedProfilesSignature;
    EXPECT_FALSE (refreshLoads());

    setModificationSeconds (file, 1700000000);
    EXPECT_TRUE (refreshLoads()) << "touched";
    EXPECT_TRUE (cache.cachedProfilesSignature.contains ("|mine.json:30:1700000000000:0:"));
    EXPECT_FALSE (refreshLoads());

    // "Ours" is as long as "Mine" and the old time is put back afterwards, so size and
    // modification time no longer reveal the edit. Only the numbers after the link flag can, and a
    // signature without them would keep the old name in the cache.
    ASSERT_TRUE (trovik::files::writeTextAtomically (file, R"({"id": "mine", "name": "Ours"})").wasOk());
    setModificationSeconds (file, 1700000000);
    EXPECT_TRUE (cache.cachedProfilesSignature.contains ("|mine.json:30:1700000000000:0:"));
    EXPECT_TRUE (refreshLoads()) << "replaced in place with the same size and time";
    EXPECT_TRUE (hasProfileNamed ("Ours"));

    ASSERT_TRUE (file.moveFileTo (folder.getChildFile ("ours.json")));
    EXPECT_TRUE (refreshLoads()) << "renamed";
    EXPECT_FALSE (refreshLoads());

    write ("second.json", R"({"id": "second", "name": "Second"})");
    EXPECT_TRUE (refreshLoads()) << "another file";
    EXPECT_EQ (cache.cachedProfiles.size(), factoryCount + 2);
    // The five loads are the first one, the touch, the replacement, the rename and the added file.
    EXPECT_EQ (cache.cachedProfilesRevision, 5u);
}

TEST_F (CacheFixture, AStoreWriteOfThisProcessReloadsEvenWithoutAFileChange)
{
    EXPECT_TRUE (refreshLoads());

    // A save or delete counts once before and once after its lock.
    ++profileStoreWriteCounter;
    // The folder is missing throughout this test, so the counter is the only part of the signature
    // that can differ.
    EXPECT_TRUE (refreshLoads());
    ++profileStoreWriteCounter;
    EXPECT_TRUE (refreshLoads());
    EXPECT_FALSE (refreshLoads());
    EXPECT_TRUE (cache.cachedProfilesSignature.startsWith (counterText() + ":"));
}

TEST_F (CacheFixture, LinksAndSpecialFilesAreDescribedWithoutBeingRead)
{
    ASSERT_TRUE (trovik::files::createPrivateFolder (folder).wasOk());
    // This is valid JSON but has no id, so it gets a signature entry without adding a profile.
    const auto target = write ("a.json", "{}");
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), folder.getChildFile ("b.json").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("nowhere.json", folder.getChildFile ("c.json").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::mkfifo (folder.getChildFile ("d.json").getFullPathName().toRawUTF8(), 0600), 0);

    // The FIFO would block a reader that opened it; this returning at all shows it was not.
    EXPECT_TRUE (refreshLoads());
    EXPECT_EQ (cache.cachedProfiles.size(), factoryCount);

    // Entries are expected in name order, whatever order the directory returns them in. The FIFO
    // has size 0 and link flag 0, and b.json has the target's size of 2 with link flag 1.
    const std::regex form (R"(\d+\|a\.json:2:\d+:0:\d+:\d+\.\d+)"
                           R"(\|b\.json:2:\d+:1:\d+:\d+\.\d+)" // size and times of the target
                           R"(\|c\.json:0:0:1)"                // a dangling link: no size, times or identity
                           R"(\|d\.json:0:\d+:0:\d+:\d+\.\d+)");
    EXPECT_TRUE (std::regex_match (cache.cachedProfilesSignature.toStdString(), form)) << cache.cachedProfilesSignature;
}

TEST_F (CacheFixture, AFolderThatIsAFileCountsAsMissing)
{
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    // Asks for the signature directly, without a cache: a plain file at the folder's path must
    // read the same as no folder at all.
    EXPECT_EQ (profileFolderSignature(), counterText() + ":missing");
    folder.deleteFile();
}
