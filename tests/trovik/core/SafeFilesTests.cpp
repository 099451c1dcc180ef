/*
 * Exercises the file helpers and the cross-process lock on a real file system: atomic writes,
 * bounded reads, private folders, ownership, byte decoding and UserLock. Each case that touches
 * files works in a TempFolder under the home folder and removes it when it ends. The lock is
 * contended both between two objects in one process and between this process and a child, which
 * runs the holdUserLock entry and prints a line once it has the lock.
 */
#include "support/ChildProcessEntry.h"
#include "trovik/core/SafeFiles.h"
#include "trovik/core/UserLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace files = trovik::files;

namespace
{
// Uses lstat, so a link reports its own mode and not its target's. The zeroed struct makes a path
// that cannot be examined come out as 0, which matches none of the expected modes.
int modeOf (const juce::File& f)
{
    struct stat info {};
    ::lstat (f.getFullPathName().toRawUTF8(), &info);
    return (int) (info.st_mode & 0777);
}

// The folder name is fixed, so two of these must not be alive at once in one home; the destructor
// leaves the next one an empty start.
struct TempFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("files-test");
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
};
} // namespace

TEST (SafeFiles, AtomicWriteReplacesWithModeAndLeavesNoTemporary)
{
    TempFolder t;
    auto target = t.folder.getChildFile ("x.json");
    ASSERT_TRUE (files::writeTextAtomically (target, "first").wasOk());
    // The second write meets an existing target, which is the replacing case.
    ASSERT_TRUE (files::writeTextAtomically (target, "second").wasOk());

    EXPECT_EQ (target.loadFileAsString(), "second");
    EXPECT_EQ (modeOf (target), 0600);
    // The listing includes hidden files, so a leftover temporary would raise the count above 1
    // even under a dotted name.
    EXPECT_EQ (t.folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 1);
}

TEST (SafeFiles, RefusesLinksAndSpecialFiles)
{
    TempFolder t;
    auto real = t.folder.getChildFile ("real.json");
    real.replaceWithText ("keep");
    auto link = t.folder.getChildFile ("link.json");
    ASSERT_TRUE (real.createSymbolicLink (link, true));

    EXPECT_TRUE (files::isSymbolicLink (link));
    EXPECT_FALSE (files::isRegularFile (link));
    EXPECT_TRUE (files::writeTextAtomically (link, "changed").failed());
    // The refused write must not have gone through the link to its target.
    EXPECT_EQ (real.loadFileAsString(), "keep");

    juce::MemoryBlock contents;
    EXPECT_EQ (files::readRegularFile (link, 100, contents), files::ReadStatus::notRegular);

    auto fifo = t.folder.getChildFile ("fifo.json");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // Nothing has the other end of the pipe open, so an ordinary blocking open for reading would
    // wait here forever.
    EXPECT_EQ (files::readRegularFile (fifo, 100, contents), files::ReadStatus::notRegular);
    EXPECT_EQ (files::readRegularFile (t.folder.getChildFile ("none"), 100, contents), files::ReadStatus::missing);
}

TEST (SafeFiles, BoundedReadTellsTooLargeApart)
{
    TempFolder t;
    auto f = t.folder.getChildFile ("data");
    f.replaceWithText ("12345");
    juce::MemoryBlock contents;
    // The limit is inclusive: 5 bytes pass a limit of 5, and the same file fails a limit of 4.
    EXPECT_EQ (files::readRegularFile (f, 5, contents), files::ReadStatus::ok);
    EXPECT_EQ (contents.toString(), "12345");
    EXPECT_EQ (files::readRegularFile (f, 4, contents), files::ReadStatus::tooLarge);
    // The block still held "12345" from the read before, so a refused read has to empty it.
    EXPECT_EQ (contents.getSize(), 0u);
}

TEST (SafeFiles, PrivateFolderGetsMode0700AndRefusesLinks)
{
    TempFolder t;
    // The parent "a" does not exist yet either, so it has to be made on the way.
    auto folder = t.folder.getChildFile ("a/b");
    ASSERT_TRUE (files::createPrivateFolder (folder).wasOk());
    EXPECT_EQ (modeOf (folder), 0700);

    auto link = t.folder.getChildFile ("linked");
    // The link leads to a folder that would pass by itself; being a link is reason enough to
    // refuse.
    ASSERT_TRUE (folder.createSymbolicLink (link, true));
    EXPECT_TRUE (files::createPrivateFolder (link).failed());
}

TEST (SafeFiles, PrivateFoldersMadeAtOnceByManyWritersAllSucceed)
{
    // Two programs starting together both find the parent folders missing and both make them.
    for (int round = 0; round < 20; ++round)
    {
        // Made anew each round, so the parents are missing again when the threads race to create
        // them.
        TempFolder t;
        const auto folder = t.folder.getChildFile ("a/b/c/d");
        std::atomic<int> failures{0};
        std::vector<std::thread> writers;
        for (int i = 0; i < 8; ++i)
            writers.emplace_back ([&]
                                  { if (files::createPrivateFolder (folder).failed()) ++failures; });
        // The threads use folder and failures by reference, so they must end before the round's
        // scope does.
        for (auto& writer : writers)
            writer.join();

        ASSERT_EQ (failures.load(), 0) << "round " << round;
        EXPECT_EQ (modeOf (folder), 0700);
    }
}

