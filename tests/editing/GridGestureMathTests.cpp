/*
 * Checks how mouse travel becomes edits: vertical drags into chances and ratchet units, and wheel
 * events into whole units. The drag functions depend on the start and current positions alone,
 * while WheelAccumulator carries a remainder from event to event. Wheel cases are therefore
 * sequences whose order and timestamps matter, each played into a fresh accumulator.
 */
#include "editing/GridGestureMath.h"

#include <gtest/gtest.h>

namespace
{
using GridGestureMath::WheelAccumulator;

// Upward travel raises the chance, because y grows downward. Dragging from 100 to 91 is 9 px, one
// whole step, so 50 becomes 55. The steps are added to the starting chance without snapping it to
// the grid of 5, so 37 becomes 42, and the limits 0 and 100 apply last.
TEST (GridGestureMath, ChanceMovesInStepsOf5PerWhole5Pixels)
{
    const struct
    {
        int start, startY, y, chance;
    } cases[] = {
        {50, 100, 100, 50},
        {50, 100, 96, 50}, // 4 px: not a whole step yet
        {50, 100, 95, 55},
        {50, 100, 91, 55},
        {50, 100, 105, 45},
        {50, 100, 109, 45}, // truncated toward zero downward too
        {50, 100, 0, 100},  // clamped
        {50, 100, 400, 0},
        {37, 100, 95, 42}, // off the 5 grid: not a chance the drag writes
        {37, 100, 0, 100},
        {37, 100, 300, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ (GridGestureMath::chanceForDrag (c.start, c.startY, c.y), c.chance) << c.start << " dragged from " << c.startY << " to " << c.y;

    EXPECT_TRUE (GridGestureMath::isWrittenChance (0));
    EXPECT_TRUE (GridGestureMath::isWrittenChance (55));
    EXPECT_TRUE (GridGestureMath::isWrittenChance (100));
    EXPECT_FALSE (GridGestureMath::isWrittenChance (42));
}

// Both directions truncate toward zero: 14 px either way is still 0, and 31 px down is -2.
TEST (GridGestureMath, RatchetUnitsAreWhole15PixelSteps)
{
    const struct
    {
        int startY, y, units;
    } cases[] = {
        {100, 100, 0},
        {100, 86, 0},
        {100, 85, 1},
        {100, 70, 2},
        {100, 114, 0},
        {100, 115, -1},
        {100, 131, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ (GridGestureMath::ratchetUnits (c.startY, c.y), c.units) << c.startY << " to " << c.y;
}

juce::MouseWheelDetails smooth (float deltaY, float deltaX = 0.0f)
{
    // The braces zero the remaining fields, so an event is neither reversed nor inertial unless a
    // test sets that.
    juce::MouseWheelDetails wheel{};
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isSmooth = true;
    return wheel;
}

juce::MouseWheelDetails stepped (float deltaY)
{
    auto wheel = smooth (deltaY);
    wheel.isSmooth = false;
    return wheel;
}

// A stepped event is worth one unit whatever its size, whereas smooth travel is summed. The smooth
// cases fit one unit per 0.08: 0.05 + 0.05 gives one and leaves 0.02, and 0.25 gives three. A
// pause over 400 ms, a new cell or a change of direction drops the remainder.
TEST (GridGestureMath, WheelGivesUnitsPerNotchAndPerTravel)
{
    struct Event
    {
        juce::MouseWheelDetails wheel;
        juce::uint32 ms;
        int row, step;
        int units;
        const char* why;
    };

    auto momentum = smooth (0.5f);
    momentum.isInertial = true;
    auto reversed = stepped (0.1f);
    reversed.isReversed = true;

    const std::vector<std::vector<Event>> sequences = {
        {{stepped (0.1f), 0, 1, 1, 1, "a notch up"}, {stepped (-0.3f), 5, 1, 1, -1, "a notch down"}, {reversed, 6, 1, 1, -1, "reversed direction"}},
        {{smooth (0.05f), 1000, 0, 0, 0, "not enough travel"}, {smooth (0.05f), 1100, 0, 0, 1, "0.1 in all"}, {smooth (0.07f), 1200, 0, 0, 1, "0.02 + 0.07 carried"}},
        {{smooth (0.05f), 1000, 0, 0, 0, "half"}, {smooth (0.05f), 1401, 0, 0, 0, "forgotten after 400 ms"}, {smooth (0.05f), 1801, 0, 0, 1, "exactly 400 ms keeps it"}},
        {{smooth (0.05f), 1000, 0, 0, 0, "up"}, {smooth (-0.05f), 1010, 0, 0, 0, "direction flips: starts again"}, {smooth (-0.05f), 1020, 0, 0, -1, "down"}},
        {{smooth (0.05f), 1000, 0, 0, 0, "cell A"}, {smooth (0.05f), 1010, 0, 1, 0, "cell B starts again"}},
        {{smooth (0.05f), 1000, 0, 0, 0, "half"}, {momentum, 1010, 0, 0, 0, "momentum ignored"}, {smooth (0.0f), 1020, 0, 0, 0, "zero ignored"}, {smooth (0.03f), 1030, 0, 0, 1, "kept across both"}},
        {{smooth (0.05f), 0xffffff00u, 0, 0, 0, "before the counter wraps"}, {smooth (0.05f), 0x00000010u, 0, 0, 1, "272 ms later, after it wraps"}},
        {{smooth (0.0f, -0.2f), 0, 0, 0, 2, "horizontal travel counts negated"}, {smooth (0.05f, 0.1f), 10, 0, 0, -1, "the larger axis decides"}},
        {{smooth (0.25f), 0, 0, 0, 3, "several units at once"}},
        {{smooth (0.05f), 0, 0, 0, 0, "smooth half"}, {stepped (0.1f), 10, 0, 0, 1, "a notch drops the remainder"}, {smooth (0.05f), 20, 0, 0, 0, "and starts again"}},
    };

    for (const auto& sequence : sequences)
    {
        // Declared inside the loop so that no remainder leaks from one sequence into the next.
        WheelAccumulator wheel;
        for (const auto& e : sequence)
            EXPECT_EQ (wheel.consume (e.row, e.step, e.wheel, e.ms), e.units) << e.why;
    }
}

// One accumulator takes all three events, so NaN and infinity must also leave no trace in its sum,
// or the last call could not give 1000, the cap on a single event.
TEST (GridGestureMath, WheelIgnoresTravelItCannotConvert)
{
    WheelAccumulator wheel;
    EXPECT_EQ (wheel.consume (0, 0, smooth (std::numeric_limits<float>::quiet_NaN()), 0), 0);
    EXPECT_EQ (wheel.consume (0, 0, smooth (std::numeric_limits<float>::infinity()), 1), 0);
    EXPECT_EQ (wheel.consume (0, 0, smooth (1.0e30f), 2), 1000);
}
} // namespace
