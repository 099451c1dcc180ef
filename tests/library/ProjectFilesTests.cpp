/*
 * Checks how projects are kept on disk: the folder and its listing, the names and descriptions
 * read from the files, project ids, the JSON envelope around a song, and the way a project name
 * becomes a file name. Tests that touch the disk work in a temporary folder of their own and
 * delete it at the end. Saving takes two steps, and their optional results read in opposite ways:
 * fileForName() returns no value when it refuses a name, while writeEnvelope() returns no value
 * when it succeeds.
 */
#include "library/ProjectFiles.h"
#include "library/ProjectSaving.h"

#include <gtest/gtest.h>

namespace
{
// createTempFile() only picks an unused name and creates nothing, so the name can be turned into a
// folder. The caller deletes it.
juce::File freshFolder()
{
    auto folder = juce::File::createTempFile ("projects");
    folder.createDirectory();
    return folder;
}

juce::StringArray namesOf (const std::vector<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileName());
    return names;
}

TEST (ProjectFiles, TheFolderIsProjectsUnderTheProductsDataFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("TROVIK/Vexla/projects");
    EXPECT_EQ (ProjectFiles::projectsFolder(), expected);
    // Asking for the path must not create the folder.
    EXPECT_FALSE (expected.exists());
}

TEST (ProjectFiles, ListingTakesJsonFilesOnlyInNaturalOrderIgnoringCase)
{
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE (ProjectFiles::listProjectFiles (juce::File ("/nonexistent/projects")).empty());

    const auto folder = freshFolder();
    // Natural order compares numbers by value, so "Song 2" comes before "song 10"; a plain text
    // comparison would put the 1 first. The case of a name and of its extension plays no part.
    for (const auto* name : {"song 10.json", "Song 2.json", "beat.json", "notes.txt", "upper.JSON"})
        folder.getChildFile (name).replaceWithText ("{}");
    // A folder whose name ends in .json is not a project, and files in subfolders are not looked
    // for.
    folder.getChildFile ("folder.json").createDirectory();
    folder.getChildFile ("sub").createDirectory();
    folder.getChildFile ("sub/deep.json").replaceWithText ("{}");

    EXPECT_EQ (namesOf (ProjectFiles::listProjectFiles (folder)).joinIntoString ("|"), "beat.json|Song 2.json|song 10.json|upper.JSON");
    folder.deleteRecursively();
}

TEST (ProjectFiles, EntriesTakeTheTrimmedNameAndDescriptionElseTheFileName)
{
    const auto folder = freshFolder();
    // The file names run against the project names on purpose: a.json holds "song 10" and b.json
    // holds "Song 2", so the expected order shows that entries are sorted by the name inside.
    folder.getChildFile ("a.json").replaceWithText (R"({"name": "  song 10 ", "description": " loud "})");
    folder.getChildFile ("b.json").replaceWithText (R"({"name": "Song 2"})");
    folder.getChildFile ("Untitled.json").replaceWithText (R"({"description": "no name"})");
    // A blank name, broken JSON and JSON that is not an object all fall back to the file name
    // without its extension. Such files stay in the list and do not disappear from the user's
    // view.
    folder.getChildFile ("blank.json").replaceWithText (R"({"name": "   "})");
    folder.getChildFile ("broken.json").replaceWithText ("{not json");
    folder.getChildFile ("list.json").replaceWithText (R"(["name"])");

    const auto entries = ProjectFiles::readProjectEntries (ProjectFiles::listProjectFiles (folder));
    std::vector<std::tuple<juce::String, juce::String, juce::String>> seen;
    for (const auto& entry : entries)
        seen.emplace_back (entry.name, entry.description, entry.file.getFileName());

    const decltype (seen) expected{{"blank", "", "blank.json"},
                                   {"broken", "", "broken.json"},
                                   {"list", "", "list.json"},
                                   {"Song 2", "", "b.json"},
                                   {"song 10", "loud", "a.json"},
                                   {"Untitled", "no name", "Untitled.json"}};
    EXPECT_EQ (seen, expected);
    EXPECT_EQ (ProjectFiles::readProjectName (folder.getChildFile ("a.json")), "song 10");
    // A file that cannot be read is also named after its file name.
    EXPECT_EQ (ProjectFiles::readProjectName (folder.getChildFile ("missing.json")), "missing");
    folder.deleteRecursively();
}

