/*
 * Works out which sections get a tab, where tabs and buttons lie, and what a point on the strip
 * means. computeLayout() comes first, and its result feeds the hit tests, drop targets, hidden
 * list and marker position. Nothing is stored between calls, so a layout must be used with the
 * same section count it was computed from. Visible sections are in ascending order, which the
 * insertion functions rely on.
 */
#include "editing/SectionStripGeometry.h"

#include "editing/SongAreaGeometry.h"

#include <algorithm>

namespace SectionStripGeometry
{
namespace
{
constexpr int pitch = SongAreaGeometry::itemPitch;
/** The overflow button, the gap after it and the "+" button. */
constexpr int buttonsWidth = overflowButtonWidth + SongAreaGeometry::itemGap + addButtonWidth;
} // namespace

float TabLayout::slotX (int slot) const noexcept
{
    return firstTabX + (float)(pitch * slot);
}

int TabLayout::slotOf (int section) const noexcept
{
    const auto found = std::find (visibleSections.begin(), visibleSections.end(), section);
    return found == visibleSections.end() ? -1 : (int)(found - visibleSections.begin());
}

float TabLayout::overflowX() const noexcept
{
    return slotX (visibleCount());
}

float TabLayout::addButtonX() const noexcept
{
    return hasOverflow ? overflowX() + (float)(overflowButtonWidth + SongAreaGeometry::itemGap) : slotX (visibleCount());
}

TabLayout computeLayout (int count, int width, int current)
{
    TabLayout layout;
    // The empty layout puts the "+" button at x 0, so a first section can still be added.
    if (count <= 0)
        return layout;

    layout.tabWidth = (float)SongAreaGeometry::itemWidth;
    const auto available = juce::jmax (width, 1);

    // The sum is the right edge of the "+" button when it directly follows the last tab slot.
    if (count <= maxVisibleTabs && available >= count * pitch + addButtonWidth)
    {
        for (int i = 0; i < count; ++i)
            layout.visibleSections.push_back (i);
        return layout;
    }

    layout.hasOverflow = true;
    auto shown = juce::jmin (count, maxVisibleTabs);
    auto fits = false;
    // A single tab is never tested: with it the strip shows section 0 alone.
    for (; shown >= 2; --shown)
    {
        if (shown * pitch + buttonsWidth <= available)
        {
            fits = true;
            break;
        }
    }
    shown = juce::jmax (shown, 1);

    const auto currentSection = juce::jlimit (0, count - 1, current);
    // The current section takes the last slot when it would otherwise be hidden. With eight
    // sections, room for five and section 6 current, the tabs are 0, 1, 2, 3, 6, and 4, 5, 7 are
    // hidden. The order stays ascending because the current index is at least shown.
    if (fits && currentSection >= shown)
    {
        for (int i = 0; i < shown - 1; ++i)
            layout.visibleSections.push_back (i);
        layout.visibleSections.push_back (currentSection);
    }
    else
    {
        for (int i = 0; i < shown; ++i)
            layout.visibleSections.push_back (i);
    }
    return layout;
}

int hitCodeAt (const TabLayout& layout, int height, juce::Point<int> point)
{
    if (point.y < 0 || point.y >= height)
        return noHit;

    const auto x = (float)point.x;
    // Right edges are exclusive, and the space between two tabs belongs to neither.
    for (int slot = 0; slot < layout.visibleCount(); ++slot)
        if (x >= layout.slotX (slot) && x < layout.slotX (slot) + layout.tabWidth)
            return layout.visibleSections[(size_t)slot];

    if (layout.hasOverflow && x >= layout.overflowX() && x < layout.overflowX() + (float)overflowButtonWidth)
        return overflowButtonHit;

    if (x >= layout.addButtonX() && x < layout.addButtonX() + (float)addButtonWidth)
        return addButtonHit;

    return noHit;
}

int insertionIndexAt (const TabLayout& layout, int count, float x)
{
    if (layout.visibleSections.empty())
        return count;

    // With tabs 0, 1, 2, 3, 6, a point between the centres of 3 and 6 gives 6, and one past the
    // centre of 6 gives 7. Gaps 4 and 5 cannot be reached by pointing.
    for (int slot = 0; slot < layout.visibleCount(); ++slot)
        if (x < layout.slotX (slot) + layout.tabWidth / 2.0f)
            return layout.visibleSections[(size_t)slot];

    return juce::jmin (layout.visibleSections.back() + 1, count);
}

DropTarget dropTargetAt (const TabLayout& layout, int count, int height, juce::Point<int> point)
{
    const auto hit = hitCodeAt (layout, height, point);
    if (hit >= 0 && hit < count)
        return {1, hit, -1};
    if (hit == overflowButtonHit)
        return {};
    if (hit == addButtonHit)
        return {2, -1, count};
    if (count <= 0)
        return {2, -1, 0};
    // Reached for the space between tabs and beside the buttons, and also for points above or
    // below the strip, because hitCodeAt() reports noHit there; x alone then picks the gap.
    return {2, -1, insertionIndexAt (layout, count, (float)point.x)};
}

std::vector<int> hiddenSectionIndices (const TabLayout& layout, int count)
{
    std::vector<int> hidden;
    for (int i = 0; i < count; ++i)
        if (layout.slotOf (i) < 0)
            hidden.push_back (i);
    return hidden;
}

float insertionMarkerX (const TabLayout& layout, int insertIndex)
{
    // With tabs 0, 1, 2, 3, 6, index 5 puts the marker left of the tab for 6, and index 7 puts it
    // right of that tab.
    for (int slot = 0; slot < layout.visibleCount(); ++slot)
        if (layout.visibleSections[(size_t)slot] >= insertIndex)
            return layout.slotX (slot) - 2.0f;

    return layout.slotX (layout.visibleCount() - 1) + layout.tabWidth + 2.0f;
}
} // namespace SectionStripGeometry
