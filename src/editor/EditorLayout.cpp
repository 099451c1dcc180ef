/*
 * Divides the editor's fixed logical area into rectangles from the top down, using only constants
 * and the inputs. The constructor settles the content's top and bottom, then hands out the height
 * between them through a shrinking Remaining, so whatever is taken earlier keeps its size when
 * space is short. A helper for each band places the controls inside the area it was given. The
 * order of calls matters: the status bar and footer helpers read areas the constructor has just
 * stored, and the row helper receives the height that everything else leaves over.
 */
#include "editor/EditorLayout.h"

#include <cmath>

namespace
{
constexpr int margin = 10;
constexpr int contentBottomWithoutZoom = 508;
constexpr int panelX = 10;
constexpr int panelWidth = 940;

constexpr int maximumTitleWidth = 778;
constexpr int headerButtonInset = 2;
constexpr int helpButtonX = 922;
constexpr int helpButtonWidth = 28;
// The JSON button ends 6 units past this edge, at 912 - 24 + 30 = 918, which still clears the help
// button at 922.
constexpr int headerRightWithHelp = 912;
constexpr int headerRightWithoutHelp = 940;
constexpr int jsonButtonOffset = 24;
constexpr int projectsOffsetBesideJson = 102;
constexpr int projectsOffsetAlone = 72;
constexpr int jsonButtonWidth = 30;
constexpr int projectsButtonWidth = 74;
constexpr int headerGapBelow = 19;

constexpr int controlPanelHeight = 80;
constexpr int sectionRowHeight = 30;
constexpr int sectionToSongGap = 4;
constexpr int songRowViewportHeight = 36;
constexpr int captionX = 16;
constexpr int captionWidth = 48;
constexpr int stripX = 64;
// The strip ends at 64 + 684 = 748, 4 units before the auto-advance button, which ends at 862, 10
// before the side buttons. Widening one means moving its neighbours.
constexpr int sectionStripWidth = 684;
constexpr int autoAdvanceX = 752;
constexpr int autoAdvanceWidth = 110;
constexpr int sideButtonX = 872;
constexpr int sideButtonWidth = 72;
constexpr int songViewportWidth = 802;
constexpr int fullChainLength = 16; // a full chain has no add button
constexpr int addButtonWidth = 26;

constexpr int gapAboveRows = 6;
// Split into a 28-unit status bar, a 6-unit gap and 62 units for the two panels above it.
constexpr int footerHeight = 96;
constexpr int statusBarHeight = 28;
constexpr int gapAboveStatusBar = 6;
constexpr int leftFooterWidth = 632;
constexpr int rightFooterX = 650;
constexpr int rightFooterWidth = 300;
constexpr int statusTextInsetX = 12;
constexpr int statusTextInsetY = 2;
constexpr int statusControlGap = 8;
constexpr int displayMenuTextPadding = 8;
constexpr int themeButtonTextPadding = 39;

constexpr int exportColumnWidth = 32;
constexpr int exportToggleCellHeight = 18;
constexpr int allRowsExportCellHeight = 30;
constexpr int outputsCaptionHeight = 16;
constexpr int outputsCaptionGap = 4;
constexpr int kitButtonCellHeight = 30;
constexpr int kitButtonHeight = 26;

constexpr int knobLabelWidth = 54;
constexpr int knobNameHeight = 20;
constexpr int knobColumnGap = 6;
constexpr int knobGrowth = 3;

constexpr int rowsPanelPadding = 6;
constexpr int instrumentRowX = 16;
constexpr int instrumentRowWidth = 160;
constexpr int gridX = 181;
constexpr int gridWidth = 733;
constexpr int rowExportX = 918;
constexpr int rowExportWidth = 22;
constexpr int rowExportInset = 9;
constexpr int muteX = 919;
constexpr int muteWidth = 20;
constexpr int muteInset = 10;

/** What is left of a length; each take is limited by it and shrinks it. */
struct Remaining
{
    // Must start at zero or more, which is why callers clamp the initial length. A negative start
    // would make take return negative sizes.
    int left;

    // With 20 left, take (30) returns 20 and later takes return 0, so the order of the takes
    // decides which parts survive in a small space.
    int take (int amount)
    {
        const auto taken = juce::jmin (amount, left);
        left -= taken;
        return taken;
    }
};

// Expects a length of zero or more. 120 becomes (120 + 127) / 128 = 1 chip, so 128, while 0 stays
// 0. The integer division has to come before the multiplication.
int roundUpToChip (int length)
{
    return (length + EditorLayout::songChipWidth - 1) / EditorLayout::songChipWidth * EditorLayout::songChipWidth;
}
} // namespace

