/*
 * Selects and orders the kits to list, working with indices so that no kit is copied. listedKits
 * splits and upper-cases the search text once, then tests each kit against category, legacy state
 * and words. An empty search has no words and so admits every kit the other tests let through.
 */
#include "profile_editor/KitListFilter.h"

#include <algorithm>

namespace KitListFilter
{
juce::StringArray searchWords (const juce::String& searchText)
{
    juce::StringArray words;
    const auto trimmed = searchText.trim();
    if (trimmed.isNotEmpty())
        words.addTokens (trimmed, " \n\r\t", {});
    return words;
}

bool matchesWords (const DeviceProfiles::DeviceProfile& kit, const juce::StringArray& upperCaseWords)
{
    // The words must already be upper-case, as listedKits makes them. Words may match in any
    // order, one in the name and another in the vendor.
    const auto haystack = (kit.name + " " + kit.vendor).toUpperCase();
    for (const auto& word : upperCaseWords)
        if (!haystack.contains (word))
            return false;
    return true;
}

namespace
{
bool admittedByCategory (const DeviceProfiles::DeviceProfile& kit, int category)
{
    if (category == myKits)
        return !kit.isFactory;
    if (category == included)
        return kit.isFactory;
    return true;
}
} // namespace

std::vector<int> listedKits (const std::vector<DeviceProfiles::DeviceProfile>& kits, int category,
                             const juce::String& searchText, const juce::String& activeKitId)
{
    juce::StringArray words;
    for (const auto& word : searchWords (searchText))
        words.add (word.toUpperCase());

    std::vector<int> listed;
    for (int i = 0; i < (int)kits.size(); ++i)
    {
        const auto& kit = kits[(size_t)i];
        // An old factory kit stays listed while it is active, provided it also passes the category
        // and the search.
        const bool hiddenLegacy = kit.isFactory && kit.legacyFactory && kit.id != activeKitId;
        if (admittedByCategory (kit, category) && !hiddenLegacy && matchesWords (kit, words))
            listed.push_back (i);
    }

    // The partition must be stable to keep list order within each group: with user kits at 1 and 3
    // of four, the result is 1, 3, 0, 2.
    if (category == all)
        std::stable_partition (listed.begin(), listed.end(), [&kits] (int i)
                               { return !kits[(size_t)i].isFactory; });
    return listed;
}

juce::String emptyListText (int category, const juce::String& searchText)
{
    // A search text takes precedence over the category's own message.
    if (searchText.trim().isNotEmpty())
        return "No matching kits.\nTry another name or maker.";
    if (category == included)
        return "No included kits available.";
    if (category == myKits)
        return "No saved kits yet.\nCreate a kit to learn your own MIDI notes.";
    return "No kits available.";
}
} // namespace KitListFilter
