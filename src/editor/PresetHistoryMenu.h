#pragma once

#include "engine/PatternData.h"

#include <JuceHeader.h>

#include <deque>
#include <vector>

/** The recent-presets menu of the header's history button. */
namespace PresetHistoryMenu
{
/** A "Recent Presets" header, then one item per usable entry of the recent list: item id j + 1
    for entry j, so a choice names its list position; entries outside the library are skipped.
    The item reads "category - name" (the name alone without a category) and is ticked when it
    is the selected library pattern. */
juce::PopupMenu build (const std::deque<int>& recent, const std::vector<Vexla::PatternData>& library, int selectedLibraryIndex);
} // namespace PresetHistoryMenu
