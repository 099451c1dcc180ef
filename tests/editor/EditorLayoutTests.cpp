/*
 * Checks the rectangles that EditorLayout computes for given inputs, without building an editor or
 * painting. A helper builds a baseline set of inputs, each case changes a field or two, and the
 * public rectangles of the resulting layout are compared with literal numbers. The zoom 1 table is
 * the reference: the later header, footer and status bar cases are shifts from it, so a deliberate
 * change to a margin or height has to be carried through all of them.
 */
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

// Sets only three fields; the rest keep the defaults of EditorLayoutInputs. The table relies on
// those defaults: all three header buttons have a place, and the status text takes the full 916
// because no display menu or theme button claims space.
EditorLayoutInputs everyChildAt (std::optional<float> zoom)
{
    EditorLayoutInputs inputs;
    inputs.zoomFactor = zoom;
    inputs.titleWidth = 120;
    // Seven is the shortest chain whose song row (930) is wider than its viewport (802), so the
    // table covers the scrolling case.
    inputs.chainLength = 7;
    return inputs;
}

TEST (EditorLayout, EveryChildAtZoomOneMatchesTheTable)
{
    const EditorLayout layout (everyChildAt (1.0f));

    // Each entry holds the computed rectangle first and the expected one second, which is the
    // order the loop below compares them in.
    const std::vector<std::pair<const char*, std::pair<Rect, Rect>>> cases{
        {"brandTitle", {layout.brandTitle, {10, 10, 122, 30}}},
        {"projectsButton", {layout.projectsButton, {810, 12, 74, 26}}},
        {"jsonButton", {layout.jsonButton, {888, 12, 30, 26}}},
        {"helpButton", {layout.helpButton, {922, 12, 28, 26}}},
        {"headerSeparatorArea", {layout.headerSeparatorArea, {0, 50, 960, 1}}},
        {"controlPanelArea", {layout.controlPanelArea, {10, 59, 940, 80}}},
        {"sectionsLabel", {layout.sectionsLabel, {16, 68, 48, 22}}},
        {"sectionStrip", {layout.sectionStrip, {64, 64, 684, 30}}},
        {"autoAdvanceButton", {layout.autoAdvanceButton, {752, 64, 110, 30}}},
        {"writeButton", {layout.writeButton, {872, 68, 72, 22}}},
        {"patternsLabel", {layout.patternsLabel, {16, 102, 48, 28}}},
        {"songRowViewport", {layout.songRowViewport, {64, 98, 802, 36}}},
        {"revertButton", {layout.revertButton, {872, 102, 72, 22}}},
        {"rowsPanelArea", {layout.rowsPanelArea, {10, 145, 940, 253}}},
        {"drumGrid", {layout.drumGrid, {181, 151, 733, 241}}},
        {"leftFooterArea", {layout.leftFooterArea, {10, 404, 632, 62}}},
        {"speed name", {layout.knobs[EditorLayout::speedKnob].name, {24, 409, 54, 20}}},
        {"speed value", {layout.knobs[EditorLayout::speedKnob].value, {24, 429, 54, 32}}},
        {"speed knob", {layout.knobs[EditorLayout::speedKnob].knob, {75, 406, 98, 58}}},
        {"humanize name", {layout.knobs[EditorLayout::humanizeKnob].name, {176, 409, 54, 20}}},
        {"humanize knob", {layout.knobs[EditorLayout::humanizeKnob].knob, {227, 406, 98, 58}}},
        {"drift value", {layout.knobs[EditorLayout::driftKnob].value, {328, 429, 54, 32}}},
        {"drift knob", {layout.knobs[EditorLayout::driftKnob].knob, {379, 406, 98, 58}}},
        {"chaos name", {layout.knobs[EditorLayout::chaosKnob].name, {480, 409, 54, 20}}},
        {"chaos knob", {layout.knobs[EditorLayout::chaosKnob].knob, {531, 406, 100, 58}}},
        {"rightFooterArea", {layout.rightFooterArea, {650, 404, 300, 62}}},
        {"individualExportToggle", {layout.individualExportToggle, {913, 412, 22, 14}}},
        {"allRowsExportButton", {layout.allRowsExportButton, {910, 432, 28, 26}}},
        {"kitButton", {layout.kitButton, {660, 432, 240, 26}}},
        {"statusBarArea", {layout.statusBarArea, {10, 472, 940, 28}}},
        {"statusTextArea", {layout.statusTextArea, {22, 474, 916, 24}}},
    };
    for (const auto& [name, rects] : cases)
        EXPECT_EQ (rects.first, rects.second) << name << ": " << rects.first.toString();

    // The 241 px grid does not divide evenly by six. The boundaries are i * 241 / 6 rounded: 0,
    // 40, 80, 121 (from 120.5), 161, 201, 241. The spare pixel therefore lands in the third row,
    // and the rows leave neither gap nor overlap.
    const int rowY[] = {151, 191, 231, 272, 312, 352};
    const int rowH[] = {40, 40, 41, 40, 40, 40};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (layout.instrumentRows[i], Rect (16, rowY[i], 160, rowH[i])) << "row " << i;
        EXPECT_EQ (layout.muteButtons[i], Rect (919, rowY[i] + 10, 20, rowH[i] - 20)) << "row " << i;
        EXPECT_EQ (layout.rowExportButtons[i], Rect (918, rowY[i] + 9, 22, rowH[i] - 18)) << "row " << i;
        // rowBoundary counts from the top of the grid, which lies 6 below the top of the panel:
        // for row 3, 145 + 6 + 121 = 272.
        EXPECT_EQ (layout.rowsPanelArea.getY() + 6 + EditorLayout::rowBoundary (layout.drumGrid.getHeight(), (int)i), rowY[i]);
    }
    EXPECT_EQ (layout.songRowWidthInViewport, 930);
}

