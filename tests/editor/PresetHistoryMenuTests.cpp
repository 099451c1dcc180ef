/*
 * Checks how the menu of recent presets maps list positions to item ids, by building it from a
 * small library and reading the items back through the JUCE menu iterator.
 */
#include "editor/PresetHistoryMenu.h"

#include <gtest/gtest.h>

namespace
{
Vexla::PatternData libraryPattern (const char* category, const char* name)
{
    Vexla::PatternData pattern;
    pattern.section = category;
    pattern.name = name;
    return pattern;
}

TEST (PresetHistoryMenu, ItemsKeepTheirListPositionsSkipUnknownEntriesAndTickTheSelection)
{
    const std::vector<Vexla::PatternData> library{libraryPattern ("Rock", "Beat"), libraryPattern ("", "Plain"), libraryPattern ("Funk", "Ghost")};
    // Indices into the library; -1 and 3 lie outside its three entries. An id is the list position
    // plus one even after a skipped entry, so the 1 at position 3 gets id 4, not 2.
    const std::deque<int> recent{2, -1, 3, 1};

    struct Item
    {
        int id;
        juce::String text;
        bool ticked;
    };
    std::vector<Item> items;
    juce::String header;
    const auto menu = PresetHistoryMenu::build (recent, library, 1);
    juce::PopupMenu::MenuItemIterator iterator (menu);
    while (iterator.next())
    {
        const auto& item = iterator.getItem();
        if (item.isSectionHeader)
            header = item.text;
        else
            items.push_back ({item.itemID, item.text, item.isTicked});
    }

    EXPECT_EQ (header, "Recent Presets");
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[0].text, "Funk - Ghost");
    EXPECT_FALSE (items[0].ticked);
    EXPECT_EQ (items[1].id, 4);
    // An empty category drops the separator as well.
    EXPECT_EQ (items[1].text, "Plain");
    EXPECT_TRUE (items[1].ticked);
}
} // namespace
