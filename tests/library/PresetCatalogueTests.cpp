/*
 * Checks how the pattern library becomes what a preset browser shows: categories of entries, the
 * filtered list, step previews, recent entries and the selected card. Tests that need the real
 * library create a Library, which writes the user file, loads the engine from it and builds the
 * categories, in that order; the others pass small hand-made data straight to the functions. User
 * patterns are loaded behind the 204 factory patterns, so the literal indices from 204 up refer to
 * them in the order they were written. Each Library deletes the one user patterns file at both
 * ends of its life, so two must not overlap.
 */
#include "library/PresetCatalogue.h"

#include "engine/PatternEngine.h"
#include "engine/PatternLibrary.h"

#include <gtest/gtest.h>

namespace
{
using Entry = PresetCatalogue::Entry;

Vexla::PatternData pattern (const std::string& name, const std::string& section, std::map<Vexla::Instrument, std::string> rows = {{Vexla::BD, "a...a...a...a..."}})
{
    Vexla::PatternData p;
    p.name = name;
    p.section = section;
    p.instruments = std::move (rows);
    return p;
}

/** The factory library, optionally followed by user patterns written to the user file first. */
struct Library
{
    explicit Library (const std::vector<Vexla::PatternData>& userPatterns = {})
    {
        // A file left behind by a run that stopped before the destructor would add entries and
        // upset the counts below.
        Vexla::userPatternsFile().deleteFile();
        if (!userPatterns.empty())
        {
            // EXPECT and not ASSERT, because a fatal assertion returns from its function and
            // cannot be used in a constructor.
            EXPECT_TRUE (Vexla::writeUserPatterns (userPatterns));
        }
        // Loading reads the user file and fills userPatternIndices, so it stands between writing
        // the file and building the categories.
        engine.loadPatternLibrary();
        categories = PresetCatalogue::buildCategories (engine.library, engine.userPatternIndices);
    }

    ~Library() { Vexla::userPatternsFile().deleteFile(); }

    // Matches the name exactly, including case and spaces. The pointer leads into categories and
    // lasts as long as this Library; it is nullptr when no category has that name.
    const PresetCatalogue::Category* category (const juce::String& name) const
    {
        for (const auto& c : categories)
            if (c.name == name)
                return &c;
        return nullptr;
    }

    // Gives the position in display order, as search() expects it. A missing name gives -1, which
    // search() takes as no category filter.
    int indexOf (const juce::String& name) const
    {
        for (size_t i = 0; i < categories.size(); ++i)
            if (categories[i].name == name)
                return (int)i;
        return -1;
    }

    std::vector<Entry> search (const juce::String& text, int categoryIndex = -1) const
    {
        // The empty recent list and false keep recent mode out, so only the category and the text
        // filter.
        return PresetCatalogue::visibleEntries (categories, {}, false, categoryIndex, text);
    }

    PatternEngine engine;
    std::vector<PresetCatalogue::Category> categories;
};

juce::StringArray namesOf (const std::vector<Entry>& entries)
{
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add (entry.name);
    return names;
}

// Counts instead of just finding, so that a test can tell a pattern listed once from one listed
// twice.
int countIndex (const std::vector<Entry>& entries, int libraryIndex)
{
    return (int)std::count_if (entries.begin(), entries.end(), [libraryIndex] (const Entry& e)
                               { return e.libraryIndex == libraryIndex; });
}
} // namespace

TEST (PresetCatalogue, TheFactoryLibraryGivesTwentyOneCategoriesInByteOrder)
{
    const Library library;
    // Byte order puts capitals before small letters: "Drum Rolls" comes before "Drum and Bass"
    // because 'R' sorts ahead of 'a'. A sort that ignores case would swap the two.
    const juce::StringArray expected{"Ambient and Cinematic", "Basic Patterns", "Breakbeats", "Dark Ambient", "Disco", "Drum Rolls",
                                     "Drum and Bass", "Electro and Synthwave", "Endings", "Funk and Soul", "Glitch and IDM",
                                     "Hip Hop and Trap", "House", "Industrial", "Kick and Snare", "Legendary", "Pattern Studies",
                                     "Reggae and Dub", "Rock and Pop", "Techno", "Tribal and World"};
    juce::StringArray names;
    for (const auto& c : library.categories)
        names.add (c.name);
    EXPECT_EQ (names, expected);

    const auto& basic = *library.category ("Basic Patterns");
    // Four factory patterns plus the blank entry, which comes first and has the index -2 because
    // no library pattern stands behind it. It still gets a preview of 16 steps.
    ASSERT_EQ (basic.entries.size(), 5u);
    EXPECT_EQ (basic.entries[0].libraryIndex, -2);
    EXPECT_EQ (basic.entries[0].name, "Init / Empty");
    EXPECT_EQ (basic.entries[0].preview.length, 16);
    EXPECT_EQ (basic.entries[1].name, "Four on the Floor");
}

