/*
 * Checks how user patterns are read from and written to one JSON array file on disk, and how
 * patterns are matched by name and grouped by section. The fixture tests share the path of that
 * file as their state, so it is cleared before and after each of them. Some put raw text or a
 * folder at the path and then call the library, which finds the file itself. Reading yields a
 * status, the usable patterns and the elements that were skipped. Writing is given the patterns
 * alone, yet skipped elements have to survive it, and an unreadable file has to stop it.
 */
#include "engine/PatternLibrary.h"

#include "support/CraftedJson.h"
#include "trovik/core/JsonText.h"

#include <VexlaBinaryData.h>
#include <gtest/gtest.h>

#include <functional>

using Vexla::UserPatternFile;

namespace
{
// HOME is a fresh temporary folder for the test process; each test starts without a user file.
class UserPatterns : public ::testing::Test
{
protected:
    void SetUp() override { removeUserFile(); }
    void TearDown() override { removeUserFile(); }

    // Two tests put a folder where the file belongs, so the cleanup has to cope with both kinds of
    // entry.
    static void removeUserFile()
    {
        const auto file = Vexla::userPatternsFile();
        if (file.isDirectory())
            file.deleteRecursively();
        else
            file.deleteFile();
    }

    // Goes around writeUserPatterns so that malformed content can reach the disk. A failed ASSERT
    // in here returns from this helper only; the calling test carries on.
    static void writeRaw (const juce::String& text)
    {
        ASSERT_TRUE (Vexla::userPatternsFile().getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (Vexla::userPatternsFile().replaceWithText (text));
    }

    static juce::String readRaw() { return Vexla::userPatternsFile().loadFileAsString(); }

    // Keeps order and duplicates, so comparing the result also checks the sequence of the
    // patterns.
    static juce::StringArray namesOf (const std::vector<Vexla::PatternData>& patterns)
    {
        juce::StringArray names;
        for (auto& pattern : patterns)
            names.add (juce::String::fromUTF8 (pattern.name.c_str()));
        return names;
    }
};

// Fills in one 16-step row and leaves the other fields at their defaults, which is enough for a
// pattern that must survive writing and reading.
Vexla::PatternData pattern (const std::string& name, const std::string& section)
{
    Vexla::PatternData p;
    p.name = name;
    p.section = section;
    p.instruments[Vexla::BD] = "a...a...a...a...";
    return p;
}

// A complete object that reads well as an array element. Used alone as the whole file it is
// unreadable, because the root must be an array.
const juce::String validElement = R"({"name": "Kept", "section": "Mine", "instruments": {"BD": "a..."}})";
// The list has sixteen entries for a row that pads to sixteen steps, so the count is right and
// only the 33, not a multiple of 5, gets the element skipped.
const juce::String chance33Element = R"({"name": "Odd Chance", "instruments": {"BD": "a..."},
    "probabilities": {"BD": [100, 33, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100]}})";
// The row is valid; the name of nothing but spaces is what gets this element skipped.
const juce::String blankNameElement = R"({"name": "   ", "section": "Mine", "instruments": {"SN": "....a..."}})";
} // namespace

TEST_F (UserPatterns, FileLivesInTheProductFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("TROVIK/Vexla/user_patterns.json");
    EXPECT_EQ (Vexla::userPatternsFile(), expected);
}

