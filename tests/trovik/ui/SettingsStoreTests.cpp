/*
 * Exercises a store that keeps named sections of properties in one JSON settings file. Most tests
 * put raw text on disk or call the store, then compare the whole file as text, so key order and
 * spacing count as behaviour. The last tests let child processes and threads raise counters in
 * separate sections of the same file, where an overlapping read and write would lose counts. They
 * meet the fixture's store only through the shared folder name, which has to be the same in both
 * places.
 */
#include "support/ChildProcessEntry.h"
#include "support/CraftedJson.h"
#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/UserDataFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Members initialise in declaration order: the file comes from the store and the folder from the
// file, so the three cannot be reordered.
struct SettingsStoreTest : ::testing::Test
{
    trovik::SettingsStore store{"TROVIK/Vexla"};
    juce::File file = store.getSettingsFile();
    juce::File folder = file.getParentDirectory();

    // The fixture object is new for each test but the folder on disk is not, so it is wiped here
    // to keep one test's settings out of the next.
    void SetUp() override { folder.deleteRecursively(); }

    // A failed ASSERT in this helper returns from the helper only; the calling test is marked as
    // failed but carries on.
    void writeFile (const juce::String& text)
    {
        folder.createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }
};
} // namespace

TEST_F (SettingsStoreTest, FreshFolderGetsTheOneLineFile)
{
    EXPECT_EQ (file, trovik::resolveUserDataFolder ("TROVIK/Vexla").getChildFile ("settings.json"));
    // The deletion in SetUp came after the store was built, so this shows that working out the
    // path does not create the folder.
    EXPECT_FALSE (folder.exists());

    ASSERT_TRUE (store.setProperty ("ui", "scale", 1.25));
    EXPECT_EQ (file.loadFileAsString(), "{\"ui\": {\"scale\": 1.25}, \"schema\": 1}");

    // A section written again keeps its place; a new one goes at the end.
    ASSERT_TRUE (store.setProperty ("updates", "latest_version", "1.4.0"));
    ASSERT_TRUE (store.setProperty ("ui", "openGL", false));
    EXPECT_EQ (file.loadFileAsString(),
               "{\"ui\": {\"scale\": 1.25, \"openGL\": false}, \"schema\": 1, \"updates\": {\"latest_version\": \"1.4.0\"}}");
    // Writing openGL changed one key of the section, so the scale saved earlier is still there.
    EXPECT_DOUBLE_EQ (store.getDoubleProperty ("ui", "scale", 1.0), 1.25);
}

TEST_F (SettingsStoreTest, UnreadableFilesReadAsEmptyAndAreReplacedByTheNextWrite)
{
    // Builds 300 nested objects around the number 1: the loop puts the openers in front and the
    // closers follow in one go. The braces balance, so only the depth can make this text
    // unreadable.
    juce::String tooDeep;
    for (int i = 0; i < 300; ++i)
        tooDeep = "{\"a\": " + tooDeep;
    tooDeep << "1" << juce::String::repeatedString ("}", 300);

    // Mixes valid JSON whose root is not an object, such as [1] and 5, with broken, empty and too
    // deeply nested text. The store treats them alike.
    juce::StringArray unreadable{"[1]", "not json", "", "5", "\"text\"", "{\"ui\": ", tooDeep};
    unreadable.addArray (vexla::test::craftedDeepJson());
    for (const auto& text : unreadable)
    {
        // The label is cut to 20 characters because the nested text alone is 2,101 long.
        SCOPED_TRACE (text.substring (0, 20));
        writeFile (text);
        EXPECT_TRUE (store.getSection ("ui").isVoid());
        ASSERT_TRUE (store.setProperty ("ui", "openGL", true));
        EXPECT_EQ (file.loadFileAsString(), "{\"ui\": {\"openGL\": true}, \"schema\": 1}");
    }
}

TEST_F (SettingsStoreTest, AnEditThatKeepsUnreadableFilesLeavesTheirBytesAndStillCreatesMissingOnes)
{
    // Without this argument an edit replaces an unreadable file, as the test above shows; with it
    // the edit returns false instead.
    const auto keepUnreadable = trovik::SettingsStore::UnreadableFile::keep;
    const auto setTheme = [] (juce::DynamicObject& ui)
    { ui.setProperty ("theme", "dracula"); };

    const juce::StringArray unreadable{"[1]", "not json", "", "\"text\"", "{\"ui\": "};
    for (const auto& text : unreadable)
    {
        SCOPED_TRACE (text);
        writeFile (text);
        EXPECT_FALSE (store.updateSection ("ui", setTheme, keepUnreadable));
        EXPECT_EQ (file.loadFileAsString(), text);
    }

    // Over the size cap: kept without being read whole.
    juce::MemoryBlock large (5 * 1024 * 1024, true);
    // The block is 5,242,880 zero bytes; comparing the size afterwards shows that no small
    // settings file took its place.
    ASSERT_TRUE (file.replaceWithData (large.getData(), large.getSize()));
    EXPECT_FALSE (store.updateSection ("ui", setTheme, keepUnreadable));
    EXPECT_EQ (file.getSize(), (juce::int64)large.getSize());

    // A missing file does not count as unreadable, so the same call now creates one.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (store.updateSection ("ui", setTheme, keepUnreadable));
    EXPECT_EQ (file.loadFileAsString(), "{\"ui\": {\"theme\": \"dracula\"}, \"schema\": 1}");

    // The file has no schema entry, so the save appends one at the end. The scale and the section
    // the edit does not touch keep their values and places.
    writeFile ("{\"ui\": {\"scale\": 2}, \"telemetry\": {}}");
    ASSERT_TRUE (store.updateSection ("ui", setTheme, keepUnreadable));
    EXPECT_EQ (file.loadFileAsString(), "{\"ui\": {\"scale\": 2, \"theme\": \"dracula\"}, \"telemetry\": {}, \"schema\": 1}");
}