TEST (PresetCatalogue, ATaggedPatternIsListedUnderItsCategoryAndItsTagButGetsOneCardInAllPatterns)
{
    const Library library;
    const int chicagoJack = 81; // "House", tagged "Legendary"
    // Guards the fixed index: if the factory library is reordered, the test stops here instead of
    // failing confusingly further down.
    ASSERT_EQ (library.engine.library[chicagoJack].name, "Chicago Jack");

    EXPECT_EQ (countIndex (library.category ("House")->entries, chicagoJack), 1);
    const auto& legendary = library.category ("Legendary")->entries;
    ASSERT_EQ (countIndex (legendary, chicagoJack), 1);
    for (const auto& entry : legendary)
        if (entry.libraryIndex == chicagoJack)
        {
            EXPECT_EQ (entry.category, "Legendary") << "listed under the category it is shown in";
        }

    // Without any filter the copies of a tagged pattern are folded into one. "House" comes before
    // "Legendary" in display order, so the copy from "House" is the one that stays.
    const auto all = library.search ({});
    EXPECT_EQ (countIndex (all, chicagoJack), 1);
    EXPECT_EQ (all.size(), 205u) << "every factory pattern once, and the blank entry";
    for (const auto& entry : all)
        if (entry.libraryIndex == chicagoJack)
        {
            EXPECT_EQ (entry.category, "House") << "at its first place in display order";
        }
}

TEST (PresetCatalogue, SearchMatchesCategorySpaceNameIgnoringCaseAsOneText)
{
    const Library library;
    // A count of -1 leaves the number of results unchecked, and a null first leaves the first
    // result unchecked.
    struct Case
    {
        const char* text;
        const char* first;
        int count;
    };
    // The text is trimmed and must occur in one piece in "category name". "HOUSE CHICAGO" is found
    // across the joint in "House Chicago Jack", while "four floor" fails because "on the" lies
    // between the words.
    for (const auto& c : {Case{"on the", "Four on the Floor", -1}, Case{"four floor", nullptr, 0},
                          Case{"  basic patterns init ", "Init / Empty", 1}, Case{"HOUSE CHICAGO", "Chicago Jack", 1}})
    {
        const auto found = library.search (c.text);
        if (c.count >= 0)
        {
            EXPECT_EQ ((int)found.size(), c.count) << c.text;
        }
        if (c.first != nullptr)
        {
            ASSERT_FALSE (found.empty()) << c.text;
            EXPECT_EQ (found.front().name, c.first) << c.text;
        }
    }

    EXPECT_EQ (namesOf (library.search ("chicago", library.indexOf ("House"))), juce::StringArray ("Chicago Jack")) << "category and search filter together";
}

TEST (PresetCatalogue, UserPatternsAreListedUnderTheirCategoryWithTheBadgeAndUnderUser)
{
    // The three sections cover a factory category, the "User" category itself, and a factory
    // category spelled with other case and outer spaces.
    const Library library ({pattern ("Groove", "Techno"), pattern ("Mine", "User"), pattern ("Odd", " tribal and world ")});
    const int groove = 204, mine = 205, odd = 206;

    const auto& techno = library.category ("Techno")->entries;
    ASSERT_EQ (countIndex (techno, groove), 1);
    // User patterns follow the factory patterns within a category, so "Groove" is the last entry
    // of "Techno".
    EXPECT_TRUE (techno.back().preview.isUserPattern);
    EXPECT_EQ (countIndex (library.category ("Tribal and World")->entries, odd), 1) << "trimmed, ignoring case";
    EXPECT_EQ (library.category (" tribal and world "), nullptr) << "a category name without entries of its own is left out";

    ASSERT_EQ (library.categories.back().name, "User");
    const auto& user = library.categories.back().entries;
    // "User" gathers all three patterns in library order, whatever their section, and its copies
    // carry "User" as their category.
    ASSERT_EQ (user.size(), 3u);
    EXPECT_EQ (user[0].libraryIndex, groove);
    EXPECT_EQ (user[0].category, "User");
    for (const auto& c : library.categories)
        if (c.name != "User")
        {
            EXPECT_EQ (countIndex (c.entries, mine), 0) << c.name;
        }
}