// Without a zoom control the content runs from 10 to 508, which is 498 units. The header, control
// panel and their gaps use 30 + 19 + 80 + 6 = 135 and the footer 96, leaving 267 for the rows.
EditorLayout::EditorLayout (const EditorLayoutInputs& inputs)
{
    // With a zoom control the bottom strip keeps the status bar clear of the resize corner,
    // whose 18 window pixels cover more logical units at small zooms.
    contentTop = margin;
    contentBottom = contentBottomWithoutZoom;
    if (inputs.zoomFactor.has_value())
    {
        // A factor that is not positive (or not a number) counts as the smallest that leaves any content.
        const auto zoom = juce::jmax ((float)resizeCornerSize / (float)logicalHeight, *inputs.zoomFactor);
        // Rounded up so that the corner is fully cleared. At zoom 1 it covers 18 units and the
        // content ends at 500; at 0.5 it covers 36 and the end is 482; at 2 it covers only 9, so
        // the usual 508 applies.
        const auto cornerUnits = (int)std::ceil ((float)resizeCornerSize / zoom);
        const auto lowestBottom = logicalHeight - cornerUnits;
        contentTop = juce::jmin (lowestBottom, margin);
        contentBottom = juce::jmin (lowestBottom, contentBottomWithoutZoom);
    }

    Remaining height{juce::jmax (contentBottom - contentTop, 0)};
    const auto headerH = height.take (EditorLayout::titleHeight);
    layOutHeader (inputs, headerH);

    const auto panelY = contentTop + headerH + height.take (headerGapBelow);
    const auto panelH = height.take (controlPanelHeight);
    layOutControlPanel (panelY, panelH, inputs.chainLength);

    const auto rowsTop = panelY + panelH + height.take (gapAboveRows);
    // The footer is served before the grid, so a lower content bottom shrinks the drum rows first
    // and the footer only once the rows have no height left.
    const auto footerH = juce::jmin (height.left, footerHeight);
    const auto gridAreaH = height.left - footerH;
    const auto footerY = rowsTop + gridAreaH;

    Remaining footer{footerH};
    // The status bar takes its height before the panels above it, so they are the first part of
    // the footer to shrink.
    const auto statusH = footer.take (statusBarHeight);
    const auto upper = footer.left;
    const auto panelsH = upper - juce::jmin (upper, gapAboveStatusBar);
    statusBarArea = {panelX, footerY + upper, panelWidth, statusH};
    leftFooterArea = {panelX, footerY, leftFooterWidth, panelsH};
    rightFooterArea = {rightFooterX, footerY, rightFooterWidth, panelsH};
    statusTextArea = {panelX + statusTextInsetX,
                      footerY + upper + statusTextInsetY,
                      panelWidth - 2 * statusTextInsetX,
                      juce::jmax (statusH - 2 * statusTextInsetY, 0)};

    layOutStatusBar (inputs);
    layOutRightFooter (inputs.hasIndividualExportToggle);
    layOutLeftFooter();
    layOutRows (rowsTop, gridAreaH);
}

void EditorLayout::layOutHeader (const EditorLayoutInputs& inputs, int headerH)
{
    const auto top = contentTop;
    const auto buttonY = top + headerButtonInset;
    const auto buttonH = juce::jmax (headerH - 2 * headerButtonInset, 0);

    // At its widest the title ends at 10 + 778 + 2 = 790, 20 units before the leftmost position of
    // the Projects button, 912 - 102 = 810.
    brandTitle = {margin, top, juce::jmin (inputs.titleWidth, maximumTitleWidth) + 2, headerH};

    // The header buttons are laid from the right edge R, which moves right without a help button.
    auto right = headerRightWithoutHelp;
    if (inputs.hasHelpButton)
    {
        helpButton = {helpButtonX, buttonY, helpButtonWidth, buttonH};
        right = headerRightWithHelp;
    }

    jsonButton = {right - jsonButtonOffset, buttonY, jsonButtonWidth, buttonH};
    // Beside the JSON button, Projects ends 4 units before it. Without one it moves 30 units right
    // into the free space. The JSON rectangle itself is filled in either way.
    projectsButton = {right - (inputs.hasJsonButton ? projectsOffsetBesideJson : projectsOffsetAlone), buttonY, projectsButtonWidth, buttonH};
    headerSeparatorArea = {0, top + headerH + margin, logicalWidth, 1};
}