TEST_F (SettingsStoreTest, ASectionThatIsNotAnObjectReadsAsVoidAndIsReplacedByAnEdit)
{
    writeFile ("{\"ui\": 5, \"other\": [1, 2]}");
    EXPECT_TRUE (store.getProperty ("ui", "theme").isVoid());
    EXPECT_TRUE (store.getSection ("other").isVoid());

    // The callback gets an object to fill although the stored value was 5. The section keeps its
    // first place in the file, and the array under "other" is written back unchanged.
    ASSERT_TRUE (store.updateSection ("ui", [] (juce::DynamicObject& ui)
                                      { ui.setProperty ("theme", "dracula"); }));
    EXPECT_EQ (file.loadFileAsString(), "{\"ui\": {\"theme\": \"dracula\"}, \"other\": [1, 2], \"schema\": 1}");

    // A string, an array and an empty callback are each refused with false, and the theme saved
    // above must survive all three.
    EXPECT_FALSE (store.setSection ("ui", juce::var ("not an object")));
    EXPECT_FALSE (store.setSection ("ui", juce::Array<juce::var>{1}));
    EXPECT_FALSE (store.updateSection ("ui", nullptr));
    EXPECT_EQ (store.getProperty ("ui", "theme"), juce::var ("dracula"));
}

TEST_F (SettingsStoreTest, DoublePropertyAcceptsOnlyNumbers)
{
    // The fallback passed below is 1.0, so "1.5" in quotes giving 1.0 means a numeric string is
    // not converted. 5000000000 is beyond the 32-bit limit of 2,147,483,647 and must still come
    // back whole.
    const std::vector<std::pair<juce::String, double>> cases{
        {"true", 1.0},
        {"\"1.5\"", 1.0},
        {"2", 2.0},
        {"1.75", 1.75},
        {"5000000000", 5.0e9},
        {"null", 1.0},
        {"{}", 1.0},
    };
    for (const auto& [stored, expected] : cases)
    {
        SCOPED_TRACE (stored);
        // The stored text goes in without added quotes, so each case is a JSON literal that
        // carries its own.
        writeFile ("{\"ui\": {\"scale\": " + stored + "}}");
        EXPECT_DOUBLE_EQ (store.getDoubleProperty ("ui", "scale", 1.0), expected);
    }
}

TEST_F (SettingsStoreTest, LegacyFilesGoOnlyAfterASuccessfulSave)
{
    folder.createDirectory();
    for (auto name : {"telemetry.json", "update-check.json", "ui_scale.json"})
        folder.getChildFile (name).replaceWithText ("{}");

    // A folder where the file should be makes the save fail.
    ASSERT_TRUE (file.createDirectory().wasOk());
    EXPECT_FALSE (store.setProperty ("ui", "scale", 2));
    EXPECT_TRUE (folder.getChildFile ("ui_scale.json").existsAsFile());

    // The path holds a directory at this point. Once it is gone the same call succeeds, and that
    // save removes the three old files.
    ASSERT_TRUE (file.deleteRecursively());
    EXPECT_TRUE (store.setProperty ("ui", "scale", 2));
    for (auto name : {"telemetry.json", "update-check.json", "ui_scale.json"})
        EXPECT_FALSE (folder.getChildFile (name).exists()) << name;
}

TEST_F (SettingsStoreTest, DisabledOrUnlockableStoresTouchNothing)
{
    // A disabled store returns false for each kind of write and reads as if nothing were stored,
    // so the caller's fallback of 3.0 comes back.
    trovik::SettingsStore disabled{""};
    EXPECT_FALSE (disabled.setProperty ("ui", "scale", 1.5));
    EXPECT_FALSE (disabled.setSection ("ui", new juce::DynamicObject()));
    EXPECT_FALSE (disabled.updateSection ("ui", [] (juce::DynamicObject&) {}));
    EXPECT_TRUE (disabled.getSection ("ui").isVoid());
    EXPECT_DOUBLE_EQ (disabled.getDoubleProperty ("ui", "scale", 3.0), 3.0);
    EXPECT_FALSE (trovik::resolveUserDataFolder ("").getChildFile ("settings.json").exists());

    // A regular file where the folder belongs: the lock cannot be made, nothing waits for ever.
    auto base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("base");
    // File::create also makes missing parent folders, so base becomes a folder and Product a plain
    // file inside it.
    base.getChildFile ("Product").create();
    trovik::SettingsStore blocked{"Product", base};
    EXPECT_EQ (blocked.getSettingsFile(), base.getChildFile ("Product/settings.json"));
    EXPECT_FALSE (blocked.setProperty ("ui", "scale", 1.5));
    EXPECT_TRUE (blocked.getSection ("ui").isVoid());
}

