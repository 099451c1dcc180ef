/*
 * Turns a published playhead position into fractions for one chip and one section tab. compute
 * estimates the beats played since publication, and fraction adds them to each offset and divides
 * by the length. Bad input leaves the affected part at its default of -1 and 0.
 */
#include "editor/PlayheadProgress.h"

#include <algorithm>
#include <cmath>

namespace
{
/** position / length clamped to 0..1; none when the length is not positive or the result is NaN. */
std::optional<float> fraction (double extraBeats, double position, double length)
{
    // Written as a negation so that a NaN length is refused too.
    if (!std::isfinite (position) || !(length > 0.0))
        return std::nullopt;

    const auto value = (extraBeats + std::max (position, 0.0)) / length;
    if (std::isnan (value))
        return std::nullopt;
    return (float)std::clamp (value, 0.0, 1.0);
}
} // namespace

PlayheadProgress PlayheadProgress::compute (const std::optional<SectionPlayheadSnapshot>& snapshot, double nowMs,
                                            int currentSection, int stripSectionCount)
{
    PlayheadProgress result;
    if (!snapshot.has_value() || !std::isfinite (snapshot->hostTimeMs))
        return result;

    const auto& s = *snapshot;
    const auto blockSeconds = std::isfinite (s.blockSeconds) ? std::max (s.blockSeconds, 0.0) : 0.0;
    // Limits how far the playhead runs on when snapshots stop coming: 10 ms blocks allow 0.07 s,
    // which is 0.14 beats at 2 beats per second.
    const auto maxElapsed = blockSeconds * 2.0 + 0.05;
    auto elapsed = (nowMs - s.hostTimeMs) / 1000.0;
    elapsed = std::isnan (elapsed) ? 0.0 : std::clamp (elapsed, 0.0, maxElapsed);
    const auto beats = std::max (s.beatsPerSecond, 0.0) * elapsed;

    if (s.patternIndex >= 0 && s.sectionIndex >= 0 && s.sectionIndex == currentSection)
    {
        if (const auto progress = fraction (beats, s.offsetInPattern, s.patternLength))
        {
            result.chip = s.patternIndex;
            result.chipProgress = *progress;
        }
    }

    if (s.sectionIndex >= 0)
    {
        if (const auto progress = fraction (beats, s.offsetInSection, s.sectionLength))
        {
            // A section beyond the strip's tabs reports -1 but still carries its progress.
            result.section = s.sectionIndex < stripSectionCount ? s.sectionIndex : -1;
            result.sectionProgress = *progress;
        }
    }
    return result;
}