TEST_F (UserPatterns, ReadingTellsMissingFromUnreadable)
{
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        UserPatternFile::Status status;
    };
    // A missing file, an unreadable one and a readable one without patterns are three different
    // results. A file of zero length counts as readable, just like "[]".
    const Case cases[] = {
        {"no file", [] {}, UserPatternFile::Status::missing},
        {"a folder in its place", []
         { Vexla::userPatternsFile().createDirectory(); },
         UserPatternFile::Status::unreadable},
        {"an object instead of an array", []
         { writeRaw (validElement); },
         UserPatternFile::Status::unreadable},
        {"text that is not JSON", []
         { writeRaw ("[{\"name\": "); },
         UserPatternFile::Status::unreadable},
        {"deep nesting after a single-quoted quote", []
         { writeRaw ("[" + vexla::test::deepAfterSingleQuotedQuote() + "]"); },
         UserPatternFile::Status::unreadable},
        {"deep nesting after a signed quote", []
         { writeRaw (vexla::test::deepAfterSignedQuote()); },
         UserPatternFile::Status::unreadable},
        {"an empty file", []
         { writeRaw (""); },
         UserPatternFile::Status::ok},
        {"an empty array", []
         { writeRaw ("[]"); },
         UserPatternFile::Status::ok},
    };

    for (auto& c : cases)
    {
        // Needed on every pass: the folder made by the second case would otherwise stand in the
        // way of the files written after it.
        removeUserFile();
        c.prepare();
        const auto read = Vexla::readUserPatternFile();
        EXPECT_EQ (read.status, c.status) << c.what;
        EXPECT_TRUE (read.patterns.empty()) << c.what;
        // The shorter call returns only the patterns, so here it gives the same empty list
        // whatever the status is.
        EXPECT_TRUE (Vexla::readUserPatterns().empty()) << c.what;
    }
}

TEST_F (UserPatterns, SkipsAPatternWithAGroupOfMoreThanNineHits)
{
    // Nine hits is the largest group allowed. The ten hits of the second element are separated by
    // spaces and sit on a later step of another row, and they still cost the whole element its
    // place, not just the one step.
    writeRaw (R"([{"name": "Nine", "instruments": {"BD": "[xxxxxxxxx]"}}, {"name": "Ten", "instruments": {"SN": ". [x x x x x x x x x x]"}}])");

    const auto read = Vexla::readUserPatternFile();
    EXPECT_EQ (read.status, UserPatternFile::Status::ok);
    ASSERT_EQ (read.patterns.size(), 1u);
    EXPECT_EQ (read.patterns[0].name, "Nine");
    EXPECT_EQ (Vexla::patternRowFor (read.patterns[0], Vexla::BD).subHits[0].size(), 9u);
    EXPECT_EQ (read.skipped.size(), 1);
}

TEST_F (UserPatterns, SkipsBadElementsAndNamesBlankSectionsUser)
{
    // Seven elements: three are readable, and four are skipped, namely the chance of 33, the blank
    // name, the bare number and the object without a name.
    writeRaw ("[" + validElement + ", " + chance33Element + ", " + blankNameElement + ", 7, " + R"({"instruments": {"BD": "a"}}, )" + R"({"name": " Spaced ", "section": "  ", "instruments": {"CH": "x.x."}}, )" + R"({"name": "No Section", "instruments": {"OH": "..a."}}])");

    const auto read = Vexla::readUserPatternFile();
    EXPECT_EQ (read.status, UserPatternFile::Status::ok);
    ASSERT_EQ (read.patterns.size(), 3u);
    EXPECT_EQ (read.patterns[0].name, "Kept");
    EXPECT_EQ (read.patterns[0].section, "Mine");
    EXPECT_EQ (read.patterns[1].name, " Spaced "); // names are kept as written
    // A section of spaces and an absent section both become "User", while the spaces around the
    // name survive.
    EXPECT_EQ (read.patterns[1].section, "User");
    EXPECT_EQ (read.patterns[2].name, "No Section");
    EXPECT_EQ (read.patterns[2].section, "User");
    EXPECT_EQ (read.skipped.size(), 4);

    EXPECT_EQ (namesOf (Vexla::readUserPatterns()), juce::StringArray ({"Kept", " Spaced ", "No Section"}));
}

TEST_F (UserPatterns, WritingAnEmptyListWritesAnEmptyArray)
{
    // No file exists at this point, so the write has to create one; the result is an empty array
    // and not an empty file.
    ASSERT_TRUE (Vexla::writeUserPatterns ({}));
    EXPECT_EQ (readRaw(), "[]");
    EXPECT_EQ (Vexla::readUserPatternFile().status, UserPatternFile::Status::ok);
}

