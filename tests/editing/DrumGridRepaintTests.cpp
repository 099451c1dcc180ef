/*
 * Checks that the grid asks to repaint exactly the areas whose look has changed. The timer
 * callback is called by hand: a tick compares the current state with what was last drawn, so a
 * test first ticks to settle the grid, then makes a change and records the areas asked for during
 * the next tick. Those areas are compared with the expected cells. The last test closes the loop
 * by painting just the asked areas over an old image and comparing it with a whole paint.
 */
#include "editing/GridTestSupport.h"
#include "support/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace vexla::test;

/** A grid of six 16-step rows, already ticked once so that its first drawing is behind it. */
struct RepaintFixture : GridFixture
{
    RepaintFixture()
    {
        for (int row = 0; row < 6; ++row)
            setRow (engine(), row, "x...x...x...x...");
        // Without this tick the first recorded one would also contain the repaint for loading the
        // rows.
        grid.timerCallback();
    }

    /** Publishes a host transport standing still at the position, playing the edited chip. */
    void playAt (double beats)
    {
        processor->loadedSectionIndex = 0;
        processor->loadedPatternIndex = 0;
        processor->hostPlaying = true;
        TransportSnapshot snapshot;
        snapshot.playing = true;
        snapshot.scaledPpq = beats;
        snapshot.hostTimeMs = juce::Time::getMillisecondCounterHiRes();
        processor->transportSnapshot.publish (snapshot);
    }

    // Runs the timer callback the given number of times and returns all the areas asked for in
    // that span together, so an empty result means that not one of the ticks repainted.
    juce::RectangleList<int> ticks (int count)
    {
        return repaintsDuring (grid, [&]
                               {
                                   for (int i = 0; i < count; ++i)
                                       grid.timerCallback(); });
    }

    juce::Rectangle<int> cell (int row, int step, int columns = 16) const
    {
        // Uses the grid's current size, so a cell is worked out for the bounds the grid has at the
        // time of the call.
        return GridGeometry::cellRepaintArea (row, step, columns, grid.getWidth(), grid.getHeight());
    }
};

