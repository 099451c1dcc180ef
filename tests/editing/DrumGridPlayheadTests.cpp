/*
 * Checks which step each row marks as playing, and where that mark is painted. A test publishes a
 * transport snapshot with a chosen position, tempo and age, refreshes the grid and compares one
 * step index per row, a step being a quarter of a beat. The processor's playing flag and its
 * loaded section and pattern decide whether there is a playhead at all, so the fixture sets them
 * to match the edited chip first. The bubble tests at the end check where the chance bubble is
 * placed and which component owns it.
 */
#include "editing/GridTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace vexla::test;
using Steps = std::array<int, 6>;

// A row without a playhead reports -1, so this is the result when nothing is shown.
constexpr Steps none{-1, -1, -1, -1, -1, -1};

/** A fixture whose rows 0 and 1 have 16 and 20 steps, the host playing the edited chip of the
    loaded section. */
struct PlayheadFixture : GridFixture
{
    PlayheadFixture()
    {
        setRow (engine(), 0, "x...............");
        setRow (engine(), 1, "x...................");
        processor->loadedSectionIndex = 0;
        processor->loadedPatternIndex = 0;
        processor->hostPlaying = true;
    }

    // The age is subtracted from the current time, which makes the grid see a snapshot taken that
    // long ago. With beatsPerSecond at 0 the position stays put however long the test takes.
    void publish (double beats, double beatsPerSecond, double blockSeconds, double ageMs)
    {
        TransportSnapshot snapshot;
        snapshot.playing = true;
        snapshot.scaledPpq = beats;
        snapshot.beatsPerSecond = beatsPerSecond;
        snapshot.blockSeconds = blockSeconds;
        snapshot.hostTimeMs = juce::Time::getMillisecondCounterHiRes() - ageMs;
        processor->transportSnapshot.publish (snapshot);
    }

    Steps refreshed()
    {
        grid.refreshPlayhead();
        return grid.getPlayheadSteps();
    }
};

TEST (DrumGridPlayhead, EachRowWrapsOnItsOwnLengthAtTheExtrapolatedPosition)
{
    const struct
    {
        double beats, beatsPerSecond, ageMs;
        Steps steps;
        const char* why;
    } cases[] = {
        {4.6, 0.0, 0.0, {2, 18, 2, 2, 2, 2}, "rows of 16 and 20 steps at 4.6 beats"},
        {4.2, 10.0, 10000.0, {3, 19, 3, 3, 3, 3}, "ten seconds old at 10 beats per second: capped at 0.07 s, 0.7 beats on"},
    };
    for (const auto& c : cases)
    {
        PlayheadFixture f;
        f.publish (c.beats, c.beatsPerSecond, 0.01, c.ageMs);
        EXPECT_EQ (f.refreshed(), c.steps) << c.why;
    }
}

TEST (DrumGridPlayhead, AbsentWhileStoppedOrWhileAnotherSectionOrChipPlays)
{
    PlayheadFixture f;
    f.publish (4.6, 0.0, 0.01, 0.0);
    // Confirms that the playhead is showing to begin with, so each later absence is down to the
    // one condition changed before it. Every condition is put back before the next is tried.
    ASSERT_NE (f.refreshed(), none);

    f.processor->hostPlaying = false;
    EXPECT_EQ (f.refreshed(), none);
    f.processor->hostPlaying = true;

    f.processor->loadedSectionIndex = 1;
    EXPECT_EQ (f.refreshed(), none);
    f.processor->loadedSectionIndex = 0;

    f.processor->loadedPatternIndex = 1; // the edited chip is 0
    EXPECT_EQ (f.refreshed(), none);

    {
        // Selecting slot 1 makes the edited chip match the loaded pattern, so the playhead returns
        // at 18 - 16 = 2. The lock is released before the grid refreshes.
        const juce::ScopedLock hold (f.processor->selectionLock);
        f.processor->selectedSongSlotIndex = 1;
    }
    EXPECT_EQ (f.refreshed()[0], 2);

    f.processor->loadedPatternIndex = -1; // the section's pattern plays directly
    EXPECT_EQ (f.refreshed()[0], 2);
}

TEST (DrumGridPlayhead, ASnapshotHeldMidWriteFallsBackToTheLastPositionUnextrapolated)
{
    PlayheadFixture f;
    f.publish (4.6, 10.0, 0.01, 1000.0);
    // This position differs from the snapshot's, so the result shows which was used: 6.3 beats is
    // step 25, giving 9 and 5. Adding the 0.7 beats of extrapolation would give step 28, so 12 and
    // 8.
    f.processor->scaledPpq = 6.3;

    // Leaves the counter as it stands during a write. Nothing will finish that write, so the
    // refresh has to give up on the snapshot instead of waiting for it.
    f.processor->transportSnapshot.sequenceCounter.fetch_add (1); // a write that never ends
    EXPECT_EQ (f.refreshed(), (Steps{9, 5, 9, 9, 9, 9}));

    // A snapshot that says the transport stopped falls back the same way.
    f.processor->transportSnapshot.sequenceCounter.fetch_add (1);
    f.processor->transportSnapshot.publishReset();
    f.processor->scaledPpq = 0.3;
    // 0.3 beats is step 1, the same in every row because no row has wrapped yet.
    EXPECT_EQ (f.refreshed(), (Steps{1, 1, 1, 1, 1, 1}));
}

