#pragma once

#include <JuceHeader.h>

/** Where the kit browser's parts sit: pure functions of its size and the number of kits. */
namespace KitBrowserLayout
{
constexpr int rowPitch = 34;
constexpr int buttonHeight = 28;
constexpr int columnGap = 8;
constexpr int scrollBarThickness = 8;

struct Layout
{
    juce::Rectangle<int> allButton, myKitsButton, includedButton, searchBox, viewport, emptyLabel;
};

Layout compute (int width, int height);

/** The size of the list inside a viewport of that width holding that many kit buttons. */
juce::Rectangle<int> listContentSize (int viewportWidth, int buttonCount);

/** Kit button index (two columns, row by row) inside a viewport of that width. */
juce::Rectangle<int> kitButtonBounds (int index, int viewportWidth);

/** The star at a kit button's right edge. */
juce::Rectangle<int> starBounds (int buttonWidth, int buttonHeight);

/** The area of a kit button's name: leaves room for the star, and for the dot of a user kit. */
juce::Rectangle<int> nameArea (int buttonWidth, int buttonHeight, bool included);

/** The view top that shows an item at y of height h, from the view top v with visible height
    visibleHeight: the same top when it shows already, else the nearest edge. */
int viewTopShowing (int y, int h, int v, int visibleHeight);

enum class Arrow
{
    up,
    down,
    left,
    right
};

/** The button an arrow key moves to from button current (-1 none) of count buttons; current
    itself when it cannot move. */
int arrowTarget (Arrow arrow, int current, int count);
} // namespace KitBrowserLayout