/** Fails unless the asked areas cover exactly the expected ones. */
::testing::AssertionResult coversExactly (const juce::RectangleList<int>& asked, const juce::RectangleList<int>& expected)
{
    // Subtracting each list from a copy of the other compares the areas covered, not the
    // rectangles, so it does not matter how the grid splits or merges them. Missing area would
    // leave old pixels on screen; extra area is wasted painting.
    auto missing = expected;
    missing.subtract (asked);
    auto extra = asked;
    extra.subtract (expected);
    if (missing.isEmpty() && extra.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing " << coveredArea (missing) << " px (" << missing.getBounds().toString()
                                         << "), extra " << coveredArea (extra) << " px (" << extra.getBounds().toString() << ")";
}

TEST (DrumGridRepaint, AStoppedUnchangedGridAsksForNoRepaint)
{
    RepaintFixture f;
    const auto asked = f.ticks (30);
    EXPECT_TRUE (asked.isEmpty()) << coveredArea (asked) << " px asked over 30 ticks";
}

TEST (DrumGridRepaint, AMovingPlayheadRepaintsItsPreviousAndNewCellsOnly)
{
    RepaintFixture f;
    // 0.6 beats is 2.4 steps. The added 0.1 keeps the position inside the step, away from its
    // edge.
    f.playAt (2.0 * 0.25 + 0.1); // step 2
    // Uses up the repaint for the playhead appearing, so the checks below see movement only.
    f.ticks (1);
    ASSERT_EQ (f.grid.getPlayheadSteps()[0], 2);

    EXPECT_TRUE (f.ticks (5).isEmpty()) << "a playhead that stays in its cell repaints nothing";

    f.playAt (3.0 * 0.25 + 0.1);
    juce::RectangleList<int> expected;
    // All six rows have 16 steps, so the playhead is in the same column everywhere and leaves step
    // 2 for step 3 in every row.
    for (int row = 0; row < 6; ++row)
    {
        expected.add (f.cell (row, 2));
        expected.add (f.cell (row, 3));
    }
    EXPECT_TRUE (coversExactly (f.ticks (1), expected));

    // No new cell is entered when the host stops, so the cells at step 3 are the whole expected
    // area.
    f.processor->hostPlaying = false;
    expected.clear();
    for (int row = 0; row < 6; ++row)
        expected.add (f.cell (row, 3));
    EXPECT_TRUE (coversExactly (f.ticks (1), expected)) << "stopping takes the playhead off its cells";
}

TEST (DrumGridRepaint, AChangeRepaintsWhatItChanges)
{
    const struct
    {
        const char* why;
        std::function<void (RepaintFixture&)> change;
        // A function rather than a fixed list, because it is called after the change: the resize
        // case must be measured against the new bounds.
        std::function<juce::RectangleList<int> (RepaintFixture&)> expected;
    } cases[] = {
        {"a step set from outside the grid repaints its cell", [] (RepaintFixture& f)
         { f.engine().setStepVelocity (2, 5, 127); },
         [] (RepaintFixture& f)
         { return juce::RectangleList<int> (f.cell (2, 5)); }},
        {"a chance set from outside the grid repaints its cell", [] (RepaintFixture& f)
         { setLiveChance (f.engine(), 4, 8, 40); },
         [] (RepaintFixture& f)
         { return juce::RectangleList<int> (f.cell (4, 8)); }},
        {"the hover moving on repaints the cell it leaves and the one it enters", [] (RepaintFixture& f)
         { f.grid.mouseMove (f.event (f.cellCentre (1, 7), {})); },
         [] (RepaintFixture& f)
         {
             juce::RectangleList<int> areas (f.cell (1, 6));
             areas.add (f.cell (1, 7));
             return areas;
         }},
        {"a theme change repaints the whole grid", [] (RepaintFixture&)
         { trovik::theme::applySelection ({0, 1}, true); },
         [] (RepaintFixture& f)
         { return juce::RectangleList<int> (f.grid.getLocalBounds()); }},
        {"a resize repaints the whole grid", [] (RepaintFixture& f)
         { f.grid.setSize (600, 200); },
         [] (RepaintFixture& f)
         { return juce::RectangleList<int> (f.grid.getLocalBounds()); }},
        {"a row growing past 16 steps changes every column", [] (RepaintFixture& f)
         { setRow (f.engine(), 3, "x...x...x...x...x..."); },
         [] (RepaintFixture& f)
         { return juce::RectangleList<int> (f.grid.getLocalBounds()); }},
    };

    for (const auto& c : cases)
    {
        RepaintFixture f;
        // Puts the hover on step 6 and ticks once, so that the hover case has a cell to leave and
        // the other cases do not pick up this move.
        f.grid.mouseMove (f.event (f.cellCentre (1, 6), {}));
        f.ticks (1);

        const auto asked = repaintsDuring (f.grid, [&]
                                           {
                                               c.change (f);
                                               // The tick belongs inside the recording, since
                                               // changes made directly in the engine are noticed by
                                               // the timer callback.
                                               f.grid.timerCallback(); });
        EXPECT_TRUE (coversExactly (asked, c.expected (f))) << c.why;
        // The grid must remember what it has just drawn; otherwise the same difference would be
        // found again on each tick.
        EXPECT_TRUE (f.ticks (3).isEmpty()) << c.why << ": repainted once";
    }
    // The theme is global and outlasts the fixture, so it is put back for the tests that follow.
    trovik::theme::applySelection ({0, 0}, true);
}

/** Paints only the asked areas over an earlier render, as a window does. */
void paintAreas (juce::Component& component, juce::Image& onto, const juce::RectangleList<int>& areas)
{
    juce::Graphics g (onto);
    // The clip keeps whatever the component draws outside the asked areas from reaching the image,
    // so old pixels stay there.
    g.reduceClipRegion (areas);
    component.paintEntireComponent (g, true);
}

::testing::AssertionResult samePixels (const juce::Image& a, const juce::Image& b)
{
    // Sizes are compared first because the loops run over the first image's bounds alone. The
    // comparison is exact and stops at the first pixel that differs, which the message names.
    if (a.getBounds() != b.getBounds())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << a.getPixelAt (x, y).toDisplayString (true)
                                                     << ", a whole paint gives " << b.getPixelAt (x, y).toDisplayString (true);
    return ::testing::AssertionSuccess();
}

TEST (DrumGridRepaint, RepaintingOnlyTheAskedAreasGivesTheSamePixelsAsAWholePaint)
{
    for (const auto mode : {0, 1})
    {
        GridFixture f;
        trovik::theme::applySelection ({0, mode}, true);
        loadBusyPattern (f);
        f.grid.mouseMove (f.event (f.cellCentre (5, 2, 20), {}));
        // Settles the loaded pattern and the hover, so the image taken next matches what the grid
        // believes it has drawn.
        f.grid.timerCallback();
        auto shown = f.snapshot();

        const auto asked = repaintsDuring (f.grid, [&]
                                           {
                                               auto& engine = f.engine();
                                               // Several kinds of change fall into one tick: an
                                               // accent, more sub-hits, a revert, a chance, a hover
                                               // move and a new transport position. This also tests
                                               // that their areas are collected together.
                                               engine.setStepVelocity (2, 4, 127);
                                               engine.adjustSubHits (3, 3, 2);
                                               engine.revertStep (0, 8);
                                               setLiveChance (engine, 5, 10, 30);
                                               f.grid.mouseMove (f.event (f.cellCentre (1, 12, 20), {}));
                                               TransportSnapshot snapshot;
                                               snapshot.playing = true;
                                               // 3.1 beats is 12.4 steps, so step 12.
                                               snapshot.scaledPpq = 3.1;
                                               snapshot.hostTimeMs = juce::Time::getMillisecondCounterHiRes();
                                               f.processor->transportSnapshot.publish (snapshot);
                                               f.grid.timerCallback(); });
        ASSERT_FALSE (asked.isEmpty());
        // Without this limit a grid that repainted everything would pass the pixel comparison
        // below. A quarter of 733 x 241 is about 44,000 px.
        EXPECT_LT (coveredArea (asked), 0.25 * gridWidth * gridHeight) << "only the changed cells";

        paintAreas (f.grid, shown, asked);
        const auto whole = f.snapshot();
        saveRender (shown, mode == 0 ? "grid-repainted-dark" : "grid-repainted-light");
        // A cell that draws beyond its asked area, or a change that was not asked for, leaves old
        // pixels behind and shows up here as a difference.
        EXPECT_TRUE (samePixels (shown, whole)) << (mode == 0 ? "dark" : "light");
    }
    trovik::theme::applySelection ({0, 0}, true);
}
} // namespace
