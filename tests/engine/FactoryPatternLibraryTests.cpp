/*
 * Checks the embedded pattern library twice over: first as raw text and JSON, for indentation,
 * keys, tags, category counts, names and row notation, and then through the program's own reader
 * and row parser. Each test loads the library afresh with factoryLibrary and stops at once if it
 * is not an array, because the loops dereference that array. The small helpers turn JSON values
 * into string lists that can be counted and compared. Totals are written out as numbers, so adding
 * or moving a pattern means changing them here as well.
 */
#include "engine/PatternData.h"
#include "engine/RowPattern.h"
#include "trovik/core/JsonText.h"

#include <VexlaBinaryData.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

// Lint of the embedded factory library: its shape is product data that the browser, the tag
// categories and the first-start pattern rely on, so every rule of the format is checked here.
namespace
{
// The counts add up to 204, the library size checked below, so a new pattern changes both. The
// order of the entries matters too, as the whole table is compared with the order in which
// sections first appear.
const std::vector<std::pair<juce::String, int>> categoryTable = {
    {"Basic Patterns", 4},
    {"Legendary", 23},
    {"Breakbeats", 18},
    {"Tribal and World", 18},
    {"Disco", 17},
    {"House", 16},
    {"Electro and Synthwave", 14},
    {"Funk and Soul", 4},
    {"Techno", 13},
    {"Industrial", 8},
    {"Dark Ambient", 6},
    {"Ambient and Cinematic", 4},
    {"Drum and Bass", 8},
    {"Hip Hop and Trap", 12},
    {"Reggae and Dub", 8},
    {"Rock and Pop", 5},
    {"Pattern Studies", 4},
    {"Drum Rolls", 4},
    {"Endings", 2},
    {"Glitch and IDM", 16},
};

const juce::String kickAndSnareTag = "Kick and Snare";
const juce::String legendaryTag = "Legendary";

juce::String factoryText()
{
    return juce::String::fromUTF8 (VexlaBinaryData::patterns_json, VexlaBinaryData::patterns_jsonSize);
}

// A parse failure is reported with EXPECT because gtest's ASSERT macros return without a value and
// cannot be used in a function that returns one. The caller's isArray check is what ends the test.
juce::var factoryLibrary()
{
    juce::var parsed;
    const auto result = trovik::json::parse (factoryText(), parsed);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    return parsed;
}

// Lists the names in the order they stand in the object, which lets callers compare against an
// ordered list such as BD, SN. Anything that is not an object gives an empty list.
juce::StringArray propertyNames (const juce::var& object)
{
    juce::StringArray names;
    if (auto* o = object.getDynamicObject())
        for (auto& property : o->getProperties())
            names.add (property.name.toString());
    return names;
}

// A pattern without tags gives an empty list, so callers can use the result without checking for
// the key.
juce::StringArray tagsOf (const juce::var& pattern)
{
    juce::StringArray tags;
    if (auto* list = pattern["tags"].getArray())
        for (auto& tag : *list)
            tags.add (tag.toString());
    return tags;
}

// Splits a row into its step tokens, or returns an empty list when a character is outside the
// factory notation: ".", "g", "x", "a", the ratchets "3" and "4", and groups of 1 to 9 of ".gxa".
juce::StringArray factoryTokens (const juce::String& row)
{
    juce::StringArray tokens;
    for (int i = 0; i < row.length();)
    {
        // A single character is one step. For example "x[gx]4." splits into "x", "[gx]", "4" and
        // "." and so counts as 4 steps, however many hits the group holds.
        const auto c = row[i];
        if (juce::String (".gxa34").containsChar (c))
        {
            tokens.add (juce::String::charToString (c));
            ++i;
            continue;
        }
        const auto close = row.indexOfChar (i, ']');
        const auto group = row.substring (i + 1, close);
        // Refuses an unknown character, an unclosed bracket, and a group that is empty, too long
        // or holds anything but the four plain characters, so ratchets and nested groups are out.
        // Dropping the tokens found so far makes the caller's count of 16 fail.
        if (c != '[' || close < 0 || group.isEmpty() || group.length() > 9 || !group.containsOnly (".gxa"))
            return {};
        tokens.add (row.substring (i, close + 1));
        i = close + 1;
    }
    return tokens;
}
} // namespace

