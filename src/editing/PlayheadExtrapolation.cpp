/*
 * Moves a playhead position forward from the last transport snapshot to the present, replacing
 * unusable inputs with values that add no movement.
 */
#include "editing/PlayheadExtrapolation.h"

#include <algorithm>
#include <cmath>

namespace PlayheadExtrapolation
{
double extrapolatedBeats (double beats, double beatsPerSecond, double blockSeconds, double snapshotMs, double nowMs)
{
    if (!std::isfinite (beats) || !std::isfinite (snapshotMs))
        return beats;

    const auto elapsed = (nowMs - snapshotMs) / 1000.0;
    // With a 10 ms block the cap is 0.07 s. At 2 beats per second, 20 ms of elapsed time adds 0.04
    // beats, while 500 ms adds only 0.14.
    const auto cap = (std::isfinite (blockSeconds) ? std::max (blockSeconds, 0.0) : 0.0) * 2.0 + extraSeconds;
    const auto seconds = elapsed < 0.0 || !std::isfinite (elapsed) ? 0.0 : std::min (elapsed, cap);
    const auto tempo = std::isfinite (beatsPerSecond) ? std::max (beatsPerSecond, 0.0) : 0.0;
    return beats + tempo * seconds;
}

double gridPosition (bool snapshotRead, const TransportSnapshot& snapshot, double fallbackBeats, double nowMs)
{
    if (!snapshotRead || !snapshot.playing)
        return fallbackBeats;
    return extrapolatedBeats (snapshot.scaledPpq, snapshot.beatsPerSecond, snapshot.blockSeconds, snapshot.hostTimeMs, nowMs);
}
} // namespace PlayheadExtrapolation