TEST (PresetCatalogue, PreviewsTakeRowsZeroToFiveClampedAndTheLongestRow)
{
    // The two rows differ in length: the 32 steps of D1 set the preview's length, and the 4 steps
    // of CH fill only the start of their row. D1 is shown in row 2 and CH in row 4.
    auto p = pattern ("Long", "Mine", {{Vexla::D1, "x..............................a"}, {Vexla::CH, "g..."}});
    const auto preview = PresetCatalogue::makePreview (p, true);
    EXPECT_TRUE (preview.isUserPattern);
    EXPECT_EQ (preview.length, 32);
    EXPECT_GT (preview.velocities[2][0], 0);
    EXPECT_GT (preview.velocities[2][31], 0);
    EXPECT_GT (preview.velocities[4][0], 0);
    // Rows whose instrument the pattern lacks stay at zero over their whole width.
    for (const auto row : {0, 1, 3, 5})
        for (const auto v : preview.velocities[(size_t)row])
        {
            EXPECT_EQ (v, 0) << row;
        }

    // A row of 4 steps still gives 16, the shortest length a preview reports here.
    EXPECT_EQ (PresetCatalogue::makePreview (pattern ("Short", "Mine", {{Vexla::BD, "a..."}}), false).length, 16);
}

TEST (PresetCatalogue, RecentEntriesSkipIndicesOutsideTheLibraryAndRepeats)
{
    const Library library ({pattern ("Groove", "Techno")});
    // With one user pattern the valid indices are 0 to 204, so -1 and 900 are dropped, as is the
    // second 204. What remains keeps the given order: 204, 3, 0.
    const auto recent = PresetCatalogue::buildRecentEntries ({204, -1, 3, 900, 204, 0}, library.engine.library, library.engine.userPatternIndices);
    ASSERT_EQ (recent.size(), 3u);
    EXPECT_EQ (recent[0].libraryIndex, 204);
    // A recent entry carries the pattern's own section, not "User".
    EXPECT_EQ (recent[0].category, "Techno");
    EXPECT_TRUE (recent[0].preview.isUserPattern);
    EXPECT_EQ (recent[1].libraryIndex, 3);
    EXPECT_EQ (recent[2].libraryIndex, 0);

    EXPECT_EQ (PresetCatalogue::visibleEntries (library.categories, recent, true, 4, "zzz").size(), 3u) << "recent mode ignores category and search";
}

TEST (PresetCatalogue, TheSelectionResolvesToTheRememberedThenTheCurrentThenTheFirstCard)
{
    // The first field is the library index. The selection is given as such an index, but the
    // result is a position in this list.
    const std::vector<Entry> visible{{7, "a", "c", {}}, {-2, "b", "c", {}}, {9, "d", "c", {}}};
    struct Case
    {
        int selected, current, expected;
    };
    // In {9, 7} the remembered 9 wins and gives position 2. In {4, 9} the remembered 4 is not
    // listed, so the current 9 gives position 2. In {5, 6} neither is listed and the first card is
    // taken. The blank entry's -2 is matched like any other index.
    for (const auto& c : {Case{9, 7, 2}, Case{-1, -2, 1}, Case{4, 9, 2}, Case{-1, -1, 0}, Case{5, 6, 0}})
    {
        EXPECT_EQ (PresetCatalogue::resolveSelection (visible, c.selected, c.current), c.expected) << c.selected << " " << c.current;
    }
    // With no cards there is no first one to fall back on, so the result is -1.
    EXPECT_EQ (PresetCatalogue::resolveSelection ({}, 7, 7), -1);
}
