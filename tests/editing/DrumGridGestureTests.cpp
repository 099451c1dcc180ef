/*
 * Drives the drum grid with synthetic mouse and wheel events and checks three results: what the
 * engine's row now stores, how many edits were reported, and what hover text or chance bubble is
 * shown. A test loads a row from text, sends press, drag and release (or click, wheel and move) at
 * cell centres, then reads the row back from the engine. The fixture's edit counter runs on
 * through a test, so it is set back to zero wherever the next count must stand alone. A drag
 * counts as one edit at most, while wheel events count one by one.
 */
#include "editing/GridHintText.h"
#include "editing/GridTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace vexla::test;
using Mods = juce::ModifierKeys;

constexpr int left = Mods::leftButtonModifier;
constexpr int right = Mods::rightButtonModifier;

int velocityAt (GridFixture& f, int row, int step) { return f.engine().getRow (row).velocity[(size_t)step]; }
int chanceAt (GridFixture& f, int row, int step) { return f.engine().getRow (row).chance[(size_t)step]; }
// The tests expect 0 sub-hits both for an empty step and for a plain single hit, so the count goes
// from 0 straight to 2; velocityAt tells those two cases apart.
size_t hitsAt (GridFixture& f, int row, int step) { return f.engine().getRow (row).subHits[(size_t)step].size(); }

TEST (DrumGridGestures, ClicksSetTheirVelocityAndReportOnlyChanges)
{
    GridFixture f;
    setRow (f.engine(), 0, "x...g...a.......");

    // The cases run in order on one fixture, so later rows build on earlier ones: step 8 goes from
    // accent to 110, then to 127 twice, and step 12 is set to 70 before the right-click removes
    // it. Reordering them changes the expected values.
    const struct
    {
        int step;
        int mods;
        int velocity;
        int edits;
        const char* why;
    } cases[] = {
        {0, left, 110, 0, "a plain click on a normal step changes nothing"},
        {4, left, 110, 1, "a calm step becomes normal"},
        {8, left, 110, 1, "an accent becomes normal"},
        {8, left | Mods::shiftModifier, 127, 1, "shift writes even when the step is already an accent"},
        {8, left | Mods::shiftModifier, 127, 1, "and again"},
        {12, left | Mods::ctrlModifier, 70, 1, "ctrl sets a calm step"},
        {13, right, 0, 1, "a right-click on an empty step still reports"},
        {12, right, 0, 1, "a right-click removes"},
    };
    for (const auto& c : cases)
    {
        f.edits = 0;
        f.click (f.cellCentre (0, c.step), Mods (c.mods));
        EXPECT_EQ (velocityAt (f, 0, c.step), c.velocity) << c.why;
        EXPECT_EQ (f.edits, c.edits) << c.why;
    }
}

TEST (DrumGridGestures, ControlRightClickRevertsAndTheDragRevertsFurtherSteps)
{
    GridFixture f;
    setRow (f.engine(), 1, "x.x.x.x.........");
    // Three kinds of difference from the base: a removed hit at 2, an accent at 4 and an added hit
    // at 9. They go straight to the engine, and since the counter is not reset before the check
    // below, its value of 1 leaves room for the gesture's report alone.
    f.engine().setStepVelocity (1, 2, 0);
    f.engine().setStepVelocity (1, 4, 127);
    f.engine().setStepVelocity (1, 9, 110);

    // Step 0 equals its base: nothing to revert, nothing reported, but the drag reverts on.
    f.press (f.cellCentre (1, 0), Mods (right | Mods::ctrlModifier));
    for (int step = 1; step <= 10; ++step)
        f.dragTo (f.cellCentre (1, step));
    f.release (f.cellCentre (1, 10));

    // Three steps were reverted in one drag, yet they make one report.
    EXPECT_EQ (f.edits, 1);
    // Both sides pass through formatRow, so the comparison is between texts of the same form.
    EXPECT_EQ (formatRow (f.engine().getRow (1)), formatRow (Vexla::parseRow ("x.x.x.x.........")));
    EXPECT_FALSE (isEdited (f.engine(), 1, 9));

    f.edits = 0;
    f.click (f.cellCentre (1, 0), Mods (right | Mods::ctrlModifier));
    EXPECT_EQ (f.edits, 0);
}

