/*
 * Builds the menu from the two lists passed in and keeps no state; the caller shows it and handles
 * the choice.
 */
#include "editor/PresetHistoryMenu.h"

namespace PresetHistoryMenu
{
juce::PopupMenu build (const std::deque<int>& recent, const std::vector<Vexla::PatternData>& library, int selectedLibraryIndex)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Recent Presets");
    for (size_t j = 0; j < recent.size(); ++j)
    {
        const auto index = recent[j];
        if (index < 0 || index >= (int)library.size())
            continue;

        const auto& pattern = library[(size_t)index];
        const auto name = juce::String::fromUTF8 (pattern.name.data(), (int)pattern.name.size());
        const auto category = juce::String::fromUTF8 (pattern.section.data(), (int)pattern.section.size());
        // Ids start at 1 because a popup menu returns 0 when dismissed. Skipped entries leave
        // gaps: recents 7, 40, 3 with 20 patterns give ids 1 and 3.
        menu.addItem ((int)j + 1, category.isEmpty() ? name : category + " - " + name, true, index == selectedLibraryIndex);
    }
    return menu;
}
} // namespace PresetHistoryMenu