TEST (FactoryPatternLibrary, IsAnArrayOf204PatternsIndentedByFourSpaces)
{
    const auto library = factoryLibrary();
    ASSERT_TRUE (library.isArray());
    EXPECT_EQ (library.size(), 204);
    for (auto& pattern : *library.getArray())
        EXPECT_TRUE (pattern.isObject());

    // Each line is indented by four spaces per open bracket (closing lines by one less).
    int depth = 0;
    int lineNumber = 0;
    for (auto& line : juce::StringArray::fromLines (factoryText()))
    {
        ++lineNumber;
        const auto content = line.trimStart();
        if (content.isEmpty())
            continue;
        // Depth still holds its value from before this line, so a closing line must subtract the
        // bracket it is about to close. Inside the outer array and one object the depth is 2: a
        // key line needs 8 spaces, while the object's closing brace needs 4.
        const auto expected = 4 * (content.startsWithChar ('}') || content.startsWithChar (']') ? depth - 1 : depth);
        EXPECT_EQ (line.length() - content.length(), expected) << "line " << lineNumber;
        // The check above counts characters, so a tab would pass there as one space.
        EXPECT_FALSE (line.containsChar ('\t')) << "line " << lineNumber;

        // Starting each line outside a string is sound because a JSON string cannot run over a
        // line break.
        bool inString = false;
        for (int i = 0; i < line.length(); ++i)
        {
            const auto c = line[i];
            // Skips the escaped character, so that \" does not end the string and brackets after
            // it are not counted.
            if (inString && c == '\\')
                ++i;
            else if (c == '"')
                inString = !inString;
            else if (!inString && (c == '{' || c == '['))
                ++depth;
            else if (!inString && (c == '}' || c == ']'))
                --depth;
        }
    }
    EXPECT_EQ (depth, 0);
}

TEST (FactoryPatternLibrary, KeysAndTagsFollowTheFormat)
{
    const auto library = factoryLibrary();
    ASSERT_TRUE (library.isArray());

    int tagged = 0;
    std::map<juce::String, int> tagCounts;
    for (auto& pattern : *library.getArray())
    {
        const auto name = pattern["name"].toString();
        for (auto& key : propertyNames (pattern))
            EXPECT_TRUE (juce::StringArray ({"name", "section", "instruments", "tags"}).contains (key)) << name << ": " << key;
        EXPECT_TRUE (pattern["name"].isString()) << name;
        EXPECT_TRUE (pattern["section"].isString()) << name;
        EXPECT_TRUE (pattern["instruments"].isObject()) << name;

        if (!pattern.hasProperty ("tags"))
            continue;
        ++tagged;
        // The key may be left out, but when present it must hold exactly one tag; the size is
        // asserted before element 0 is read.
        ASSERT_TRUE (pattern["tags"].isArray()) << name;
        ASSERT_EQ (pattern["tags"].size(), 1) << name;
        const auto tag = pattern["tags"][0].toString();
        ++tagCounts[tag];
        // A pattern that already sits in the Legendary section must not carry the tag as well.
        if (tag == legendaryTag)
        {
            EXPECT_NE (pattern["section"].toString(), "Legendary") << name;
        }

        // The tag gathers the bare kick-and-snare skeletons: exactly those two rows.
        if (tag == kickAndSnareTag)
        {
            // The comparison is ordered, so BD has to be written before SN.
            EXPECT_EQ (propertyNames (pattern["instruments"]), juce::StringArray ({"BD", "SN"})) << name;
        }
    }
    EXPECT_EQ (tagged, 39);
    // Comparing the whole map also rejects any third tag; 29 + 10 gives the 39 tagged patterns.
    EXPECT_EQ (tagCounts, (std::map<juce::String, int>{{kickAndSnareTag, 29}, {legendaryTag, 10}}));

    // The reverse of the rule above: an untagged pattern may not consist of just BD and SN.
    for (auto& pattern : *library.getArray())
    {
        if (!pattern.hasProperty ("tags"))
        {
            EXPECT_NE (propertyNames (pattern["instruments"]), juce::StringArray ({"BD", "SN"}))
                << pattern["name"].toString() << " has only kick and snare but lacks the tag";
        }
    }
}

TEST (FactoryPatternLibrary, CategoriesHaveTheTableCountsInOrder)
{
    const auto library = factoryLibrary();
    ASSERT_TRUE (library.isArray());

    // A vector of pairs rather than a map, since a map would sort the names and lose the order of
    // first appearance.
    std::vector<std::pair<juce::String, int>> found;
    for (auto& pattern : *library.getArray())
    {
        const auto section = pattern["section"].toString();
        auto entry = std::find_if (found.begin(), found.end(), [&] (auto& e)
                                   { return e.first == section; });
        if (entry == found.end())
            found.push_back ({section, 1});
        else
            ++entry->second;
    }
    EXPECT_EQ (found, categoryTable);

    // Fixes the exact order of the opening patterns, which the section counts alone would not
    // notice.
    const char* firstNames[] = {"Four on the Floor", "Backbeat", "Half-Time", "Kick Push"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (library[i]["name"].toString(), firstNames[i]);
        EXPECT_EQ (library[i]["section"].toString(), "Basic Patterns");
    }
    EXPECT_EQ (library[0]["instruments"]["SN"].toString(), "....a.......a...");

    // Neither a section nor a tag may read as the four-on-the-floor category.
    for (auto& pattern : *library.getArray())
    {
        auto categories = tagsOf (pattern);
        categories.add (pattern["section"].toString());
        for (auto& category : categories)
            EXPECT_FALSE (category.toLowerCase().contains ("four floor")) << category;
    }
}