void EditorLayout::layOutControlPanel (int y, int panelH, int chainLength)
{
    controlPanelArea = {panelX, y, panelWidth, panelH};

    // Sets aside 5 units above and 5 below the two rows. The inner jmax keeps the result at zero
    // or more when the panel is lower than 10 units.
    Remaining inner{juce::jmax (panelH, 10) - 10};
    const auto rowA = inner.take (sectionRowHeight);
    const auto gapAB = inner.take (sectionToSongGap);
    // Must be read before the song row takes its share, because the revert button's height is
    // derived from the whole rest.
    const auto rest = inner.left;
    const auto rowB = inner.take (songRowViewportHeight);

    const auto captionInsetA = juce::jmax (rowA - 8, 0);
    sectionsLabel = {captionX, y + 9, captionWidth, captionInsetA};
    autoAdvanceButton = {autoAdvanceX, y + 5, autoAdvanceWidth, rowA};
    writeButton = {sideButtonX, y + 9, sideButtonWidth, captionInsetA};
    sectionStrip = {stripX, y + 5, sectionStripWidth, rowA};

    const auto songY = y + rowA + 5 + gapAB;
    patternsLabel = {captionX, songY + 4, captionWidth, juce::jmax (rowB - 8, 0)};
    // At full size the rest is 36, limited to 30, less 8 gives 22, the same height as the write
    // button. Raising the rest to at least 8 first keeps the result from going negative.
    revertButton = {sideButtonX, songY + 4, sideButtonWidth, juce::jmin (juce::jmax (rest, 8), 30) - 8};
    songRowViewport = {stripX, songY, songViewportWidth, rowB};
    songRowWidthInViewport = songRowWidth (chainLength);
}

int EditorLayout::songRowWidth (int chainLength)
{
    // Below 16 chips the add button needs 26 units after the last chip.
    const auto freeWidth = chainLength < fullChainLength ? songViewportWidth - addButtonWidth : songViewportWidth;
    // Six chips need 768 of the 776 free units, so the row stays at 802. Seven need 896, which is
    // 120 too many, and the row grows by one chip to 930. At 16 chips the full 802 units count as
    // free.
    return songViewportWidth + roundUpToChip (juce::jmax (0, chainLength * songChipWidth - freeWidth));
}

void EditorLayout::layOutStatusBar (const EditorLayoutInputs& inputs)
{
    // Without a display menu both rectangles stay empty and the status text keeps its full width.
    if (!inputs.displayMenuTextWidth.has_value())
        return;

    // Right to left: the display menu, then the theme button, each followed by a gap.
    const auto takeFromRight = [this] (float textWidth, int padding)
    {
        // A text width of 60 gives a 68-unit menu. The width is limited to what is left of the
        // status text area, so a long label cannot push a control past its left edge.
        const auto w = juce::jmin (juce::roundToInt (textWidth) + padding, statusTextArea.getWidth());
        const auto h = juce::jmin (statusTextArea.getHeight(), EditorLayout::statusControlHeight);
        const juce::Rectangle<int> bounds{statusTextArea.getRight() - w,
                                          statusTextArea.getY() + (statusTextArea.getHeight() - h) / 2,
                                          w,
                                          h};
        // Shrinking the member itself is what places the next control further left and finally
        // leaves statusTextArea as the space for the text. The constructor must therefore have set
        // it before this runs.
        statusTextArea.removeFromRight (w);
        statusTextArea.removeFromRight (juce::jmin (statusControlGap, statusTextArea.getWidth()));
        return bounds;
    };

    displayMenu = takeFromRight (*inputs.displayMenuTextWidth, displayMenuTextPadding);
    themeButton = takeFromRight (inputs.themeButtonTextWidth, themeButtonTextPadding);
}

void EditorLayout::layOutRightFooter (bool hasExportToggle)
{
    const auto x = rightFooterArea.getX();
    const auto y = rightFooterArea.getY();
    const auto w = rightFooterArea.getWidth();
    const auto h = rightFooterArea.getHeight();
    const auto innerWidth = juce::jmax (w - 20, 0);
    const auto innerHeight = juce::jmax (h - 12, 0);
    const auto innerTop = y + 6;

    // The export controls share a narrow column at the right: the toggle on top, the
    // all-rows button at the bottom.
    const auto columnWidth = juce::jmin (innerWidth, exportColumnWidth);
    // With the full 280-unit inner width the column spans 908 to 940.
    const auto columnX = x + 10 + innerWidth - columnWidth;
    Remaining column{innerHeight};
    if (hasExportToggle)
    {
        const auto toggleH = column.take (exportToggleCellHeight);
        individualExportToggle = {columnX + 5, y + 8, juce::jmax (columnWidth - 10, 0), juce::jmax (toggleH - 4, 0)};
    }

    // Leaves at least 2 units under the toggle when there is room. At full height 32 units remain
    // below the toggle, so the cell gets its whole 30 and sits in the same place with or without
    // the toggle.
    const auto exportH = juce::jmin (column.left - juce::jmin (column.left, 2), allRowsExportCellHeight);
    allRowsExportButton = {columnX + 2, innerTop + innerHeight - exportH + 2, juce::jmax (columnWidth - 4, 0), juce::jmax (exportH - 4, 0)};

    // The kit button sits below the "Outputs" caption, left of the column.
    const auto kitWidth = (innerWidth - columnWidth) - juce::jmin (innerWidth - columnWidth, 8);
    Remaining left{innerHeight};
    // The sum is the same whichever take runs first, at most 20. At full height this puts the kit
    // button level with the all-rows button, both 26 units tall.
    const auto captionH = left.take (outputsCaptionHeight) + left.take (outputsCaptionGap);
    const auto cellH = left.take (kitButtonCellHeight);
    const auto buttonH = juce::jmin (cellH, kitButtonHeight);
    kitButton = {x + 10, innerTop + captionH + (cellH - buttonH) / 2, kitWidth, buttonH};
}

