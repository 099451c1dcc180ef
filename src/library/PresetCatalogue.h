#pragma once

#include "engine/PatternData.h"
#include "library/PresetSelectOverlay.h"

#include <deque>
#include <set>
#include <vector>

/** The pattern browser's catalogue, built afresh from the pattern library at each opening, and
    the browser's filtering of it. Pure functions over copies. */
namespace PresetCatalogue
{
using Preview = PresetSelectOverlay::PatternPreview;
using Entry = PresetSelectOverlay::PresetEntry;
using Category = PresetSelectOverlay::PresetCategory;

/** The library index of the blank "Init / Empty" entry. */
constexpr int blankEntryIndex = -2;

/** The pattern's rows 0..5 parsed into velocities, and its length (at least 16, at most 32). */
Preview makePreview (const Vexla::PatternData& pattern, bool isUserPattern);

/** The categories in byte order of their names ("Basic Patterns", every pattern's category and
    every tag), each listing the library patterns whose trimmed category or a trimmed tag equals
    it ignoring case; "Basic Patterns" starts with the blank entry. Then "User" with every user
    pattern. Categories without entries are left out. */
std::vector<Category> buildCategories (const std::vector<Vexla::PatternData>& library, const std::set<int>& userPatternIndices);

/** The recent list's entries, most recent first: indices outside the library and repeats skipped. */
std::vector<Entry> buildRecentEntries (const std::deque<int>& recent, const std::vector<Vexla::PatternData>& library,
                                       const std::set<int>& userPatternIndices);

/** The entries that get a card: the recent list as it is in recent mode; otherwise the chosen
    category (or all of them for an index out of range) filtered by the trimmed search text
    against category + " " + name ignoring case, each library index once. */
std::vector<Entry> visibleEntries (const std::vector<Category>& categories, const std::vector<Entry>& recent,
                                   bool recentMode, int categoryIndex, const juce::String& searchText);

/** The card to select: the first showing the remembered selection, else the first showing the
    current pattern, else the first card; -1 without cards. */
int resolveSelection (const std::vector<Entry>& visible, int selectedLibraryIndex, int currentLibraryIndex);
} // namespace PresetCatalogue
