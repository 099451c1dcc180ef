/*
 * Lays the chips out at a fixed pitch from x = 0, with the add slot where the next chip would
 * start, and answers hit tests, drops and scrolling from that one rule. The functions hold no
 * state. For a drag, dropSlotAt yields an insertion slot, moveTarget turns it into a final index,
 * and renumberAfterMove carries other indices across the move.
 */
#include "editing/SongRowGeometry.h"

#include "editing/SongAreaGeometry.h"

namespace SongRowGeometry
{
namespace
{
constexpr int pitch = SongAreaGeometry::itemPitch;
constexpr int width = SongAreaGeometry::itemWidth;

int roundUpToChips (int x)
{
    return (x + pitch - 1) / pitch * pitch;
}
} // namespace

juce::Rectangle<int> chipBounds (int chip, int height)
{
    return {chip * pitch, 0, width, juce::jmax (0, height)};
}

juce::Rectangle<int> repeatButtonBounds (int chip, int height)
{
    // The button's right edge sits 1 px inside the chip, centred in the chip's inner height.
    const auto y = 2 + (juce::jmax (0, height - 4) - repeatButtonSize) / 2;
    // With a row height of 30, y is 2 + (26 - 24) / 2 = 3.
    return {chip * pitch + 99, y, repeatButtonSize, repeatButtonSize};
}

int chipIndexAt (int chipCount, int height, juce::Point<int> point)
{
    if (point.y < 0 || point.y >= height)
        return -1;

    for (int chip = 0; chip < chipCount; ++chip)
        if (point.x >= chip * pitch && point.x < chip * pitch + width)
            return chip;

    // A point in the gap between two chips fails both tests and gives -1.
    if (chipCount < maxChips && point.x >= chipCount * pitch && point.x < chipCount * pitch + addSlotWidth)
        return chipCount;
    return -1;
}

int dropSlotAt (int chipCount, float x)
{
    for (int chip = 0; chip < chipCount; ++chip)
        if (x < (float)(chip * pitch + width / 2))
            return chip;
    return chipCount;
}

int moveTarget (int source, int slot, int chipCount)
{
    if (chipCount < 2 || source < 0 || source >= chipCount)
        return -1;

    const auto d = juce::jlimit (0, chipCount, slot);
    // Slots are counted with the source still in place, so a move to the right loses one: chip 1
    // dropped at slot 3 lands at 2, while slots 1 and 2 both leave it where it is.
    const auto target = juce::jlimit (0, chipCount - 1, source < d ? d - 1 : d);
    return target == source ? -1 : target;
}

int renumberAfterMove (int index, int from, int to)
{
    if (index < 0)
        return index;
    if (index == from)
        return to;
    // Moving chip 1 to 3 turns 2 into 1 and 3 into 2.
    if (from < to && index > from && index <= to)
        return index - 1;
    if (to < from && index >= to && index < from)
        return index + 1;
    return index;
}

int contentWidth (int chipCount)
{
    return chipCount * pitch + (chipCount < maxChips ? addSlotWidth : 0);
}

int rowWidth (int chipCount, int viewWidth)
{
    const auto excess = contentWidth (chipCount) - viewWidth;
    // Rounding the excess up makes the furthest scroll position a chip boundary too.
    return excess < 1 ? viewWidth : viewWidth + roundUpToChips (excess);
}

int snappedScrollPosition (int viewX, int lastScrollX)
{
    auto boundary = (viewX + pitch / 2) / pitch * pitch;
    // Without this step a short scroll would spring back to where it began.
    if (boundary == lastScrollX && viewX != boundary)
        boundary += boundary < viewX ? pitch : -pitch;
    return boundary;
}

int scrollPositionShowing (int chip, int viewX, int viewWidth)
{
    const auto left = chip * pitch;
    const auto right = left + width;
    if (left >= viewX && right <= viewX + viewWidth)
        return viewX;
    if (left < viewX)
        return left;
    // Rounding down could leave the chip's right edge cut off.
    return roundUpToChips (right - viewWidth);
}

float insertionMarkerX (int slot, int chipCount)
{
    return slot < chipCount ? (float)(slot * pitch - 2) : (float)((chipCount - 1) * pitch + width + 2);
}
} // namespace SongRowGeometry
