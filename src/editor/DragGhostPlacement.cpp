/*
 * Computes the bounds of the drag ghost in two steps. place() starts from a box centred on the
 * pointer, swaps it for the box of the drop target if targetBox() finds one, and then fits the
 * result into the area from clampArea().
 */
#include "editor/DragGhostPlacement.h"

#include "editing/SongAreaGeometry.h"

#include <algorithm>

namespace DragGhostPlacement
{
namespace
{
/** The box in strip coordinates that a drop on the target would fill, or an empty one. */
juce::Rectangle<int> targetBox (const Inputs& in)
{
    const auto& layout = in.stripLayout;
    const auto step = layout.tabWidth + (float)SongAreaGeometry::itemGap;
    const auto height = (float)in.stripBounds.getHeight();
    float left = 0.0f;

    if (in.targetKind == 1)
    {
        // A tab without a slot gives an empty box, and place() then keeps the ghost at the
        // pointer.
        const auto slot = layout.slotOf (in.targetTab);
        if (slot < 0)
            return {};
        left = layout.firstTabX + (float)slot * step;
    }
    else
    {
        const auto& visible = layout.visibleSections;
        // The gap's slot is the number of visible sections before insertIndex. With sections 2, 3
        // and 4 visible, index 3 gives slot 1, and index 5 falls one step past the last tab, at
        // slot 3.
        const auto after = std::find_if (visible.begin(), visible.end(), [&] (int section)
                                         { return section >= in.insertIndex; });
        if (visible.empty())
            left = layout.firstTabX;
        else if (after == visible.end())
            left = layout.firstTabX + (float)(visible.size() - 1) * step + step;
        else
            left = layout.firstTabX + (float)(after - visible.begin()) * step;
    }

    return juce::Rectangle<float> (left, 0.0f, layout.tabWidth, height).toNearestInt();
}

juce::Rectangle<int> clampArea (const Inputs& in)
{
    const auto area = in.songArea.isEmpty() ? in.contentBounds.reduced (4) : in.songArea.reduced (4, 2);
    return area.withWidth (juce::jmax (0, area.getWidth())).withHeight (juce::jmax (0, area.getHeight()));
}
} // namespace

juce::Rectangle<int> place (const Inputs& in)
{
    const auto hasStrip = !in.stripBounds.isEmpty();
    const auto width = SongAreaGeometry::itemWidth;
    const auto height = hasStrip ? in.stripBounds.getHeight() : in.songRowHeight;
    const auto centreY = hasStrip ? in.stripBounds.toFloat().getCentreY() : (float)in.pointer.y;
    auto ghost = juce::Rectangle<float> ((float)width, (float)height).withCentre ({(float)in.pointer.x, centreY});

    if (hasStrip && (in.targetKind == 1 || in.targetKind == 2))
    {
        const auto box = targetBox (in);
        // The target box is relative to the strip, so it is moved by the strip's origin into
        // content coordinates.
        if (box.getWidth() > 0 && box.getHeight() > 0)
            ghost = box.translated (in.stripBounds.getX(), in.stripBounds.getY()).toFloat();
    }

    const auto area = clampArea (in);
    // The size is cut to the area before the position is limited, so the upper limit never drops
    // below the lower one. In an area from 4, 100 wide, a ghost 80 wide may start between 4 and
    // 24.
    const auto ghostWidth = juce::jmin (juce::roundToInt (ghost.getWidth()), area.getWidth());
    const auto ghostHeight = juce::jmin (juce::roundToInt (ghost.getHeight()), area.getHeight());
    const auto left = juce::jlimit (area.getX(), area.getX() + juce::jmax (0, area.getWidth() - ghostWidth), juce::roundToInt (ghost.getX()));
    const auto top = juce::jlimit (area.getY(), area.getY() + juce::jmax (0, area.getHeight() - ghostHeight), juce::roundToInt (ghost.getY()));
    return {left, top, ghostWidth, ghostHeight};
}
} // namespace DragGhostPlacement