void EditorLayout::layOutLeftFooter()
{
    const juce::Rectangle<int> inner{leftFooterArea.getX() + 14,
                                     leftFooterArea.getY() + 5,
                                     juce::jmax (leftFooterArea.getWidth() - 28, 0),
                                     juce::jmax (leftFooterArea.getHeight() - 10, 0)};
    // Three gaps lie between the four columns: (604 - 18) / 4 gives 146, with 2 units lost to the
    // integer division.
    const auto columnWidth = (inner.getWidth() - 3 * knobColumnGap) / 4;
    const auto nameH = juce::jmin (inner.getHeight(), knobNameHeight);

    Remaining row{inner.getWidth()};
    auto cx = inner.getX();
    for (int column = 0; column < knobCount; ++column)
    {
        // The last column takes everything left, 148 units instead of 146, so the knobs end
        // exactly at the panel's inner edge.
        const auto w = column == knobCount - 1 ? row.take (row.left) : row.take (columnWidth);
        const auto labelW = juce::jmin (w, knobLabelWidth);
        // The name sits above the value, with the knob to their right. The knob is grown by 3
        // units on each side, so it slightly overlaps the labels and the column gap.
        knobs[(size_t)column] = {{cx, inner.getY(), labelW, nameH},
                                 {cx, inner.getY() + nameH, labelW, inner.getHeight() - nameH},
                                 {cx + labelW - knobGrowth, inner.getY() - knobGrowth, w - labelW + 2 * knobGrowth, inner.getHeight() + 2 * knobGrowth}};
        cx += w + row.take (knobColumnGap);
    }
}

int EditorLayout::rowBoundary (int gridHeight, int k)
{
    // Rounding each boundary from the top, instead of adding up rounded heights, keeps errors from
    // accumulating. A height of 249 gives 41.5 per row and boundaries 0, 42, 83, 125, 166, 208 and
    // 249.
    const auto rowHeight = (float)gridHeight / (float)rowCount;
    return (int)std::round ((float)k * rowHeight);
}

void EditorLayout::layOutRows (int rowsTop, int gridAreaH)
{
    // The padding is first taken off the area's height as a gap above the footer, then again
    // inside the panel above and below the grid: 267 becomes 261, then 249.
    rowsPanelArea = {panelX, rowsTop, panelWidth, gridAreaH - juce::jmin (gridAreaH, rowsPanelPadding)};
    const auto gridH = juce::jmax (rowsPanelArea.getHeight() - 2 * rowsPanelPadding, 0);
    const auto gridY = rowsTop + rowsPanelPadding;
    drumGrid = {gridX, gridY, gridWidth, gridH};

    for (int i = 0; i < rowCount; ++i)
    {
        const auto top = rowBoundary (gridH, i);
        const auto y = gridY + top;
        // Taking the difference of two boundaries makes neighbouring rows meet without a gap or
        // overlap, though their heights may differ by one unit, such as 42 and 41.
        const auto h = juce::jmax (rowBoundary (gridH, i + 1) - top, 0);
        instrumentRows[(size_t)i] = {instrumentRowX, y, instrumentRowWidth, h};
        rowExportButtons[(size_t)i] = {rowExportX, y + rowExportInset, rowExportWidth, juce::jmax (h - 2 * rowExportInset, 0)};
        // Lies over the same row's export button, one unit further in on each side when the row is
        // tall enough.
        muteButtons[(size_t)i] = {muteX, y + muteInset, muteWidth, juce::jmax (h - 2 * muteInset, 0)};
    }
}
