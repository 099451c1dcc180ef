#include "editing/SectionStripGeometry.h"
#include "editing/SongAreaGeometry.h"

#include <gtest/gtest.h>

namespace
{
using namespace SectionStripGeometry;
constexpr int stripWidth = 684;
constexpr int stripHeight = 30;

TEST (SectionStripLayout, DefaultStripShowsFiveTabsThenFourWithTheCurrentOneAndAnOverflowButton)
{
    struct Case
    {
        int count, current;
        std::vector<int> visible;
        bool overflow;
        std::vector<int> hidden;
    };
    const Case cases[] = {
        {1, 0, {0}, false, {}},
        {1, 4, {0}, false, {}},
        {2, 0, {0, 1}, false, {}},
        {4, 6, {0, 1, 2, 3}, false, {}},
        {5, 0, {0, 1, 2, 3, 4}, false, {}}, // 5 x 128 + 26 = 666 fits in 684
        {5, 4, {0, 1, 2, 3, 4}, false, {}},
        {6, 0, {0, 1, 2, 3}, true, {4, 5}}, // 5 x 128 + 74 = 714 does not, 4 x 128 + 74 does
        {6, 3, {0, 1, 2, 3}, true, {4, 5}},
        {6, 4, {0, 1, 2, 4}, true, {3, 5}},
        {6, 6, {0, 1, 2, 5}, true, {3, 4}}, // the current section is clamped to the last
        {7, 0, {0, 1, 2, 3}, true, {4, 5, 6}},
        {7, 4, {0, 1, 2, 4}, true, {3, 5, 6}},
        {7, 6, {0, 1, 2, 6}, true, {3, 4, 5}},
    };
    for (const auto& c : cases)
    {
        const auto layout = computeLayout (c.count, stripWidth, c.current);
        EXPECT_EQ (layout.visibleSections, c.visible) << c.count << " sections, current " << c.current;
        EXPECT_EQ (layout.hasOverflow, c.overflow) << c.count << " sections, current " << c.current;
        EXPECT_EQ (hiddenSectionIndices (layout, c.count), c.hidden) << c.count << " sections, current " << c.current;
        EXPECT_EQ (layout.tabWidth, 124.0f);
        EXPECT_EQ (layout.firstTabX, 0.0f);
    }

    const auto empty = computeLayout (0, stripWidth, 0);
    EXPECT_TRUE (empty.visibleSections.empty());
    EXPECT_FALSE (empty.hasOverflow);
}

TEST (SectionStripLayout, AStripTooNarrowForTwoTabsShowsSectionZeroWhateverIsCurrent)
{
    // Two tabs need 2 x 128 + 74 = 330 px beside the buttons.
    for (const auto current : {0, 3})
    {
        const auto layout = computeLayout (4, 329, current);
        EXPECT_EQ (layout.visibleSections, std::vector<int> ({0})) << current;
        EXPECT_TRUE (layout.hasOverflow);
    }
    EXPECT_EQ (computeLayout (4, 330, 3).visibleSections, std::vector<int> ({0, 3}));

    // A single section that does not fit still gets the overflow button, with nothing hidden.
    const auto single = computeLayout (1, 100, 0);
    EXPECT_TRUE (single.hasOverflow);
    EXPECT_TRUE (hiddenSectionIndices (single, 1).empty());
}

TEST (SectionStripLayout, HitCodesCoverEachSlotTheOverflowButtonAndThePlusButtonToTheirEdges)
{
    const auto six = computeLayout (6, stripWidth, 4); // tabs 0, 1, 2, 4; overflow at 512; "+" at 560
    const std::pair<int, int> onSix[] = {
        {0, 0}, {123, 0}, {124, noHit}, {127, noHit}, {128, 1}, {256, 2}, {384, 4}, {507, 4}, {508, noHit}, {512, overflowButtonHit}, {555, overflowButtonHit}, {556, noHit}, {559, noHit}, {560, addButtonHit}, {585, addButtonHit}, {586, noHit}, {-1, noHit}};
    for (const auto& [x, code] : onSix)
        EXPECT_EQ (hitCodeAt (six, stripHeight, {x, 10}), code) << "x " << x;

    for (const auto y : {-1, stripHeight})
        EXPECT_EQ (hitCodeAt (six, stripHeight, {10, y}), noHit) << "y " << y;

    const auto three = computeLayout (3, stripWidth, 0); // "+" 4 px after the last tab
    EXPECT_EQ (hitCodeAt (three, stripHeight, {383, 0}), noHit);
    EXPECT_EQ (hitCodeAt (three, stripHeight, {384, 0}), addButtonHit);
    EXPECT_EQ (hitCodeAt (three, stripHeight, {409, 29}), addButtonHit);
    EXPECT_EQ (hitCodeAt (three, stripHeight, {410, 0}), noHit);

    const auto none = computeLayout (0, stripWidth, 0);
    EXPECT_EQ (hitCodeAt (none, stripHeight, {0, 0}), addButtonHit);
    EXPECT_EQ (hitCodeAt (none, stripHeight, {26, 0}), noHit);
}

TEST (SectionStripLayout, DropTargetsForATabAGapTheButtonsAndNoSections)
{
    const auto six = computeLayout (6, stripWidth, 4);
    struct Case
    {
        int x;
        DropTarget expected;
    };
    const Case cases[] = {
        {10, {1, 0, -1}},   // onto a tab
        {400, {1, 4, -1}},  // onto the current section's tab, shown in place of 3
        {125, {2, -1, 1}},  // the gap after tab 0: right of its centre, left of tab 1's
        {509, {2, -1, 5}},  // after the last visible tab: its section + 1
        {530, {0, -1, -1}}, // the overflow button takes no drop
        {570, {2, -1, 6}},  // "+" appends
        {650, {2, -1, 5}},  // past everything
    };
    for (const auto& c : cases)
        EXPECT_EQ (dropTargetAt (six, 6, stripHeight, {c.x, 10}), c.expected) << "x " << c.x;

    const auto none = computeLayout (0, stripWidth, 0);
    EXPECT_EQ (dropTargetAt (none, 0, stripHeight, {10, 10}), (DropTarget{2, -1, 0}));
    EXPECT_EQ (dropTargetAt (none, 0, stripHeight, {300, 10}), (DropTarget{2, -1, 0}));
}

TEST (SectionStripLayout, InsertionIndexIsTheFirstTabWhoseCentreIsRightOfThePoint)
{
    const auto six = computeLayout (6, stripWidth, 4);
    const std::pair<float, int> cases[] = {{-50.0f, 0}, {61.9f, 0}, {62.0f, 1}, {189.9f, 1}, {318.0f, 4}, {445.9f, 4}, {446.0f, 5}};
    for (const auto& [x, index] : cases)
        EXPECT_EQ (insertionIndexAt (six, 6, x), index) << "x " << x;

    // After the last tab of a song whose sections all show: the count.
    EXPECT_EQ (insertionIndexAt (computeLayout (3, stripWidth, 0), 3, 600.0f), 3);
    EXPECT_EQ (insertionIndexAt (computeLayout (0, stripWidth, 0), 0, 600.0f), 0);
}

TEST (SectionStripLayout, InsertionMarkerSitsInTheGapBeforeItsTabOrAfterTheLastOne)
{
    const auto three = computeLayout (3, stripWidth, 0);
    EXPECT_EQ (insertionMarkerX (three, 1), 126.0f);
    EXPECT_EQ (SongAreaGeometry::insertionMarkerLeft (126.0f, (float)stripWidth), 124.5f); // the bar spans 124.5 to 127.5
    EXPECT_EQ (insertionMarkerX (three, 3), 382.0f);
    EXPECT_EQ (SongAreaGeometry::insertionMarkerLeft (insertionMarkerX (three, 0), (float)stripWidth), 0.5f);
    EXPECT_EQ (SongAreaGeometry::insertionMarkerLeft (700.0f, (float)stripWidth), 680.5f);

    // With the current section in place of a hidden one, index 3 points before the current tab.
    EXPECT_EQ (insertionMarkerX (computeLayout (6, stripWidth, 4), 3), 382.0f);
}

TEST (SongAreaGeometry, ProgressRepaintsTheBandBetweenOldAndNewWidenedBy8OnTheItem)
{
    struct Case
    {
        float left, from, to;
        int width;
        juce::Range<int> expected;
    };
    const Case cases[] = {
        {0.0f, 0.5f, 0.6f, 684, {54, 83}},     // 62 - 8 to 74.4 + 8, rounded outward
        {128.0f, 0.6f, 0.5f, 684, {182, 211}}, // the order of the fractions does not matter
        {128.0f, 0.0f, 1.0f, 684, {128, 252}}, // the whole tab, never beyond it
        {640.0f, 0.0f, 1.0f, 684, {640, 684}}, // clipped to the strip
        {700.0f, 0.0f, 1.0f, 684, {}},         // a tab outside the strip
    };
    for (const auto& c : cases)
        EXPECT_EQ (SongAreaGeometry::progressRepaintColumns (c.left, 124.0f, c.from, c.to, c.width), c.expected) << c.left << " " << c.from;
}

TEST (SongAreaGeometry, AFloatingItemFollowsThePointerWithinTheBand)
{
    EXPECT_EQ (SongAreaGeometry::floatingItemLeft (30.0f, 124.0f, 684.0f), 0.0f);
    EXPECT_EQ (SongAreaGeometry::floatingItemLeft (300.0f, 124.0f, 684.0f), 238.0f);
    EXPECT_EQ (SongAreaGeometry::floatingItemLeft (680.0f, 124.0f, 684.0f), 560.0f);
    EXPECT_EQ (SongAreaGeometry::floatingItemLeft (80.0f, 124.0f, 100.0f), 0.0f); // narrower than the item
}
} // namespace