TEST_F (UserPatterns, RoundTripKeepsEverythingOnOneLine)
{
    auto groove = pattern ("Groove", "Mine");
    groove.tags = {"Funk", "Late Night"};
    groove.repeatCount = 3;
    // Sixteen steps, because the bracketed group counts as one. In the chances below, the 50 at
    // index 7 belongs to the "g" and the 75 at index 8 to "[xg]".
    groove.instruments[Vexla::SN] = "....a..g[xg]...a...";
    groove.probabilities[Vexla::SN] = {100, 100, 100, 100, 100, 100, 100, 50, 75, 100, 100, 100, 100, 100, 5, 0};
    groove.noteLayers[Vexla::SN] = {38, 40};
    // The mapping equals the first layer note in both rows, so the two fields agree when they are
    // read back.
    groove.noteMappings[Vexla::SN] = 38;
    groove.noteLayers[Vexla::CH] = {42};
    groove.noteMappings[Vexla::CH] = 42;
    groove.clockDivisions[Vexla::CH] = 5;
    // Twenty steps, so a row longer than the usual sixteen has to keep its length too.
    groove.instruments[Vexla::CH] = "x.x.x.x.x.x.x.x.x.x.";

    const std::vector<Vexla::PatternData> patterns{groove, pattern ("Plain", "Other"), pattern ("Third", "Mine")};
    ASSERT_TRUE (Vexla::writeUserPatterns (patterns));

    EXPECT_FALSE (readRaw().containsAnyOf ("\r\n"));
    const auto read = Vexla::readUserPatternFile();
    EXPECT_EQ (read.status, UserPatternFile::Status::ok);
    // Compares whole patterns in order, so a lost field, a changed value or a reordered list fails
    // here.
    EXPECT_EQ (read.patterns, patterns);
    EXPECT_TRUE (read.skipped.isEmpty());
}

TEST_F (UserPatterns, UnreadableFileIsNeverReplaced)
{
    // Text cut off in the middle, an object as root and a string as root: the last two are valid
    // JSON but not an array.
    const juce::String unreadable[] = {"[{\"name\": \"Half written", validElement, "\"just text\""};
    for (auto& text : unreadable)
    {
        writeRaw (text);
        const auto before = Vexla::userPatternsFile().loadFileAsString();

        EXPECT_EQ (Vexla::readUserPatternFile().status, UserPatternFile::Status::unreadable) << text;
        EXPECT_FALSE (Vexla::writeUserPatterns ({pattern ("New", "User")})) << text;
        // An empty list is refused as well, so clearing the patterns cannot wipe a file that could
        // not be read.
        EXPECT_FALSE (Vexla::writeUserPatterns ({})) << text;
        EXPECT_EQ (Vexla::userPatternsFile().loadFileAsString(), before) << text;
    }

    // The loop leaves a file at the path, and it must go before a folder can take its place.
    removeUserFile();
    Vexla::userPatternsFile().createDirectory();
    EXPECT_FALSE (Vexla::writeUserPatterns ({pattern ("New", "User")}));
    EXPECT_TRUE (Vexla::userPatternsFile().isDirectory());
}

TEST_F (UserPatterns, RewritingCarriesSkippedElementsThrough)
{
    // One element is readable; the chance of 33, the number and the blank name make the three
    // skipped ones.
    writeRaw ("[" + validElement + ", " + chance33Element + ", 7, " + blankNameElement + "]");
    const auto before = Vexla::readUserPatternFile();
    ASSERT_EQ (before.skipped.size(), 3);

    // What a save action does: read, change the list, write.
    auto patterns = before.patterns;
    patterns.push_back (pattern ("Added", "User"));
    // The call receives only the readable patterns, so the writer itself has to bring the skipped
    // elements along.
    ASSERT_TRUE (Vexla::writeUserPatterns (patterns));

    const auto after = Vexla::readUserPatternFile();
    EXPECT_EQ (after.patterns, patterns);
    ASSERT_EQ (after.skipped.size(), before.skipped.size());
    // juce::var compares objects by identity, so two separate reads would differ; comparing their
    // one-line text checks the content, key order included. The size assertion above keeps the
    // index valid for both lists.
    for (int i = 0; i < before.skipped.size(); ++i)
        EXPECT_EQ (trovik::json::toText (after.skipped[i], trovik::json::Layout::oneLine),
                   trovik::json::toText (before.skipped[i], trovik::json::Layout::oneLine));

    // Deleting every readable pattern still keeps them.
    ASSERT_TRUE (Vexla::writeUserPatterns ({}));
    EXPECT_EQ (Vexla::readUserPatternFile().skipped.size(), 3);
}

