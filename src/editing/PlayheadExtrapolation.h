#pragma once

#include "processor/PlaybackSnapshots.h"

/** The snapshots are written once per block: between two of them a display moves the position
    on by the time that has passed, but never further than two blocks and 50 ms, so a host that
    stalls does not send the playhead running ahead. */
namespace PlayheadExtrapolation
{
/** Seconds the extrapolation may add beyond twice the block duration. */
inline constexpr double extraSeconds = 0.05;

/** beats moved on by beatsPerSecond times the time since the snapshot (nowMs - snapshotMs), the
    elapsed time taken as 0 when negative and capped at max(block, 0) * 2 + 0.05 s; beats unchanged
    when it or the snapshot time is not finite. Negative or non-finite tempos add nothing. */
double extrapolatedBeats (double beats, double beatsPerSecond, double blockSeconds, double snapshotMs, double nowMs);

/** The grid's playhead position in scaled beats: the snapshot's position extrapolated to nowMs
    when a consistent snapshot says the transport plays; otherwise (no consistent copy, or not
    playing) the fallback, unextrapolated. */
double gridPosition (bool snapshotRead, const TransportSnapshot& snapshot, double fallbackBeats, double nowMs);
} // namespace PlayheadExtrapolation
