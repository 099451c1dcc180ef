#pragma once

#include <JuceHeader.h>

#include <vector>

/** Where the section strip puts its tabs and buttons, recomputed from the section count, the
    strip's size and the current section on every event and paint. */
namespace SectionStripGeometry
{
/** Hit codes besides section indices. */
constexpr int noHit = -1;
constexpr int addButtonHit = -2;
constexpr int overflowButtonHit = -3;

constexpr int overflowButtonWidth = 44;
constexpr int addButtonWidth = 26;
/** At most this many tabs show at once. */
constexpr int maxVisibleTabs = 5;

/** The tabs that show, left to right, and whether the overflow button shows. */
struct TabLayout
{
    std::vector<int> visibleSections;
    bool hasOverflow = false;
    float tabWidth = 0.0f;
    float firstTabX = 0.0f;

    int visibleCount() const noexcept { return (int)visibleSections.size(); }
    /** Left edge of tab slot i. */
    float slotX (int slot) const noexcept;
    /** The slot that shows the section, or -1. */
    int slotOf (int section) const noexcept;
    /** The overflow button's left edge (meaningful only with hasOverflow). */
    float overflowX() const noexcept;
    float addButtonX() const noexcept;
};

/** Where a pattern chip dropped on the strip would land: kind 0 nowhere, 1 onto a section's tab,
    2 at an insertion point. */
struct DropTarget
{
    int kind = 0;
    int sectionIndex = -1;
    int insertIndex = -1;

    bool operator== (const DropTarget& other) const noexcept
    {
        return kind == other.kind && sectionIndex == other.sectionIndex && insertIndex == other.insertIndex;
    }
    bool operator!= (const DropTarget& other) const noexcept { return !operator== (other); }
};

/** count sections on a strip `width` wide; current is clamped to the sections. */
TabLayout computeLayout (int count, int width, int current);

/** The section whose tab is under the point, addButtonHit, overflowButtonHit or noHit. */
int hitCodeAt (const TabLayout& layout, int height, juce::Point<int> point);

/** The position a section dropped at x would take: the first visible tab whose centre is right
    of x, else the one after the last visible tab (at most count), or count without tabs. */
int insertionIndexAt (const TabLayout& layout, int count, float x);

DropTarget dropTargetAt (const TabLayout& layout, int count, int height, juce::Point<int> point);

/** Every section without a tab, ascending. */
std::vector<int> hiddenSectionIndices (const TabLayout& layout, int count);

/** The x where the insertion marker for index d points: 2 px left of the first visible tab of a
    section at or after d, else 2 px right of the last visible tab. Needs at least one tab. */
float insertionMarkerX (const TabLayout& layout, int insertIndex);
} // namespace SectionStripGeometry