TEST (DrumGridPlayhead, ThePlayheadIsPaintedOnlyInsideTheRow)
{
    PlayheadFixture f;
    // The middle of step 16, at 4.125 beats, keeps the position well away from a step boundary.
    f.publish (16.5 * 0.25, 0.0, 0.01, 0.0); // 20-row step 16; 16-row step 0
    EXPECT_EQ (f.refreshed()[1], 16);
    EXPECT_EQ (f.refreshed()[0], 0);

    const auto image = f.snapshot();
    saveRender (image, "grid-playhead");

    using namespace trovik::theme;
    const auto xs = GridGeometry::cellEdges (20, (float)gridWidth);
    const auto ys = GridGeometry::cellEdges (6, (float)gridHeight);

    // Row 1, step 16: the accent outline 1 px inside the cell (left edge, mid height).
    const auto outline = image.getPixelAt ((int)xs[16] + 1, (int)((ys[1] + ys[2]) / 2.0f));
    // Step 16 of row 1 holds no hit, so without a playhead this pixel would be plain cell
    // background.
    const auto under = roleColour (role::mantle).overlaidWith (roleColour (role::mantle).withAlpha ((juce::uint8)0xd6));
    EXPECT_FALSE (coloursNear (outline, under, 10));
    EXPECT_GT (outline.getPerceivedBrightness(), under.getPerceivedBrightness());

    // Row 0 is 16 steps long: columns 16..19 show no playhead even though step 0 plays.
    for (int step = 16; step < 20; ++step)
    {
        const auto shaded = roleColour (role::mantle).overlaidWith (roleColour (role::crust).withAlpha ((juce::uint8)0xd6));
        EXPECT_TRUE (coloursNear (image.getPixelAt ((int)xs[(size_t)step] + 2, (int)((ys[0] + ys[1]) / 2.0f)), shaded)) << step;
    }
}

// A bare plugin editor that gives the bubble a plugin window to be placed in.
struct TestEditor : juce::AudioProcessorEditor
{
    explicit TestEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (960, 518); }
};

TEST (GateChanceBubble, ShowsTheChanceBelowCellsNearTheTopElseAbove)
{
    GridFixture f;
    setRow (f.engine(), 0, "x...............");
    setRow (f.engine(), 2, "x...............");
    setLiveChance (f.engine(), 0, 0, 50);
    const juce::ModifierKeys alt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    auto& bubble = f.grid.getChanceBubble();

    // Row 0 at the grid's top, 22 px below the window's top: the bubble hangs below the cell.
    f.press (f.cellCentre (0, 0), alt);
    ASSERT_EQ (bubble.getParentComponent(), &f.window);
    EXPECT_EQ (bubble.getText(), "50%");
    EXPECT_EQ (bubble.getTitle(), "Chance: 50%");
    // The target is in the grid's coordinates and the bubble's bounds are in the window's, so it
    // is converted before they are compared.
    const auto nearTop = f.window.getLocalArea (&f.grid, GridGeometry::chanceBubbleTarget (0, 0, 16, gridWidth, gridHeight));
    // The bubble's bounds hold its 8 px margin: its middle shows where the body sits.
    EXPECT_GT (bubble.getBounds().getCentreY(), nearTop.getBottom());
    f.release (f.cellCentre (0, 0));

    // Row 2 starts 102 px down: above the cell.
    f.press (f.cellCentre (2, 0), alt);
    const auto lower = f.window.getLocalArea (&f.grid, GridGeometry::chanceBubbleTarget (2, 0, 16, gridWidth, gridHeight));
    EXPECT_LT (bubble.getBounds().getCentreY(), lower.getY());
    // The margin may reach up to 8 px into the cell while the body stays above it.
    EXPECT_LE (bubble.getBottom(), lower.getY() + 8);
    EXPECT_EQ (bubble.getText(), "100%");
    f.release (f.cellCentre (2, 0));

    // Both start as true, so the false values below must have come from the bubble. Letting clicks
    // through keeps it from taking the mouse from the cells beneath it.
    bool clicks = true, childClicks = true;
    bubble.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_FALSE (bubble.getWantsKeyboardFocus());
    EXPECT_EQ (bubble.getName(), "Gate chance");

    int width = 0, height = 0;
    bubble.getContentSize (width, height);
    EXPECT_EQ (width, 48);
    EXPECT_EQ (height, 24);
}

TEST (GateChanceBubble, LivesInThePluginWindowWhenThereIsOne)
{
    GridFixture f;
    setRow (f.engine(), 1, "x...............");
    // Declared after the fixture, so the editor is destroyed before the processor it refers to.
    TestEditor editor (*f.processor);
    juce::Component panel;
    panel.setBounds (10, 30, 800, 400);
    editor.addAndMakeVisible (panel);
    panel.addAndMakeVisible (f.grid);

    f.press (f.cellCentre (1, 0), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    // The bubble belongs to the editor and not to the panel directly around the grid, so the
    // panel's bounds do not clip it.
    EXPECT_EQ (f.grid.getChanceBubble().getParentComponent(), &editor);
    EXPECT_TRUE (f.grid.getChanceBubble().isVisible());
    f.release (f.cellCentre (1, 0));
    // Detaches the grid while the panel still exists, since the fixture's grid outlives both the
    // panel and the editor.
    panel.removeChildComponent (&f.grid);
}
} // namespace