TEST (DrumGridGestures, APaintedLineStaysInItsRowAndWritesEachStepOnce)
{
    GridFixture f;
    setRow (f.engine(), 2, "................");

    // The press writes 110 to the empty step 1, and the drag then carries that same velocity along
    // the row.
    f.press (f.cellCentre (2, 1));
    f.dragTo (f.cellCentre (2, 2));
    f.dragTo (f.cellCentre (3, 3)); // another row: nothing
    f.dragTo (f.cellCentre (2, 3));
    // Step 2 passed again, after a different velocity was written behind the grid's back:
    // a step already painted is not written a second time.
    f.engine().setStepVelocity (2, 2, 70);
    f.dragTo (f.cellCentre (2, 2));
    f.dragTo (f.cellCentre (2, 4));
    f.release (f.cellCentre (2, 4));

    const auto row = f.engine().getRow (2);
    EXPECT_EQ (row.velocity[1], 110);
    EXPECT_EQ (row.velocity[2], 70);
    EXPECT_EQ (row.velocity[3], 110);
    EXPECT_EQ (row.velocity[4], 110);
    // The detour through row 3 must leave that row alone and must not end the stroke in row 2.
    EXPECT_EQ (velocityAt (f, 3, 3), 0);
    EXPECT_EQ (f.edits, 1);
}

TEST (DrumGridGestures, AVerticalDragInTheStartColumnChangesTheRatchet)
{
    GridFixture f;
    setRow (f.engine(), 0, "x...............");
    const auto start = f.cellCentre (0, 0);
    // Component y grows downwards, so moving up means a negative offset.
    const auto up = [&] (float pixels)
    { return start.translated (0.0f, -pixels); };

    f.press (start); // already normal: no write yet
    // One ratchet step takes 15 px: 14 px is still nothing, 15 px gives 2 hits and 30 px gives 3.
    f.dragTo (up (14.0f));
    EXPECT_EQ (hitsAt (f, 0, 0), 0u);
    f.dragTo (up (15.0f));
    EXPECT_EQ (hitsAt (f, 0, 0), 2u);
    f.dragTo (up (30.0f));
    EXPECT_EQ (hitsAt (f, 0, 0), 3u);
    // The count follows the distance from the press point instead of adding up moves, so returning
    // to the start restores the single hit. The gesture is still reported once, although the step
    // ends as it began.
    f.dragTo (start);
    EXPECT_EQ (hitsAt (f, 0, 0), 0u);
    EXPECT_EQ (velocityAt (f, 0, 0), 110);
    f.release (start);
    EXPECT_EQ (f.edits, 1);

    // At most 9 sub-hits; pulling below the single hit removes it.
    f.press (start);
    // 200 px would be 13 whole steps of 15 px, well past the limit of 9.
    f.dragTo (up (200.0f));
    EXPECT_EQ (hitsAt (f, 0, 0), 9u);
    f.dragTo (start.translated (0.0f, 15.0f));
    EXPECT_EQ (velocityAt (f, 0, 0), 0);
    f.release (start);
}

TEST (DrumGridGestures, RightClickEraseThen15PixelsUpSetsTheStepAgain)
{
    GridFixture f;
    setRow (f.engine(), 4, "a...............");
    const auto start = f.cellCentre (4, 0);

    f.press (start, Mods (right));
    EXPECT_EQ (velocityAt (f, 4, 0), 0);
    // The right-button press has already erased the step, so the drag starts from nothing and its
    // first 15 px bring back a single hit. That hit has the normal velocity of 110, not the accent
    // the row was loaded with.
    f.dragTo (start.translated (0.0f, -15.0f));
    EXPECT_EQ (velocityAt (f, 4, 0), 110);
    f.release (start);
    EXPECT_EQ (f.edits, 1);
}