TEST (SafeFiles, OwnershipAndDirectChildrenAreTakenLiterally)
{
    TempFolder t;
    auto mine = t.folder.getChildFile ("mine");
    ASSERT_TRUE (mine.createDirectory().wasOk());
    EXPECT_TRUE (files::isOwnedByCurrentUser (mine));
    EXPECT_FALSE (files::isOwnedByCurrentUser (t.folder.getChildFile ("missing")));

    // JUCE's getChildFile takes a name starting with "~" as an absolute path, so such a file would
    // land outside the folder.
    EXPECT_EQ (files::directChild (t.folder, "~Intro.mid").getParentDirectory(), t.folder);
    EXPECT_EQ (files::directChild (t.folder, "~Intro.mid").getFileName(), "~Intro.mid");

    // The checks above have run by now; only the one that needs another owner is skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing an owner needs root";
    ASSERT_EQ (::lchown (mine.getFullPathName().toRawUTF8(), 12345, 12345), 0);
    EXPECT_FALSE (files::isOwnedByCurrentUser (mine));
}

// Takes the lock folder and the milliseconds to hold it. Exit code 2 means the lock was not
// obtained, which the parent tells apart from 0.
VEXLA_CHILD_ENTRY (holdUserLock, [] (const juce::StringArray& args) {
    trovik::UserLock lock (juce::File (args[0]), "test-lock");
    if (! lock.enter (5000))
        return 2;
    std::printf ("held\n");
    // Output to a pipe is buffered, so without the flush the parent would not hear of the lock
    // while it is held.
    std::fflush (stdout);
    juce::Thread::sleep (args[1].getIntValue());
    lock.exit();
    return 0;
});

TEST (UserLock, ExcludesAnotherProcessUntilItLetsGo)
{
    TempFolder t;
    auto child = vexla::test::startChild ("holdUserLock", { t.folder.getFullPathName(), "1500" });
    ASSERT_NE (child, nullptr);

    char buffer[8] {};
    // Waits for the child's "held" line; trying the lock earlier could win it before the child
    // does.
    ASSERT_GT (child->readProcessOutput (buffer, 5), 0);

    trovik::UserLock lock (t.folder, "test-lock");
    // 200 ms ends well within the child's 1500 ms, so this attempt fails, while the next one waits
    // long enough to outlast it.
    EXPECT_FALSE (lock.enter (200));
    EXPECT_TRUE (lock.enter (10000));
    EXPECT_EQ (modeOf (lock.getLockFile()), 0600);
    lock.exit();
    child->waitForProcessToFinish (5000);
    EXPECT_EQ (child->getExitCode(), 0u);
}

TEST (UserLock, ExcludesAnotherThreadOfThisProcess)
{
    TempFolder t;
    trovik::UserLock first (t.folder, "thread-lock");
    trovik::UserLock second (t.folder, "thread-lock");
    ASSERT_TRUE (first.enter (0));
    EXPECT_FALSE (second.enter (50));
    first.exit();
    EXPECT_TRUE (second.enter (50));
}

TEST (UserLock, FailsAtOnceWhenTheLockFileCannotBeCreated)
{
    TempFolder t;
    // A plain file stands where the lock's folder should be, so no lock file can be made inside
    // it.
    auto notAFolder = t.folder.getChildFile ("plain");
    notAFolder.replaceWithText ("x");

    trovik::UserLock lock (notAFolder, "blocked");
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (lock.enter (-1));
    // A second attempt also returns: the failed one let go of the in-process mutex.
    EXPECT_FALSE (lock.enter (-1));
    // The unsigned difference stays right even if the millisecond counter wraps between the two
    // readings.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
}

TEST (SafeFiles, TextFromBytesDecodesLikeJuceAndReadsNothingPastTheBlock)
{
    struct Case
    {
        // A vector has an exact length and no closing zero, so the block built from it ends at the
        // last byte.
        std::vector<std::uint8_t> bytes;
        juce::String text;
    };
    const Case cases[] = {
        { {}, "" },
        { { 0xEF, 0xBB, 0xBF }, "" }, // only the mark: JUCE alone reads one byte past the block
        { { 0xEF, 0xBB, 0xBF, 'x' }, "x" },
        { { 'o', 'k' }, "ok" },
        { { 0xE9 }, juce::String::charToString ((juce::juce_wchar) 0xE9) }, // not UTF-8: Windows-1252
    };
    for (const auto& c : cases)
    {
        // A block of exactly the file's size, as a read of the file gives.
        juce::MemoryBlock block (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (files::textFromBytes (block), c.text) << c.bytes.size() << " bytes";
    }
}
