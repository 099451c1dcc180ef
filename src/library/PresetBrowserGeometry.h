#pragma once

#include <JuceHeader.h>

/** The pattern browser's geometry as pure functions of sizes and counts. Integer rectangles where
    the layout is in whole pixels; the step cells are fractional, so that any number of steps
    fills the same strip. */
namespace PresetBrowserGeometry
{
/** The overlay's children for an overlay of the given size. */
struct OverlayLayout
{
    juce::Rectangle<int> searchBox, categoryButton, recentButton;
    juce::Rectangle<int> listViewport, previewPanel;
    juce::Rectangle<int> cancelButton, loadButton;
};

OverlayLayout overlayLayout (int width, int height);

/** The card width inside a viewport of that width. */
int cardWidth (int viewportWidth);
/** Card i at the card pitch of 44 px. */
juce::Rectangle<int> cardBounds (int index, int viewportWidth);
/** The list content's size for n cards (never less than the viewport's height). */
juce::Rectangle<int> listContentSize (int cardCount, int viewportWidth, int viewportHeight);

/** The list heading's label and count areas for an overlay of the given size. */
juce::Rectangle<int> listHeadingLabelArea (int width, int height);
juce::Rectangle<int> listHeadingCountArea (int width, int height);

/** The card's mini preview and text areas. */
struct CardLayout
{
    int stripX = 0;   ///< left edge of the 94 px step strip
    int columns = 16; ///< step cells per lane
    int gap = 2;      ///< pixels between cells
    float cellWidth = 4.0f;
    int laneY[3]{};             ///< top of the kick, snare and hat lanes (3 px high)
    int textWidth = 0;          ///< width of the name and category beside a possible badge
    juce::Rectangle<int> badge; ///< the "USER" badge; empty when there is none
};

CardLayout cardLayout (int width, int height, int length, bool isUserPattern);

/** Cell c of a card lane. */
juce::Rectangle<float> cardCell (const CardLayout& layout, int lane, int column);

/** The preview panel's name, info line, lanes and step numbers. */
struct PreviewLayout
{
    juce::Rectangle<int> name, info;
    int lanesTop = 0;
    int laneHeight = 0;
    int columns = 16;
    int gap = 3;
    float cellWidth = 0.0f;
};

PreviewLayout previewLayout (int width, int height, int length);

/** The label area of preview row i. */
juce::Rectangle<int> previewRowLabel (const PreviewLayout& layout, int row);
/** Cell c of preview row i. */
juce::Rectangle<float> previewCell (const PreviewLayout& layout, int row, int column);
/** Where the step number of column c is written (c a multiple of 4). */
juce::Rectangle<float> previewStepNumber (const PreviewLayout& layout, int column);

/** The view's y that brings the card into view (centred where possible), or -1 when the card is
    already entirely visible. */
int scrollTargetForCard (juce::Rectangle<int> card, int viewY, int viewHeight, int contentHeight);
} // namespace PresetBrowserGeometry