TEST (DrumGridGestures, AltDragChangesTheChanceWithoutAnEditMark)
{
    GridFixture f;
    setRow (f.engine(), 5, "x...............");
    const auto start = f.cellCentre (5, 0);
    const Mods alt (left | Mods::altModifier);

    f.press (start, alt);
    EXPECT_TRUE (f.grid.getChanceBubble().isVisible());
    EXPECT_EQ (f.grid.getChanceBubble().getText(), "100%");
    // Each 5 px moves the chance by 5%, so 12 px is two whole steps and the remaining 2 px do
    // nothing: 100 becomes 90.
    f.dragTo (start.translated (0.0f, 12.0f)); // down 12 px: two steps
    EXPECT_EQ (chanceAt (f, 5, 0), 90);
    EXPECT_EQ (f.grid.getChanceBubble().getText(), "90%");
    EXPECT_EQ (f.hoverText, GridHintText::chanceHover (90));
    EXPECT_EQ (f.hoverText, "Chance: 90% | Alt-drag: chance (5% steps)");
    f.dragTo (start.translated (0.0f, 2000.0f));
    EXPECT_EQ (chanceAt (f, 5, 0), 0);
    f.release (start);

    EXPECT_FALSE (f.grid.getChanceBubble().isVisible());
    // A chance change is reported as an edit, but isEdited does not count it as a change to the
    // step.
    EXPECT_EQ (f.edits, 1);
    EXPECT_FALSE (isEdited (f.engine(), 5, 0));

    // Back where it started: no edit reported.
    f.edits = 0;
    f.press (start, alt);
    // The chance is 0 after the drag above, so 50 px up is ten steps of 5%, giving 50.
    f.dragTo (start.translated (0.0f, -50.0f));
    EXPECT_EQ (chanceAt (f, 5, 0), 50);
    f.dragTo (start);
    f.release (start);
    EXPECT_EQ (chanceAt (f, 5, 0), 0);
    EXPECT_EQ (f.edits, 0);

    // A stored chance off the 5 grid changes only at 0 or 100.
    setLiveChance (f.engine(), 5, 0, 37);
    f.press (start, alt);
    f.dragTo (start.translated (0.0f, -10.0f));
    EXPECT_EQ (chanceAt (f, 5, 0), 37);
    f.dragTo (start.translated (0.0f, -400.0f));
    EXPECT_EQ (chanceAt (f, 5, 0), 100);
    f.release (start);
    EXPECT_EQ (f.edits, 1);

    // On a step that is off, Alt-click starts nothing: drags change nothing, nothing reported.
    f.edits = 0;
    f.press (f.cellCentre (5, 1), alt);
    f.dragTo (f.cellCentre (5, 2));
    f.release (f.cellCentre (5, 2));
    EXPECT_EQ (velocityAt (f, 5, 2), 0);
    EXPECT_EQ (f.edits, 0);
    EXPECT_FALSE (f.grid.getChanceBubble().isVisible());
}

TEST (DrumGridGestures, APressOffTheCellsStartsNoGesture)
{
    GridFixture f;
    setRow (f.engine(), 0, "................");
    // The point lies 3 px right of the last column. A gesture has to begin on a cell, so dragging
    // into the grid afterwards paints nothing.
    f.press ({(float)gridWidth + 3.0f, 10.0f});
    f.dragTo (f.cellCentre (0, 3));
    f.release (f.cellCentre (0, 3));
    EXPECT_EQ (velocityAt (f, 0, 3), 0);
    EXPECT_EQ (f.edits, 0);
}

// Value-initialising the struct leaves the fields not set here at zero or false.
juce::MouseWheelDetails wheelOf (float deltaY, bool smooth, bool inertial = false)
{
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = deltaY;
    wheel.isSmooth = smooth;
    wheel.isInertial = inertial;
    return wheel;
}

// Stands in for a parent component and records the wheel events passed up to it, with the position
// in its own coordinates.
struct WheelCatcher : juce::Component
{
    int wheels = 0;
    juce::Point<float> lastPosition;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
    {
        ++wheels;
        lastPosition = e.position;
    }
};

