/*
 * Computes the kit browser's rectangles with integer arithmetic and no stored state. compute
 * places the header, the viewport and the empty label; listContentSize and kitButtonBounds then
 * work from that viewport's width and must be given the same one to agree. A button's own size in
 * turn places its star and name. Sizes are clamped, so a cramped area shrinks its parts instead of
 * giving negative widths or heights.
 */
#include "profile_editor/KitBrowserLayout.h"

namespace KitBrowserLayout
{
namespace
{
constexpr int headerHeight = 32;
constexpr int switchWidth = 270;
constexpr int searchGap = 14;
constexpr int listGap = 13;
constexpr int emptyLabelInset = 16;

int listInnerWidth (int viewportWidth) { return juce::jmax (viewportWidth - scrollBarThickness, 2); }
// The 10 is the column gap of 8 plus the 2 by which the list content is narrower: a viewport of
// 760 has 752 inside and columns of 371, the second from 379 to 750.
int columnWidth (int viewportWidth) { return juce::jmax ((listInnerWidth (viewportWidth) - 10) / 2, 1); }
} // namespace

Layout compute (int width, int height)
{
    Layout l;
    const int h = juce::jmin (height, headerHeight);
    const int s = juce::jmin (width / 2, switchWidth);
    const int t = s / 3;
    l.allButton = {0, 0, t, h};
    l.myKitsButton = {t, 0, t, h};
    l.includedButton = {2 * t, 0, s - 2 * t, h};
    const int g = juce::jmin (width - s, searchGap);
    l.searchBox = {s + g, 0, width - s - g, h};

    const int q = juce::jmin (height - h, listGap);
    // The last row needs no 6 pixel gap below it: 300 pixels left give 306 / 34 = 9 whole rows,
    // again 300 high.
    const int rows = juce::jmax ((height - h - q + 6) / rowPitch, 0);
    l.viewport = {0, h + q, width, juce::jmax (rowPitch * rows - 6, 0)};
    l.emptyLabel = {emptyLabelInset, h + q + emptyLabelInset, juce::jmax (width - 2 * emptyLabelInset, 0), juce::jmax (rowPitch * rows - 38, 0)};
    return l;
}

juce::Rectangle<int> listContentSize (int viewportWidth, int buttonCount)
{
    const int rows = (buttonCount + 1) / 2;
    return {listInnerWidth (viewportWidth) - 2, juce::jmax (rowPitch * rows - 6, 0)};
}

juce::Rectangle<int> kitButtonBounds (int index, int viewportWidth)
{
    const int c = columnWidth (viewportWidth);
    return {index % 2 == 1 ? c + columnGap : 0, (index / 2) * rowPitch, c, buttonHeight};
}

juce::Rectangle<int> starBounds (int buttonWidth, int buttonHeight)
{
    const int s = juce::jmin (buttonWidth, 30);
    return {buttonWidth - s + 1, 0, juce::jmax (s - 2, 0), buttonHeight};
}

juce::Rectangle<int> nameArea (int buttonWidth, int buttonHeight, bool included)
{
    const int width = juce::jmax (juce::jmax (buttonWidth - 12, 0) + (included ? 16 : 0) - 50, 0);
    return {12, 0, width, buttonHeight};
}

int viewTopShowing (int y, int h, int v, int visibleHeight)
{
    if (y < v)
        return y;
    if (y + h > v + visibleHeight)
        return y + h - visibleHeight;
    return v;
}

int arrowTarget (Arrow arrow, int current, int count)
{
    if (current < 0)
        return 0;
    const int c = current;
    switch (arrow)
    {
        case Arrow::up:
            return c >= 2 ? c - 2 : c;
        case Arrow::left:
            return c % 2 == 1 ? c - 1 : c;
        case Arrow::right:
            return c % 2 == 0 && c + 1 < count ? c + 1 : c;
        case Arrow::down:
            if (c + 2 < count)
                return c + 2;
            // From the right column a lone last button may remain below on the left: of 5 buttons,
            // 3 moves down to 4.
            return c % 2 == 1 && c + 1 < count ? c + 1 : c;
    }
    return c;
}
} // namespace KitBrowserLayout