TEST (EditorLayout, TheTitleWidthIsCappedAtTheHeaderRoom)
{
    auto inputs = everyChildAt (1.0f);
    inputs.titleWidth = 2000;
    // The title starts at 10 and may reach 790, which keeps 20 free before the projects button at
    // 810.
    EXPECT_EQ (EditorLayout (inputs).brandTitle.getWidth(), 780);
}

TEST (EditorLayout, SongRowGrowsInWholeChipsOncePatternsAndAddButtonNoLongerFit)
{
    // The widths fit 128 per pattern plus 34, but never less than the viewport's 802. Six patterns
    // fill it exactly (6 * 128 + 34 = 802); the seventh adds 128 and gives 930.
    const std::pair<int, int> cases[] = {{0, 802}, {6, 802}, {7, 930}, {15, 1954}, {16, 2082}};
    for (const auto& [chainLength, width] : cases)
        EXPECT_EQ (EditorLayout::songRowWidth (chainLength), width) << chainLength << " patterns";
}

TEST (EditorLayout, TheContentEndsAboveTheResizeCornerAtEveryZoom)
{
    // These bottoms fit min (508, 518 - 18 / zoom): 1.0 gives 500, 0.5 gives 482 and 1.5 gives
    // 506. Zoom 2.0 would give 509, so the limit of 508 applies, as it does with no zoom at all.
    const std::pair<std::optional<float>, int> cases[] = {{std::nullopt, 508}, {1.0f, 500}, {2.0f, 508}, {0.5f, 482}, {1.5f, 506}};
    for (const auto& [zoom, bottom] : cases)
    {
        const EditorLayout layout (everyChildAt (zoom));
        EXPECT_EQ (layout.contentTop, 10);
        EXPECT_EQ (layout.contentBottom, bottom) << (zoom ? *zoom : -1.0f);
        EXPECT_EQ (layout.statusBarArea.getBottom(), bottom) << (zoom ? *zoom : -1.0f);
    }

    // At zoom 0.5 the grid area gives up the 18 units: the rows still fill it exactly.
    const EditorLayout small (everyChildAt (0.5f));
    EXPECT_EQ (small.instrumentRows[5].getBottom(), small.drumGrid.getBottom());
    EXPECT_EQ (small.rowsPanelArea.getBottom() + 6, small.leftFooterArea.getY());
}

TEST (EditorLayout, MissingHeaderButtonsMoveOnlyTheButtonsToTheirRight)
{
    auto inputs = everyChildAt (1.0f);
    inputs.hasHelpButton = false;
    const EditorLayout withoutHelp (inputs);
    // Only the button's own width is freed, not the gap of 4 beside it: without the 28 wide help
    // button both neighbours move right by 28, and json ends at 946 rather than 950.
    EXPECT_EQ (withoutHelp.jsonButton, Rect (916, 12, 30, 26));
    EXPECT_EQ (withoutHelp.projectsButton, Rect (838, 12, 74, 26));

    inputs.hasHelpButton = true;
    inputs.hasJsonButton = false;
    EXPECT_EQ (EditorLayout (inputs).projectsButton, Rect (840, 12, 74, 26));

    // The json button is still off here, but that affects only the header. Both footer rectangles
    // equal those in the table, so a hidden toggle leaves its space empty.
    inputs.hasIndividualExportToggle = false;
    const EditorLayout withoutToggle (inputs);
    EXPECT_EQ (withoutToggle.allRowsExportButton, Rect (910, 432, 28, 26));
    EXPECT_EQ (withoutToggle.kitButton, Rect (660, 432, 240, 26));
}

TEST (EditorLayout, DisplayMenuAndThemeButtonTakeTheStatusBarFromTheRight)
{
    auto inputs = everyChildAt (1.0f);
    inputs.displayMenuTextWidth = 41.6f;
    inputs.themeButtonTextWidth = 60.2f;
    const EditorLayout layout (inputs);

    // The text widths are fractional and the results whole: 41.6 becomes 42 + 8 = 50, and 60.2
    // becomes 61 + 38 = 99. Rounding 60.2 to the nearest would give 98 and clip the text room.
    EXPECT_EQ (layout.displayMenu, Rect (938 - 50, 474, 50, 24));
    EXPECT_EQ (layout.themeButton, Rect (938 - 50 - 8 - 99, 474, 99, 24));
    // One gap of 8 separates the menu from the theme button and another the button from the text,
    // leaving 751.
    EXPECT_EQ (layout.statusTextArea, Rect (22, 474, 916 - 50 - 8 - 99 - 8, 24));
}

TEST (EditorLayout, ATinyOrBrokenZoomNeverGivesNegativeSizes)
{
    // Zooms far below the control's range leave almost nothing: every take is clamped.
    for (const auto zoom : {0.036f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        const EditorLayout layout (everyChildAt (zoom));
        // Includes the rectangles made by subtracting from others. A mute button is its row's
        // height less 20, so it would be the first to go negative once rows shrink below 20.
        const Rect rects[] = {layout.brandTitle, layout.headerSeparatorArea, layout.controlPanelArea, layout.sectionsLabel, layout.revertButton,
                              layout.songRowViewport, layout.rowsPanelArea, layout.drumGrid, layout.leftFooterArea, layout.rightFooterArea,
                              layout.statusBarArea, layout.statusTextArea, layout.kitButton, layout.allRowsExportButton, layout.individualExportToggle,
                              layout.knobs[0].value, layout.instrumentRows[0], layout.muteButtons[5]};
        for (const auto& r : rects)
            EXPECT_TRUE (r.getWidth() >= 0 && r.getHeight() >= 0) << zoom << ": " << r.toString();
    }
}
} // namespace