TEST (FactoryPatternLibrary, NamesAreDistinctAndOurOwn)
{
    const auto library = factoryLibrary();
    ASSERT_TRUE (library.isArray());

    std::set<juce::String> names;
    for (auto& pattern : *library.getArray())
    {
        const auto name = pattern["name"].toString();
        EXPECT_TRUE (names.insert (name).second) << "duplicate " << name;
        EXPECT_TRUE (name.isNotEmpty());
        EXPECT_EQ (name, name.trim());
        // The limit is in UTF-8 bytes, not characters, so an accented letter uses two of the 256.
        EXPECT_LE (name.getNumBytesAsUTF8(), 256u) << name;
        // These names and the ending below are kept out of the library; both comparisons are
        // case-sensitive.
        EXPECT_FALSE (juce::StringArray ({"Init", "Init / Empty", "Unknown", "Custom Pattern"}).contains (name)) << name;
        EXPECT_FALSE (name.endsWith (" - Chaos")) << name;
    }
}

TEST (FactoryPatternLibrary, RowsUseTheFactoryNotationOverSixteenSteps)
{
    const auto library = factoryLibrary();
    ASSERT_TRUE (library.isArray());

    // Only the six row codes are allowed here. Aliases such as CL are not, although the reader
    // would accept them.
    const juce::StringArray codes{"BD", "SN", "D1", "D2", "CH", "OH"};
    for (auto& pattern : *library.getArray())
    {
        const auto name = pattern["name"].toString();
        const auto rows = pattern["instruments"];
        EXPECT_FALSE (propertyNames (rows).isEmpty()) << name;
        for (auto& code : propertyNames (rows))
        {
            EXPECT_TRUE (codes.contains (code)) << name << ": " << code;
            ASSERT_TRUE (rows[juce::Identifier (code)].isString()) << name << ": " << code;
            const auto row = rows[juce::Identifier (code)].toString();
            EXPECT_EQ (factoryTokens (row).size(), 16) << name << " " << code << ": " << row;
        }
    }
}

TEST (FactoryPatternLibrary, RowsAreCanonicalAndEveryPatternSounds)
{
    const auto library = factoryLibrary();
    ASSERT_TRUE (library.isArray());

    for (auto& pattern : *library.getArray())
    {
        const auto name = pattern["name"].toString();
        bool sounds = false;
        for (auto& code : propertyNames (pattern["instruments"]))
        {
            const auto row = pattern["instruments"][juce::Identifier (code)].toString().toStdString();
            const auto parsed = Vexla::parseRow (row);
            EXPECT_EQ (parsed.length, 16) << name << " " << code;
            // Parsing and formatting again must give back the same text, so a row that is valid
            // but spelled differently from formatRow's output fails.
            EXPECT_EQ (Vexla::formatRow (parsed), row) << name << " " << code;
            // One step with a velocity above 0, in whichever row, is enough for the pattern to
            // count as sounding.
            for (int step = 0; step < parsed.length; ++step)
                sounds = sounds || parsed.velocity[(size_t)step] > 0;
        }
        EXPECT_TRUE (sounds) << name;
    }
}

TEST (FactoryPatternLibrary, ReadsAsPatternsWithoutChancesOrRouting)
{
    const auto library = factoryLibrary();
    ASSERT_TRUE (library.isArray());

    for (auto& element : *library.getArray())
    {
        const auto pattern = Vexla::patternFromVar (element);
        const auto name = element["name"].toString();
        EXPECT_EQ (pattern.name, name.toStdString());
        EXPECT_EQ (pattern.section, element["section"].toString().toStdString()) << name;
        // The reader trims tags, drops empty ones and removes repeats, so equal counts show that
        // nothing had to be tidied.
        EXPECT_EQ (pattern.tags.size(), (size_t)tagsOf (element).size()) << name;
        // Aliases that share a row would be merged and make this count smaller than the number of
        // keys.
        EXPECT_EQ (pattern.instruments.size(), (size_t)propertyNames (element["instruments"]).size()) << name;
        EXPECT_EQ (pattern.repeatCount, 1) << name;
        EXPECT_TRUE (pattern.probabilities.empty()) << name;
        EXPECT_TRUE (pattern.clockDivisions.empty()) << name;
        EXPECT_TRUE (pattern.noteLayers.empty()) << name;
        EXPECT_TRUE (pattern.noteMappings.empty()) << name;
    }
}