TEST_F (UserPatterns, WriteFailsWhenTheFolderCannotBeMade)
{
    const auto productFolder = Vexla::userPatternsFile().getParentDirectory();
    productFolder.deleteRecursively();
    // The parent may not exist yet in a fresh home folder, and without it the blocking file could
    // not be written.
    ASSERT_TRUE (productFolder.getParentDirectory().createDirectory().wasOk());
    // A plain file holding the folder's name makes creating the folder fail, without depending on
    // access rights.
    ASSERT_TRUE (productFolder.replaceWithText ("a file where the folder belongs"));

    EXPECT_FALSE (Vexla::writeUserPatterns ({pattern ("New", "User")}));
    EXPECT_TRUE (productFolder.existsAsFile());
    // The fixture removes only the pattern file, so a blocker left here would break the write
    // below and the tests that follow.
    productFolder.deleteFile();

    // A missing folder is created.
    EXPECT_TRUE (Vexla::writeUserPatterns ({pattern ("New", "User")}));
    EXPECT_EQ (namesOf (Vexla::readUserPatterns()), juce::StringArray ({"New"}));
}

TEST (PatternMatching, TrimsThePatternAndTheSectionButNotTheGivenName)
{
    const auto groove = pattern (" Groove ", "User");
    struct Case
    {
        const char* name;
        const char* section;
        bool matches;
    };
    // The stored name " Groove " is trimmed before comparing, so "Groove" matches, while the given
    // " Groove " does not, although it equals the stored text. Both comparisons respect case.
    const Case cases[] = {
        {"Groove", " User ", true},
        {"Groove", "User", true},
        {"groove", "User", false},
        {" Groove ", "User", false},
        {"Groove", "user", false},
    };
    for (auto& c : cases)
        EXPECT_EQ (Vexla::patternMatches (groove, c.name, c.section), c.matches) << c.name << "/" << c.section;
}

TEST (PatternCategories, AreDistinctInByteOrder)
{
    // "Zed" occurs twice and must appear once. Byte order puts capitals before small letters, so
    // "Zed" comes ahead of "alpha", and the empty section stays a category of its own, in first
    // place.
    const std::vector<Vexla::PatternData> patterns{pattern ("a", "Zed"), pattern ("b", ""), pattern ("c", "Alpha"),
                                                   pattern ("d", "Zed"), pattern ("e", "alpha")};
    EXPECT_EQ (Vexla::collectPatternCategories (patterns.begin(), patterns.end()),
               (std::vector<std::string>{"", "Alpha", "Zed", "alpha"}));
    EXPECT_TRUE (Vexla::collectPatternCategories (patterns.begin(), patterns.begin()).empty());
}

TEST (PatternCategories, FactoryLibraryHasItsTwentyInByteOrder)
{
    juce::var library;
    ASSERT_TRUE (trovik::json::parse (juce::String::fromUTF8 (VexlaBinaryData::patterns_json, VexlaBinaryData::patterns_jsonSize), library).wasOk());
    std::vector<Vexla::PatternData> patterns;
    for (auto& element : *library.getArray())
        patterns.push_back (Vexla::patternFromVar (element));

    const auto categories = Vexla::collectPatternCategories (patterns.begin(), patterns.end());
    // Asserted, not just expected, because the next check reads the first three entries through
    // begin() + 3.
    ASSERT_EQ (categories.size(), 20u);
    EXPECT_EQ (std::vector<std::string> (categories.begin(), categories.begin() + 3),
               (std::vector<std::string>{"Ambient and Cinematic", "Basic Patterns", "Breakbeats"}));
    EXPECT_TRUE (std::is_sorted (categories.begin(), categories.end()));
}