TEST (ProjectFiles, ProjectIdsAreExactlyTheDashedHexadecimalForm)
{
    // The form is 8-4-4-4-12 hexadecimal digits in either case, with outer white space ignored.
    // The last long case has the right length and only a dash one place too far, so counting
    // characters is not enough to reject it.
    const std::pair<const char*, bool> cases[] = {
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
        {"  0f8fad5b-d9cb-469f-a165-70867728950e \t", true},
        {"0f8fad5bd9cb469fa16570867728950e", false},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e}", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950g", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950", false},
        {"0f8fad5b-d9cb-469f-a165_70867728950e", false},
        {"0f8fad5bd-9cb-469f-a165-70867728950e", false},
        {"", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ (ProjectFiles::isValidProjectId (text), valid) << text;

    const auto id = ProjectFiles::newProjectId();
    EXPECT_TRUE (ProjectFiles::isValidProjectId (id));
    // Both cases are accepted when reading, but new ids are written in small letters.
    EXPECT_EQ (id, id.toLowerCase());
    // The first two groups and their dashes take 8 + 1 + 4 + 1 = 14 characters, so the third group
    // starts at index 14 with the version digit.
    EXPECT_EQ (id[14], '4') << "version 4";
    EXPECT_NE (id, ProjectFiles::newProjectId());
}

TEST (ProjectFiles, TheEnvelopeHoldsItsMembersInTheFormatsOrder)
{
    // The object counts its references, and the var made from it below keeps it alive and frees
    // it.
    auto* song = new juce::DynamicObject();
    song->setProperty ("sections", juce::Array<juce::var>());
    const auto envelope = ProjectFiles::buildProjectEnvelope ("id", "Name", "Text", juce::var (song));

    // The property set keeps the order in which members were added, so the order of the keys can
    // be compared directly.
    const auto& properties = envelope.getDynamicObject()->getProperties();
    juce::StringArray keys;
    for (const auto& property : properties)
        keys.add (property.name.toString());
    EXPECT_EQ (keys, juce::StringArray ({"format", "version", "projectId", "plugin", "name", "description", "savedAt", "project"}));
    EXPECT_EQ (envelope["format"], juce::var ("trovik-plugin-project"));
    EXPECT_TRUE (envelope["version"].isInt());
    EXPECT_EQ ((int)envelope["version"], 2);
    EXPECT_EQ (envelope["plugin"], juce::var ("Vexla"));
    // Local time with milliseconds and the offset or "Z".
    const auto savedAt = envelope["savedAt"].toString();
    // The date takes 10 characters, which puts the "T" at index 10. Eight more for the time of day
    // put the point before the milliseconds at index 19.
    EXPECT_TRUE (savedAt.matchesWildcard ("20*T*:*:*.*", false)) << savedAt;
    EXPECT_EQ (savedAt.substring (10, 11), "T");
    EXPECT_EQ (savedAt.substring (19, 20), ".");
}

TEST (ProjectFiles, ASavedNameBecomesADirectChildKeepingItsWholeName)
{
    // The folder need not exist, because fileForName() only works out a path.
    const juce::File folder ("/home/user/projects");
    // The count is in characters, not bytes. The pointer type makes juce::String read the text as
    // UTF-8, which a plain char pointer would not.
    const auto times = [] (const char* text, int count)
    { return juce::String::repeatedString (juce::CharPointer_UTF8 (text), count); };
    // A file name may take 255 - 22 = 233 bytes, which leaves 228 for the name in front of
    // ".json". That is 228 one-byte characters, 76 of three bytes or 57 of four. After a leading
    // "a" only 75 of three bytes fit, since 1 + 76 * 3 = 229. The extension is always appended,
    // never swapped in, so "Beat 1.2" and "Beat 1.3" stay apart.
    const std::pair<juce::String, juce::String> cases[] = {
        {"Beat", "Beat.json"},
        {"  Beat  ", "Beat.json"},
        {"Beat 1.2", "Beat 1.2.json"},
        {"Beat 1.3", "Beat 1.3.json"},
        {"Beat.json", "Beat.json.json"},
        {"a/b", "ab.json"},
        {"~", "~.json"},
        {"~user", "~user.json"},
        // Never a hidden file.
        {".hidden", "hidden.json"},
        {"...x", "x.json"},
        {"../Escape", "Escape.json"},
        // Long names keep what tells them apart, also after a last dot.
        {times ("a", 130) + " v1.2", times ("a", 130) + " v1.2.json"},
        {times ("a", 130) + " v2.2", times ("a", 130) + " v2.2.json"},
        {times ("a", 200), times ("a", 200) + ".json"},
        // Cut to whole characters so that the file and its temporary sibling fit in 255 bytes.
        {times ("a", 300), times ("a", 228) + ".json"},
        {times ("a", 300) + ".2", times ("a", 228) + ".json"},
        {times ("\xe6\x97\xa5", 90), times ("\xe6\x97\xa5", 76) + ".json"},
        {"a" + times ("\xe6\x97\xa5", 90), "a" + times ("\xe6\x97\xa5", 75) + ".json"},
        {times ("\xf0\x9f\xa5\x81", 60), times ("\xf0\x9f\xa5\x81", 57) + ".json"},
    };
    for (const auto& [name, fileName] : cases)
    {
        const auto file = ProjectSaving::fileForName (folder, name);
        ASSERT_TRUE (file.has_value()) << name;
        // Separators and leading dots are removed, so a name like "../Escape" cannot lead out of
        // the folder.
        EXPECT_EQ (file->getParentDirectory(), folder) << name;
        EXPECT_EQ (file->getFileName(), fileName) << name;
        EXPECT_LE (file->getFileName().getNumBytesAsUTF8(), 255u - 22u) << name << ": its temporary sibling, 22 bytes longer, would not fit";
    }

    // These names have nothing left once the characters not allowed and the leading dots are gone.
    // The backslashes keep the question marks from being read as a trigraph.
    for (const auto* refused : {"", "   ", "?\?\?", ".", "..", "...", "?.?", "./"})
        EXPECT_FALSE (ProjectSaving::fileForName (folder, refused).has_value()) << refused;
}

TEST (ProjectFiles, TheLongestNameInAnyScriptIsWritten)
{
    const auto folder = freshFolder();
    // The units take one to four bytes each, so 300 of them need between 300 and 1200 bytes and
    // are cut every time.
    for (const auto* unit : {"a", "\xc3\xa9", "\xe6\x97\xa5", "\xf0\x9f\xa5\x81"})
    {
        const auto file = ProjectSaving::fileForName (folder, juce::String::repeatedString (juce::CharPointer_UTF8 (unit), 300));
        ASSERT_TRUE (file.has_value());
        // Really writes the file, so the file system itself confirms that the longest name and its
        // temporary sibling fit.
        EXPECT_FALSE (ProjectSaving::writeEnvelope (*file, juce::var ("x")).has_value()) << file->getFileName();
        EXPECT_TRUE (file->existsAsFile());
    }
    folder.deleteRecursively();
}
} // namespace
