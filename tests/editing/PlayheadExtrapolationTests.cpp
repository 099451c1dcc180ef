/*
 * Checks how a playhead position in beats is carried forward from a transport snapshot to the
 * current time. A table covers the arithmetic and its limits, including inputs that must add
 * nothing. A second test checks that the grid uses the extrapolated position only when its flag is
 * set and the snapshot is playing, and a stored position otherwise.
 */
#include "editing/PlayheadExtrapolation.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST (PlayheadExtrapolation, MovesOnByTheElapsedTimeUpToTwoBlocksAnd50Ms)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        // The elapsed time, nowMs - snapshotMs, is limited to 2 x blockSeconds + 50 ms. With
        // blockSeconds at -1 the limit is 50 ms, so 1000 ms adds 2 x 0.05 = 0.1 beats.
        double beats, beatsPerSecond, blockSeconds, snapshotMs, nowMs, expected;
        const char* why;
    } cases[] = {
        {4.0, 2.0, 0.01, 1000.0, 1030.0, 4.06, "30 ms at 2 beats per second"},
        {4.0, 2.0, 0.01, 1000.0, 1070.0, 4.14, "capped at 2 x 10 ms + 50 ms"},
        {4.0, 2.0, 0.5, 1000.0, 1500.0, 5.0, "long blocks allow more"},
        {4.0, 2.0, -1.0, 1000.0, 2000.0, 4.1, "a negative block counts as 0"},
        {4.0, 2.0, 0.01, 1000.0, 990.0, 4.0, "a snapshot from the future adds nothing"},
        {4.0, -2.0, 0.01, 1000.0, 1030.0, 4.0, "a negative tempo adds nothing"},
        {4.0, nan, 0.01, 1000.0, 1030.0, 4.0, "nor does one that is not a number"},
        {4.0, 2.0, 0.01, nan, 1030.0, 4.0, "no snapshot time: unchanged"},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (PlayheadExtrapolation::extrapolatedBeats (c.beats, c.beatsPerSecond, c.blockSeconds, c.snapshotMs, c.nowMs), c.expected, 1.0e-9) << c.why;
}

TEST (PlayheadExtrapolation, GridFallsBackToTheLastPositionUnextrapolated)
{
    TransportSnapshot playing;
    playing.playing = true;
    playing.scaledPpq = 4.0;
    playing.beatsPerSecond = 2.0;
    playing.blockSeconds = 0.01;
    playing.hostTimeMs = 1000.0;

    EXPECT_NEAR (PlayheadExtrapolation::gridPosition (true, playing, 9.0, 1030.0), 4.06, 1.0e-9);
    EXPECT_EQ (PlayheadExtrapolation::gridPosition (false, playing, 9.0, 1030.0), 9.0);

    auto stopped = playing;
    stopped.playing = false;
    EXPECT_EQ (PlayheadExtrapolation::gridPosition (true, stopped, 9.0, 1030.0), 9.0);
}
} // namespace
