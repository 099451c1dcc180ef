/*
 * Turns the pattern library into the lists that the browser shows. Library patterns become
 * entries, each with a library index, a name, a category and a parsed preview. buildCategories and
 * buildRecentEntries collect entries, visibleEntries filters them, and resolveSelection picks a
 * position in the filtered list. Entries refer to patterns by library index, so they hold only
 * while the library keeps its order.
 */
#include "library/PresetCatalogue.h"

#include "engine/RowPattern.h"

#include <string>

namespace PresetCatalogue
{
namespace
{
const char* const basicPatternsCategory = "Basic Patterns";
const char* const userCategory = "User";

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

// The pattern's side is trimmed, the category is compared as given. A pattern can match several
// categories through its tags and then has an entry in each.
bool listedUnder (const Vexla::PatternData& pattern, const juce::String& category)
{
    if (fromUtf8 (pattern.section).trim().equalsIgnoreCase (category))
        return true;
    for (const auto& tag : pattern.tags)
        if (fromUtf8 (tag).trim().equalsIgnoreCase (category))
            return true;
    return false;
}

// The index is not checked here; callers pass only positions inside the library.
Entry makeEntry (const std::vector<Vexla::PatternData>& library, const std::set<int>& userPatternIndices, int index, const juce::String& category)
{
    const auto& pattern = library[(size_t)index];
    return {index, fromUtf8 (pattern.name), category, makePreview (pattern, userPatternIndices.count (index) > 0)};
}

// Its negative index can never be mistaken for a library position, and it also differs from -1,
// which stands for no selection.
Entry blankEntry()
{
    return {blankEntryIndex, "Init / Empty", basicPatternsCategory, Preview{}};
}
} // namespace

Preview makePreview (const Vexla::PatternData& pattern, bool isUserPattern)
{
    Preview preview;
    preview.isUserPattern = isUserPattern;
    for (const auto& [instrument, text] : pattern.instruments)
    {
        // Rows outside the grid are skipped before the number is used as an array index.
        if (instrument < 0 || instrument >= PresetSelectOverlay::rowCount)
            continue;
        const auto row = Vexla::parseRow (text);
        for (int step = 0; step < PresetSelectOverlay::maxSteps; ++step)
            preview.velocities[(size_t)instrument][(size_t)step] = (std::uint8_t)juce::jlimit (0, 127, row.velocity[(size_t)step]);
        // The longest row decides the length, so shorter rows show empty cells at their end.
        preview.length = juce::jmax (preview.length, juce::jmin (row.length, PresetSelectOverlay::maxSteps));
    }
    return preview;
}

std::vector<Category> buildCategories (const std::vector<Vexla::PatternData>& library, const std::set<int>& userPatternIndices)
{
    // The set sorts the names and removes exact repeats, and "Basic Patterns" is there even for an
    // empty library because of its blank entry.
    std::set<std::string> names{basicPatternsCategory};
    for (const auto& pattern : library)
    {
        names.insert (pattern.section);
        names.insert (pattern.tags.begin(), pattern.tags.end());
    }
    // "User" is built separately below from the index set, so a tag of that exact name does not
    // produce a second list.
    names.erase (userCategory);

    std::vector<Category> categories;
    for (const auto& name : names)
    {
        Category category{fromUtf8 (name), {}};
        if (name == basicPatternsCategory)
            category.entries.push_back (blankEntry());
        for (int i = 0; i < (int)library.size(); ++i)
            if (listedUnder (library[(size_t)i], category.name))
                category.entries.push_back (makeEntry (library, userPatternIndices, i, category.name));
        if (!category.entries.empty())
            categories.push_back (std::move (category));
    }

    Category user{userCategory, {}};
    // The indices come in ascending order, and any outside the library are dropped before
    // makeEntry reads them.
    for (const auto index : userPatternIndices)
        if (index >= 0 && index < (int)library.size())
            user.entries.push_back (makeEntry (library, userPatternIndices, index, userCategory));
    if (!user.entries.empty())
        categories.push_back (std::move (user));
    return categories;
}

std::vector<Entry> buildRecentEntries (const std::deque<int>& recent, const std::vector<Vexla::PatternData>& library,
                                       const std::set<int>& userPatternIndices)
{
    std::vector<Entry> entries;
    std::set<int> taken;
    for (const auto index : recent)
    {
        // The range test comes first, so only valid indices enter the set; insert reports false
        // for a repeat, and the earliest, most recent one stays.
        if (index < 0 || index >= (int)library.size() || !taken.insert (index).second)
            continue;
        entries.push_back (makeEntry (library, userPatternIndices, index, fromUtf8 (library[(size_t)index].section)));
    }
    return entries;
}

std::vector<Entry> visibleEntries (const std::vector<Category>& categories, const std::vector<Entry>& recent,
                                   bool recentMode, int categoryIndex, const juce::String& searchText)
{
    if (recentMode)
        return recent;

    const auto search = searchText.trim();
    std::vector<Entry> visible;
    std::set<int> taken;
    const auto take = [&] (const Category& category)
    {
        // The index is marked as taken only after the search has matched, so an entry that fails
        // under one category can still appear under a later one. Searching "house" misses "Funk
        // Shuffle" but finds the same pattern listed as "House Shuffle".
        for (const auto& entry : category.entries)
            if ((search.isEmpty() || (entry.category + " " + entry.name).containsIgnoreCase (search)) && taken.insert (entry.libraryIndex).second)
                visible.push_back (entry);
    };

    if (categoryIndex >= 0 && categoryIndex < (int)categories.size())
        take (categories[(size_t)categoryIndex]);
    else
        for (const auto& category : categories)
            take (category);
    return visible;
}

int resolveSelection (const std::vector<Entry>& visible, int selectedLibraryIndex, int currentLibraryIndex)
{
    // The outer loop runs over the wanted indices, so the remembered selection wins even when the
    // current pattern's card comes earlier. The value -1 means none and is never searched for.
    for (const auto wanted : {selectedLibraryIndex, currentLibraryIndex})
        for (size_t i = 0; i < visible.size(); ++i)
            if (wanted != -1 && visible[i].libraryIndex == wanted)
                return (int)i;
    return visible.empty() ? -1 : 0;
}
} // namespace PresetCatalogue
