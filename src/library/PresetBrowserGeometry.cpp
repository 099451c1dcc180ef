/*
 * Works out where the pattern browser's parts go, from sizes and counts alone, with no state kept
 * between calls. Overlay and heading functions answer in the overlay's coordinates, card functions
 * in the list content's or the card's own, and preview functions in the panel's. cardLayout and
 * previewLayout do the sums for one size, and the cell, label and number functions then place
 * single items from that result, so both must come from the same size and length. Sizes are cut to
 * what is left before each subtraction, so a small overlay gives narrow or empty areas for its
 * children.
 */
#include "library/PresetBrowserGeometry.h"

namespace PresetBrowserGeometry
{
namespace
{
// The overlay: a 40 px margin round the panel, the content inset 25 px further.
constexpr int panelMargin = 40;
// The panel margin of 40 plus the inset of 25; the sums below that use 50 take off that inset on
// both sides.
constexpr int contentLeft = 65;
constexpr int controlsTop = 90;
constexpr int headerHeight = 96;
constexpr int controlHeight = 34;
constexpr int recentWidth = 82;
constexpr int categoryWidth = 220;
constexpr int loadWidth = 124;
constexpr int cancelWidth = 84;
constexpr int footerHeight = 52;
constexpr int listTop = 170;
constexpr int listWidthLimit = 420;
constexpr int previewLeft = 451;
constexpr int headingTop = 148;

// The list.
constexpr int cardHeight = 38;
// The card height of 38 plus a gap of 6.
constexpr int cardPitch = 44;
constexpr int scrollBarRoom = 14;

// The card's step strip.
constexpr int stripWidth = 94;
constexpr int stripRightInset = 12;
constexpr int cardTextLeft = 12;
constexpr int badgeWidth = 40;
constexpr int badgeHeight = 18;

// The preview panel.
constexpr int previewInset = 16;
constexpr int previewTop = 14;
constexpr int previewCellsLeft = 94;
constexpr int previewLabelWidth = 70;

// Keeps at least one column, so the cell width divisions never divide by zero, and at most 32.
int clampedColumns (int length)
{
    return juce::jlimit (1, 32, length);
}
} // namespace

OverlayLayout overlayLayout (int width, int height)
{
    const int w = width - 2 * panelMargin;
    // The floor of 50 keeps inner from going below zero.
    const int m = juce::jmax (50, w);
    const int inner = m - 50;
    const int h = juce::jmax (0, height - 2 * panelMargin);

    const int header = juce::jmin (h, headerHeight);
    const int control = juce::jmin (controlHeight, juce::jmax (0, header - 50));

    OverlayLayout layout;
    const int recent = juce::jmin (inner, recentWidth);
    // The content's right edge is contentLeft + inner, which is m + 15. With a width of 1000, m is
    // 920, inner 870 and the button spans 853 to 935.
    layout.recentButton = {m + 15 - recent, controlsTop, recent, control};

    // The row is filled from the right, and each gap shrinks to the room that is left. At a width
    // of 1000, rest is 870 - 82 - 8 = 780, the category button spans 625 to 845, and the search
    // box gets 560 - 10 = 550, ending at 615.
    int rest = inner - recent - juce::jmin (8, inner - recent);
    const int category = juce::jmin (categoryWidth, rest);
    layout.categoryButton = {rest - category + contentLeft, controlsTop, category, control};
    rest -= category;
    layout.searchBox = {contentLeft, controlsTop, rest - juce::jmin (10, rest), control};

    const int footer = juce::jmin (footerHeight, h - header);
    // The footer starts at 40 + h - footer, and the buttons sit 10 px inside it at top and bottom.
    // For a height of 700, h is 620, the footer runs from 608 to 660 and the buttons from 618 to
    // 650.
    const int footerY = h - footer + 50;
    const int footerH = juce::jmax (20, footer) - 20;
    const int load = juce::jmin (inner, loadWidth);
    layout.loadButton = {m + 15 - load, footerY, load, footerH};
    const int footerRest = inner - load - juce::jmin (8, inner - load);
    const int cancel = juce::jmin (cancelWidth, footerRest);
    layout.cancelButton = {footerRest - cancel + contentLeft, footerY, cancel, footerH};

    // 182 is the 130 px from the panel's top to listTop plus the 52 px footer. With h = 620 the
    // list is 438 high and ends at 608, where the footer starts.
    const int listHeight = juce::jmax (182, h) - 182;
    layout.listViewport = {contentLeft, listTop, juce::jmin (m, listWidthLimit) - 50, listHeight};
    // 436 is the preview's offset from the content's left edge, 386, plus the two insets of 25.
    // With w = 920 the panel is 484 wide and ends at 935, in line with the recent button.
    layout.previewPanel = {previewLeft, listTop, juce::jmax (436, w) - 436, listHeight};
    return layout;
}

int cardWidth (int viewportWidth)
{
    // Leaves 14 px for the scroll bar, so a 370 px viewport gives 356 px cards; below 16 px the
    // width stays at 1 and never reaches zero.
    return viewportWidth < 16 ? 1 : viewportWidth - scrollBarRoom;
}

juce::Rectangle<int> cardBounds (int index, int viewportWidth)
{
    return {0, cardPitch * index, cardWidth (viewportWidth), cardHeight};
}

juce::Rectangle<int> listContentSize (int cardCount, int viewportWidth, int viewportHeight)
{
    // There is no gap after the last card: three cards take 3 * 44 - 6 = 126 px.
    const int cardsHeight = cardCount > 0 ? cardPitch * cardCount - (cardPitch - cardHeight) : 0;
    return {cardWidth (viewportWidth), juce::jmax (cardsHeight, viewportHeight)};
}

juce::Rectangle<int> listHeadingLabelArea (int width, int height)
{
    const int listWidth = juce::jmin (juce::jmax (50, width - 2 * panelMargin), listWidthLimit);
    // The heading shrinks with the overlay: full height from 256 px up, gone at 240 and below.
    return {contentLeft, headingTop, listWidth - 50, juce::jmin (16, juce::jmax (0, height - 240))};
}

juce::Rectangle<int> listHeadingCountArea (int width, int height)
{
    const auto label = listHeadingLabelArea (width, height);
    // The same area as the label but ending 18 px earlier, for example 352 px wide beside a label
    // of 370.
    return label.withWidth (juce::jmax (0, label.getWidth() + 50 - 68));
}

CardLayout cardLayout (int width, int height, int length, bool isUserPattern)
{
    CardLayout layout;
    const int room = width - 24;
    const int strip = juce::jmin (stripWidth, juce::jmax (0, room));
    // Normally the strip ends 12 px before the card's right edge: a width of 356 gives room 332
    // and stripX 250, ending at 344. On a card too narrow for it, the strip keeps its 94 px and is
    // centred over the room there is.
    layout.stripX = room - ((stripWidth - strip) / 2 + strip) + stripRightInset;
    layout.columns = clampedColumns (length);
    layout.gap = length > 16 ? 1 : 2;
    // The gaps are taken off first and the rest is shared out: 16 steps give (94 - 30) / 16 = 4
    // px, 32 steps give (94 - 31) / 32, just under 2 px.
    layout.cellWidth = (float)(stripWidth - (layout.columns - 1) * layout.gap) / (float)layout.columns;
    for (int lane = 0; lane < 3; ++lane)
        layout.laneY[lane] = (height - 13) / 2 + 5 * lane;

    // The text ends 10 px before the strip. If room is negative, strip is 0 and both terms cancel,
    // so the text width is 0.
    const int text = (room - strip) - juce::jmin (10, room - strip);
    layout.textWidth = text;
    if (isUserPattern)
    {
        const int badge = juce::jmin (badgeWidth, text);
        // The badge takes the right end of the text area. For a 356 px card, text is 228, the
        // badge spans 200 to 240, and the name keeps 228 - 40 - 8 = 180 px.
        layout.badge = {text - ((badgeWidth - badge) / 2 + badge) + cardTextLeft, (height - badgeHeight) / 2, badgeWidth, badgeHeight};
        layout.textWidth = text - badge - juce::jmin (8, text - badge);
    }
    return layout;
}

juce::Rectangle<float> cardCell (const CardLayout& layout, int lane, int column)
{
    return {(float)layout.stripX + (float)column * (layout.cellWidth + (float)layout.gap), (float)layout.laneY[lane], layout.cellWidth, 3.0f};
}

PreviewLayout previewLayout (int width, int height, int length)
{
    const int innerWidth = juce::jmax (0, width - 2 * previewInset);
    const int innerHeight = juce::jmax (0, height - 28);
    const int nameHeight = juce::jmin (22, innerHeight);
    const int infoHeight = juce::jmin (18, innerHeight - nameHeight);
    // Name, info line and gap take their height in that order, so a low panel loses its lanes
    // first.
    const int rest = innerHeight - nameHeight - infoHeight;
    const int gapBeforeLanes = juce::jmin (14, rest);

    PreviewLayout layout;
    layout.name = {previewInset, previewTop, innerWidth, nameHeight};
    layout.info = {previewInset, previewTop + nameHeight, innerWidth, infoHeight};
    layout.lanesTop = previewTop + nameHeight + infoHeight + gapBeforeLanes;
    // Too small a panel gets no lanes rather than lanes of negative height.
    layout.laneHeight = juce::jlimit (0, 26, (rest - gapBeforeLanes - 16) / 6);
    layout.columns = clampedColumns (length);
    layout.gap = length > 16 ? 2 : 3;
    // 78 is the distance from the inset to the first cell, 94 - 16. A 484 px panel with 16 steps
    // leaves 374 px, less 45 px of gaps, so each cell is 329 / 16 px wide and the last one ends at
    // the right inset.
    layout.cellWidth = (float)((innerWidth - 78) - (layout.columns - 1) * layout.gap) / (float)layout.columns;
    return layout;
}

juce::Rectangle<int> previewRowLabel (const PreviewLayout& layout, int row)
{
    return {previewInset, layout.lanesTop + row * layout.laneHeight, previewLabelWidth, layout.laneHeight};
}

juce::Rectangle<float> previewCell (const PreviewLayout& layout, int row, int column)
{
    const int y = layout.lanesTop + row * layout.laneHeight;
    // Cells are 3 px shorter than their lane at top and bottom, which separates the rows: a 26 px
    // lane has 20 px cells.
    return {(float)previewCellsLeft + (float)column * (layout.cellWidth + (float)layout.gap), (float)(y + 3), layout.cellWidth, (float)(layout.laneHeight - 6)};
}

juce::Rectangle<float> previewStepNumber (const PreviewLayout& layout, int column)
{
    // Uses the same x as previewCell, so a number starts at its column's left edge, 2 px below the
    // sixth lane.
    return {(float)previewCellsLeft + (float)column * (layout.cellWidth + (float)layout.gap), (float)(layout.lanesTop + 6 * layout.laneHeight + 2), 30.0f, 16.0f};
}

int scrollTargetForCard (juce::Rectangle<int> card, int viewY, int viewHeight, int contentHeight)
{
    if (card.getY() >= viewY && card.getBottom() <= viewY + viewHeight)
        return -1;

    // A card taller than the view is aligned by its top, because the offset cannot go below zero.
    const int centred = card.getY() - juce::jmax (0, (viewHeight - card.getHeight()) / 2);
    // Stops at the ends of the content. With 12 cards (522 px) in a 438 px view, card 10 at y 440
    // would centre at 240, but the view can only move to 84.
    return juce::jlimit (0, juce::jmax (0, contentHeight - viewHeight), centred);
}
} // namespace PresetBrowserGeometry