TEST (SettingsStoreLockName, IsTheHexHashOfThePath)
{
    auto base = juce::File ("/a");
    trovik::SettingsStore store{"b", base};
    // "/a/b/settings.json": h = 101 h + c over the code points, modulo 2^64.
    juce::uint64 h = 0;
    // Unsigned arithmetic wraps on overflow, which gives the modulo. For the first two characters,
    // h is 47 and then 101 × 47 + 97 = 4,844.
    for (auto c : juce::String ("/a/b/settings.json"))
        h = 101 * h + (juce::uint64)c;
    EXPECT_EQ (store.getLockName(), "trovik-settings-" + juce::String::toHexString (h));
    EXPECT_EQ (store.getLockName(), "trovik-settings-" + juce::String::toHexString ((juce::uint64)juce::String ("/a/b/settings.json").hashCode64()));

    trovik::SettingsStore rooted{"", juce::File ("/a")};
    // "/a/settings.json" starts with '/' (47 = 0x2f): no leading zeros in the text.
    EXPECT_FALSE (rooted.getLockName().fromFirstOccurrenceOf ("trovik-settings-", false, false).startsWith ("0"));
    // The bytes c3 a9 encode one character, which enters the hash once, as a code point and not as
    // two bytes.
    const auto accented = juce::File (juce::String::fromUTF8 ("/caf\xc3\xa9"));
    EXPECT_EQ (trovik::SettingsStore ("x", accented).getLockName(),
               "trovik-settings-" + juce::String::toHexString ((juce::uint64)accented.getChildFile ("x/settings.json").getFullPathName().hashCode64()));
}

namespace
{
// Increments "count" of its section 100 times; each increment reads the file afresh.
int incrementSectionCount (const juce::String& sectionName)
{
    // Each caller builds its own store, so callers share the file and its lock name but no store
    // object.
    trovik::SettingsStore store{"TROVIK/Vexla"};
    const juce::Identifier section (sectionName);
    for (int i = 0; i < 100; ++i)
    {
        // On the first pass "count" is missing and its void value converts to 0, so 1 is written.
        const bool saved = store.updateSection (section, [] (juce::DynamicObject& values)
                                                { values.setProperty ("count", (int)values.getProperty ("count") + 1); });
        // Stopping early leaves the count below 100, so the thread test notices a failed save even
        // though it ignores the return value. In a child process the 2 is meant for the exit code.
        if (!saved)
            return 2;
    }
    return 0;
}

// In a child process: tells its lock name first, then writes.
int writeSettingsInChild (const juce::StringArray& args)
{
    std::printf ("%s\n", trovik::SettingsStore ("TROVIK/Vexla").getLockName().toRawUTF8());
    // Output to a pipe is buffered, so without the flush the name could stay in the buffer until
    // the process ends.
    std::fflush (stdout);
    return incrementSectionCount (args[0]);
}
} // namespace

// The name has to match the string passed to startChild below.
VEXLA_CHILD_ENTRY (settingsWriter, writeSettingsInChild);

TEST_F (SettingsStoreTest, TwoProcessesWritingDifferentSectionsLoseNothing)
{
    // Both children start before any output is read, so their writes can overlap.
    auto first = vexla::test::startChild ("settingsWriter", {"first"});
    auto second = vexla::test::startChild ("settingsWriter", {"second"});
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // The two texts are joined in this order whichever child finishes first. Equal lock names show
    // that the children and this process compete for the same lock.
    const auto output = first->readAllProcessOutput() + second->readAllProcessOutput();
    EXPECT_EQ (first->getExitCode(), 0u);
    EXPECT_EQ (second->getExitCode(), 0u);
    EXPECT_EQ (output, store.getLockName() + "\n" + store.getLockName() + "\n");

    // Each count was read back from the file before each increment: a lost write shows as < 100.
    EXPECT_EQ (store.getProperty ("first", "count"), juce::var (100));
    EXPECT_EQ (store.getProperty ("second", "count"), juce::var (100));
}

TEST_F (SettingsStoreTest, ThreadsOfOneProcessWritingDifferentSectionsLoseNothing)
{
    std::vector<std::thread> writers;
    // The pointer is captured by value because the loop variable changes while the threads run;
    // the string literals it points to outlive them.
    for (auto* section : {"first", "second", "third"})
        writers.emplace_back ([section]
                              { incrementSectionCount (section); });
    // Joining comes before the counts are read, and destroying a thread that is still joinable
    // would terminate the program.
    for (auto& writer : writers)
        writer.join();

    for (auto* section : {"first", "second", "third"})
        EXPECT_EQ (store.getProperty (section, "count"), juce::var (100)) << section;
}