TEST (DrumGridGestures, TheWheelChangesTheRatchetAndReportsEveryStep)
{
    GridFixture f;
    setRow (f.engine(), 3, "................");
    const auto cell = f.cellCentre (3, 5);

    // The first notch turns the empty step into a single 110 hit and the second makes it 2
    // sub-hits, each with its own report.
    f.grid.mouseWheelMove (f.event (cell, {}), wheelOf (0.1f, false));
    EXPECT_EQ (velocityAt (f, 3, 5), 110);
    f.grid.mouseWheelMove (f.event (cell, {}), wheelOf (0.1f, false));
    EXPECT_EQ (hitsAt (f, 3, 5), 2u);
    EXPECT_EQ (f.edits, 2);

    // Smooth travel: 0.08 per hit; momentum adds nothing.
    f.grid.mouseWheelMove (f.event (cell, {}), wheelOf (0.05f, true));
    EXPECT_EQ (f.edits, 2);
    f.grid.mouseWheelMove (f.event (cell, {}), wheelOf (0.9f, true, true));
    EXPECT_EQ (f.edits, 2);
    f.grid.mouseWheelMove (f.event (cell, {}), wheelOf (0.05f, true));
    EXPECT_EQ (hitsAt (f, 3, 5), 3u);
    EXPECT_EQ (f.edits, 3);

    // A wheel that is not smooth moves one hit per event whatever its delta, so -0.5 takes off
    // one, as 0.1 added one.
    f.grid.mouseWheelMove (f.event (cell, {}), wheelOf (-0.5f, false));
    EXPECT_EQ (hitsAt (f, 3, 5), 2u);
    EXPECT_EQ (f.edits, 4);
}

TEST (DrumGridGestures, AWheelEventOffTheCellsReachesTheParent)
{
    GridFixture f;
    WheelCatcher parent;
    parent.setSize (960, 518);
    // Adding the grid here takes it out of its earlier parent. The catcher is declared after the
    // fixture, so it is destroyed first, while the grid still exists.
    parent.addAndMakeVisible (f.grid);

    f.grid.mouseWheelMove (f.event ({(float)gridWidth + 1.0f, 10.0f}, {}), wheelOf (0.1f, false));
    EXPECT_EQ (parent.wheels, 1);
    // The expected point is the grid's position plus its offset of 20 px each way inside the
    // parent, so 10 becomes 30 in y.
    EXPECT_EQ (parent.lastPosition, juce::Point<float> (20.0f + (float)gridWidth + 1.0f, 30.0f));
    EXPECT_EQ (f.edits, 0);

    f.grid.mouseWheelMove (f.event (f.cellCentre (0, 0), {}), wheelOf (0.1f, false));
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_EQ (f.edits, 1);
}

TEST (DrumGridGestures, HoverFollowsTheStepUnderThePointer)
{
    GridFixture f;
    setRow (f.engine(), 0, "x...............");
    setLiveChance (f.engine(), 0, 0, 50);

    f.grid.mouseMove (f.event (f.cellCentre (0, 0), {}));
    EXPECT_EQ (f.hoverText, "Chance: 50% | Alt-drag: chance (5% steps)");
    EXPECT_EQ (f.grid.getTooltip(), f.hoverText);

    f.grid.mouseMove (f.event (f.cellCentre (0, 1), {}));
    EXPECT_TRUE (f.hoverText.isEmpty());
    EXPECT_TRUE (f.grid.getTooltip().isEmpty());

    f.grid.mouseMove (f.event (f.cellCentre (0, 0), {}));
    // The count is taken relative to this point, because the number of calls made by the earlier
    // moves does not matter.
    const auto calls = f.hoverCalls;
    f.grid.mouseExit (f.event ({-5.0f, -5.0f}, {}));
    EXPECT_EQ (f.hoverCalls, calls + 1);
    EXPECT_TRUE (f.hoverText.isEmpty());
    EXPECT_TRUE (f.grid.getTooltip().isEmpty());
}

TEST (DrumGridGestures, GestureSummaryNamesAltForOption)
{
    // The bytes c2 b7 are the UTF-8 form of the middle dot, so the literal is wrapped in
    // CharPointer_UTF8; a plain char pointer is meant for ASCII text.
    EXPECT_EQ (GridHintText::gestureSummary(),
               juce::String (juce::CharPointer_UTF8 ("Alt-drag Chance (5%) | Click Normal \xc2\xb7 Ctrl Calm \xc2\xb7 Shift Accent \xc2\xb7 Right-click Remove \xc2\xb7 Ctrl Right-click Revert \xc2\xb7 Scroll Ratchet")));
}
} // namespace
