/*
 * Renders the grid to an image and compares single pixels with colours built up in the same order
 * as the painting: mantle, cell fill, step bar, then any mark on top. Rows are loaded and changed
 * through the engine first, then a snapshot is taken, and cellOf finds the sample points. Expected
 * colours come from the current theme, which is global state, so they must be read under the same
 * theme as the render. The last tests need no image and check the colour choice and contrast
 * search directly.
 */
#include "editing/DrumGridPainter.h"
#include "editing/GridTestSupport.h"
#include "editing/SubHitBadge.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeColours.h"

#include <gtest/gtest.h>

namespace
{
using namespace vexla::test;
using namespace trovik::theme;

juce::Colour mantle() { return roleColour (role::mantle); }
/** What a cell's background shows: mantle, then the cell fill at alpha 0xd6. */
juce::Colour cellBackground (int fillRole) { return mantle().overlaidWith (roleColour (fillRole).withAlpha ((juce::uint8)0xd6)); }
juce::Colour teal() { return roleColour (role::teal); }

// The cast drops the fraction, so a point is read from the pixel that contains it: x = 3.75 reads
// pixel 3.
juce::Colour at (const juce::Image& image, float x, float y) { return image.getPixelAt ((int)x, (int)y); }

/** Cell (row, step) of the 733 x 241 grid with 16 or more columns: left, top, right, bottom. */
juce::Rectangle<float> cellOf (int row, int step, int columns = 16)
{
    // The column count must match what the grid is showing, since the same width is shared out:
    // 733 px gives about 46 px a step at 16 columns but about 37 at 20. There is no range check,
    // so step must stay below columns and row below 6.
    const auto xs = GridGeometry::cellEdges (columns, (float)gridWidth);
    const auto ys = GridGeometry::cellEdges (6, (float)gridHeight);
    return juce::Rectangle<float>::leftTopRightBottom (xs[(size_t)step], ys[(size_t)row], xs[(size_t)step + 1], ys[(size_t)row + 1]);
}

TEST (DrumGridPaint, ChanceFillsThatShareOfTheStepFromTheBottom)
{
    GridFixture f;
    // Calm steps are used because their colour is plain teal, which the samples below can compare
    // with directly.
    setRow (f.engine(), 0, "g...g...........");
    setLiveChance (f.engine(), 0, 4, 50);
    setRow (f.engine(), 1, "................", ".......x........"); // keeps rows apart from edits
    const auto image = f.snapshot();
    saveRender (image, "grid-chance");

    // Chance 100: the inner rectangle (cell less 2 px) is teal from top to bottom.
    const auto full = cellOf (0, 0).reduced (2.0f);
    EXPECT_TRUE (coloursNear (at (image, full.getCentreX(), full.getY() + 4.0f), teal()));
    EXPECT_TRUE (coloursNear (at (image, full.getCentreX(), full.getBottom() - 4.0f), teal()));

    // Chance 50: the lower half only, and the outline at 65% of the fill's alpha all round.
    const auto half = cellOf (0, 4).reduced (2.0f);
    EXPECT_TRUE (coloursNear (at (image, half.getCentreX(), half.getBottom() - 4.0f), teal()));
    // 6 px below the top is clear of the outline and well above the half-height fill, so the bare
    // cell background must show.
    EXPECT_TRUE (coloursNear (at (image, half.getCentreX(), half.getY() + 6.0f), cellBackground (role::mantle)));
    // 65% of 255 is 165.75, which rounds to 166.
    const auto outline = cellBackground (role::mantle).overlaidWith (teal().withAlpha ((juce::uint8)166));
    EXPECT_TRUE (coloursNear (at (image, half.getCentreX(), half.getY()), outline, 30));
}

TEST (DrumGridPaint, ShortRowsAreShadedPastTheirEndWithoutStepsDotsOrPlayhead)
{
    GridFixture f;
    // The longest row sets the column count, so this row makes the whole grid 20 columns wide and
    // leaves row 1 with four columns past its end.
    setRow (f.engine(), 0, "x...x...x...x...x...");           // 20 steps
    setRow (f.engine(), 1, "x...............", "x...x....."); // 16 steps, base with a hit at 4
    {
        // A velocity the short row still stores past its end shows as a faint block.
        const juce::SpinLock::ScopedLockType hold (f.engine().lock);
        f.engine().liveRows[Vexla::SN].velocity[17] = 110;
    }
    const auto image = f.snapshot();
    saveRender (image, "grid-16-and-20");

    const auto crust = cellBackground (role::crust);
    // The stored velocity is drawn over the shading, not in place of it, so overlay0 is blended
    // onto the crust colour.
    const auto faint = crust.overlaidWith (roleColour (role::overlay0).withAlpha ((juce::uint8)0x52));
    for (int step = 16; step < 20; ++step)
    {
        const auto cell = cellOf (1, step, 20);
        // The dot spans 11 to 4 px from the right edge and 4 to 11 px from the top, so a point 8
        // px in and 6 px down would fall inside it.
        const auto topRight = at (image, cell.getRight() - 8.0f, cell.getY() + 6.0f); // where a dot would sit
        // At step 17 the faint block also covers the corner sample, so both samples expect the
        // same colour.
        const auto expected = step == 17 ? faint : crust;
        EXPECT_TRUE (coloursNear (at (image, cell.getCentreX(), cell.getCentreY()), expected)) << "step " << step;
        EXPECT_TRUE (coloursNear (topRight, expected)) << "no dot at step " << step;
    }

    const auto stored = cellOf (1, 17, 20);
    EXPECT_TRUE (coloursNear (at (image, stored.getCentreX(), stored.getCentreY()), faint));

    // The long row's steps 16..19 are ordinary cells; step 16 holds a hit.
    EXPECT_TRUE (coloursNear (at (image, cellOf (0, 17, 20).getCentreX(), cellOf (0, 17, 20).getCentreY()), cellBackground (role::mantle)));
    EXPECT_TRUE (coloursNear (at (image, cellOf (0, 16, 20).getCentreX(), cellOf (0, 16, 20).getCentreY()), distinctHighlightColour()));
}

TEST (DrumGridPaint, ARemovedBaseHitShowsItsOutlineAndTheDifferenceDot)
{
    GridFixture f;
    setRow (f.engine(), 2, "x...............");
    // Only the live row loses the hit; the base keeps it, and that difference is what gets drawn.
    f.engine().setStepVelocity (2, 0, 0);
    const auto image = f.snapshot();
    saveRender (image, "grid-removed-hit");

    const auto cell = cellOf (2, 0);
    // The 1.5 px outline runs from 2.25 to 3.75 px inside the cell: it covers 3/4 of pixel 3.
    const auto outline = cellBackground (role::mantle).overlaidWith (roleColour (role::overlay0).withAlpha ((juce::uint8)0x8a));
    // Pixel 3 spans 3 to 4 px and the outline stops at 3.75, so the expected colour is three
    // quarters of the way from background to outline.
    EXPECT_TRUE (coloursNear (at (image, cell.getX() + 3.0f, cell.getCentreY()), cellBackground (role::mantle).interpolatedWith (outline, 0.75f), 4));
    EXPECT_TRUE (coloursNear (at (image, cell.getCentreX(), cell.getCentreY()), cellBackground (role::mantle)));

    // The inner dot: 7 px at (right - 11, top + 4) in peach at 0xf2.
    const auto dot = at (image, cell.getRight() - 7.5f, cell.getY() + 7.5f);
    EXPECT_TRUE (coloursNear (dot, cellBackground (role::mantle).overlaidWith (roleColour (role::peach).withAlpha ((juce::uint8)0xf2)), 6));

    // A step whose only change is its chance has the dot but no edited outline.
    setRow (f.engine(), 3, "x...............");
    // The dot colour can be compared with the one above because the chance fill stays clear of it.
    // A cell is about 40 px high, so a 60% fill of the inner rectangle starts some 16 px down,
    // while the dot ends at 11 px.
    setLiveChance (f.engine(), 3, 0, 60);
    const auto chanceOnly = f.snapshot();
    const auto changed = cellOf (3, 0);
    EXPECT_TRUE (coloursNear (at (chanceOnly, changed.getRight() - 7.5f, changed.getY() + 7.5f), dot, 6));
    EXPECT_FALSE (isEdited (f.engine(), 3, 0));
}

TEST (DrumGridPaint, EditedAndFillChangedStepsAreOutlined)
{
    GridFixture f;
    // Step 2 is in the live row but not in the base, which makes it an edited step. In row 1 live
    // and base agree, so whatever mark appears there comes from the fill.
    setRow (f.engine(), 0, "x.x.............", "x...............");
    setRow (f.engine(), 1, "x.x.............");
    {
        // Both fill fields change under one lock, and the scope ends before isEdited and the
        // snapshot read the engine.
        const juce::SpinLock::ScopedLockType hold (f.engine().lock);
        f.engine().fillActive = true;
        f.engine().fillSteps[Vexla::SN] = {2};
    }
    // Stops here if the setup did not produce an edited step, since the pixel checks would then
    // say nothing about the outline.
    ASSERT_TRUE (isEdited (f.engine(), 0, 2));
    const auto image = f.snapshot();
    saveRender (image, "grid-marks");

    // The 1.2 px outline 2.5 px inside the cell covers the pixel 2 px in, over the step's bar.
    const auto fill = distinctHighlightColour();
    const auto markAt = [&] (int row, int step)
    {
        // An outline 1.2 px wide centred 2.5 px in runs from 1.9 to 3.1 px, so pixel 2 is covered
        // completely and no partial coverage has to be worked out.
        const auto cell = cellOf (row, step);
        return at (image, cell.getX() + 2.0f, cell.getCentreY());
    };
    const auto behind = mantle().overlaidWith (roleColour (role::mantle).withAlpha ((juce::uint8)0xd6));
    const auto edited = behind.overlaidWith (fill).overlaidWith (roleColour (role::mauve).withAlpha ((juce::uint8)0x9e));
    // The bar's alpha is scaled rather than its colour, so a tenth of the cell background shows
    // through.
    const auto fillBar = fill.withAlpha ((juce::uint8)juce::roundToInt (fill.getAlpha() * 0.9f));
    const auto filled = behind.overlaidWith (fillBar).overlaidWith (roleColour (mapRoleForAppearance (role::lavender)).withAlpha ((juce::uint8)0x9e));

    EXPECT_TRUE (coloursNear (markAt (0, 2), edited, 12));
    EXPECT_TRUE (coloursNear (markAt (1, 2), filled, 12));
    // Steps nobody changed show the bar alone there.
    EXPECT_TRUE (coloursNear (markAt (1, 0), behind.overlaidWith (fill), 12));
    // The fill-changed bar itself is 90% of the step colour.
    const auto bar = cellOf (1, 2).reduced (2.0f);
    EXPECT_TRUE (coloursNear (at (image, bar.getCentreX(), bar.getCentreY()), behind.overlaidWith (fillBar)));
}

TEST (DrumGridPaint, RatchetsShowTicksUpToFourAndTheCountBeyond)
{
    GridFixture f;
    // A bracketed group takes up one step, so the three hits are at step 0 and the five at step 4.
    setRow (f.engine(), 0, "[xxx]...[xxxxx].");
    const auto image = f.snapshot();
    saveRender (image, "grid-ratchets");

    const auto dark = getState().palette.isDark;
    // The badge colours below are worked out for the dark palette and would not match another one.
    ASSERT_TRUE (dark);
    const auto lavender = roleColour (mapRoleForAppearance (role::lavender));
    const auto fill = distinctHighlightColour();
    const auto badgeBackground = roleColour (role::crust).withAlpha ((juce::uint8)0x80);
    const auto tint = lavender.withAlpha ((juce::uint8)0x3d);
    // The tick colour is lavender adjusted to reach a contrast of 2.0 against everything beneath
    // it, so the layers must be stacked in full before adjustForContrast is asked.
    const auto reference = mantle().overlaidWith (fill).overlaidWith (badgeBackground).overlaidWith (tint);
    const auto tickColour = adjustForContrast (lavender, reference, 2.0f);

    const auto three = SubHitBadge::layout (cellOf (0, 0).reduced (2.0f), 3);
    // An assertion rather than an expectation, because the gap check below indexes into the ticks.
    ASSERT_EQ (three.ticks.size(), 3u);
    for (const auto& tick : three.ticks)
        EXPECT_TRUE (coloursNear (at (image, tick.getCentreX(), tick.getCentreY()), tickColour, 8));
    // Between two ticks the inner badge shows.
    const auto gap = three.ticks[0].getRight() + 1.0f;
    EXPECT_FALSE (coloursNear (at (image, gap, three.ticks[0].getCentreY()), tickColour, 8));

    const auto five = SubHitBadge::layout (cellOf (0, 4).reduced (2.0f), 5);
    EXPECT_EQ (five.label, "x5");
    EXPECT_TRUE (five.ticks.empty());
    // The text draws something in the tick colour inside the inner badge.
    auto textPixels = 0;
    for (auto y = (int)five.inner.getY(); y < (int)five.inner.getBottom(); ++y)
        for (auto x = (int)five.inner.getX(); x < (int)five.inner.getRight(); ++x)
            textPixels += coloursNear (image.getPixelAt (x, y), tickColour, 40) ? 1 : 0;
    EXPECT_GT (textPixels, 6);
}

TEST (DrumGridPaint, StepColoursFollowTheVelocityClasses)
{
    // Sets a known theme first, because there is no fixture here and both sides of each comparison
    // read the global one.
    trovik::theme::applySelection ({0, 0}, true);
    // The values sit on both sides of the class limits, 120 against 119 and 100 against 99, so
    // moving a limit by one fails a check.
    EXPECT_EQ (DrumGridPainter::stepColour (127), roleColour (role::mauve));
    EXPECT_EQ (DrumGridPainter::stepColour (120), roleColour (role::mauve));
    EXPECT_EQ (DrumGridPainter::stepColour (119), distinctHighlightColour());
    EXPECT_EQ (DrumGridPainter::stepColour (100), distinctHighlightColour());
    EXPECT_EQ (DrumGridPainter::stepColour (99), teal());
    EXPECT_EQ (DrumGridPainter::stepColour (1), teal());
}

TEST (DrumGridPaint, HoverNumberIsReadableTextAtAnAlphaFrom60PercentThatShows)
{
    for (const auto* light : {"dark", "light"})
    {
        trovik::theme::applySelection ({0, juce::String (light) == "light" ? 1 : 0}, true);
        for (const auto velocity : {70, 110, 127})
        {
            const auto fill = DrumGridPainter::stepColour (velocity);
            const auto background = mantle().overlaidWith (fill);
            const auto number = DrumGridPainter::stepNumberColour (fill);
            // The number is translucent, so contrast is measured on the blended colour a viewer
            // sees and not on the number's own colour.
            const auto shown = background.overlaidWith (number);
            const auto alpha = number.getFloatAlpha();

            EXPECT_EQ (number.withAlpha (1.0f), readableTextOn (background, 4.5f)) << light << " " << velocity;
            // The allowance is smaller than one 8-bit alpha step (1/255, about 0.0039): 153 passes
            // as 0.6, while 152 gives 0.596 and fails.
            EXPECT_GE (alpha, 0.6f - 0.003f);
            // Full opacity is where the search ends when no lower alpha is enough, so no contrast
            // is demanded there.
            if (alpha < 1.0f)
            {
                EXPECT_GE (contrastRatio (shown, background), 2.985f) << light << " " << velocity;
            }
        }
    }
}

TEST (DrumGridPaint, LowestAlphaReachingSearchesUpwardFromTheStart)
{
    const juce::Colour background (0xff202020);
    const struct
    {
        juce::Colour colour;
        float start, ratio;
        // An alpha of 0 marks the case that is checked by bounds instead of an exact value.
        juce::uint8 alpha;
    } cases[] = {
        {juce::Colour (0xffffffff), 0.6f, 2.985f, 153}, // already reads at 0.6
        {juce::Colour (0xff404040), 0.6f, 2.985f, 255}, // never reads: opaque
        {juce::Colour (0xffffffff), 0.1f, 2.985f, 0},   // found on the way up, below 0.6
    };
    for (const auto& c : cases)
    {
        const auto result = lowestAlphaReaching (c.colour, background, c.start, c.ratio);
        // The search may change nothing but the alpha, so both colours are compared at full
        // opacity.
        EXPECT_EQ (result.withAlpha ((juce::uint8)255), c.colour.withAlpha ((juce::uint8)255));
        if (c.alpha != 0)
        {
            EXPECT_EQ (result.getAlpha(), c.alpha);
        }
        else
        {
            EXPECT_LT (result.getAlpha(), 153);
            EXPECT_GE (contrastRatio (background.overlaidWith (result), background), c.ratio);
        }
    }
    // Shows that ensureMinimumContrast is the same search with a target ratio of 3.25.
    EXPECT_EQ (ensureMinimumContrast (juce::Colour (0xffffffff), background, 0.1f), lowestAlphaReaching (juce::Colour (0xffffffff), background, 0.1f, 3.25f));
}
} // namespace
