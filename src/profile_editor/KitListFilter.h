#pragma once

#include "profiles/DeviceProfile.h"

#include <JuceHeader.h>

#include <vector>

/** Which kits the kit browser lists, in which order, and what it says when it lists none. */
namespace KitListFilter
{
enum Category
{
    all = 0,
    myKits = 1,
    included = 2
};

/** The search text trimmed and split at spaces, line feeds, carriage returns and tabs; repeated
    separators give empty words, which match everything. */
juce::StringArray searchWords (const juce::String& searchText);

/** Every word occurs in the kit's name and vendor, compared after Unicode upper-casing. */
bool matchesWords (const DeviceProfiles::DeviceProfile& kit, const juce::StringArray& upperCaseWords);

/** Indices into kits of the kits to list: the category's kits matching the search, legacy
    included kits only when active; in All the user kits first, each group in list order. */
std::vector<int> listedKits (const std::vector<DeviceProfiles::DeviceProfile>& kits, int category,
                             const juce::String& searchText, const juce::String& activeKitId);

/** The message of an empty list. */
juce::String emptyListText (int category, const juce::String& searchText);
} // namespace KitListFilter
