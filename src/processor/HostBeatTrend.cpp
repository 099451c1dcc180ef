#include "processor/HostBeatTrend.h"

#include "processor/HostTicks.h"
#include "processor/TempoCourseFits.h"

#include <cmath>

namespace
{
/** How many blocks' length the positions must reach back for a steady course over the next
    block, and for a changing one. */
constexpr double minSpanPerBlockForLine = 1.0;
constexpr double minSpanPerBlockForCurve = 2.0;
/** How fast older positions weigh less: enough stay to average the rounding out, while a course
    that is not quite the shape fitted (a ramp whose tempo runs in a straight line in time) is
    followed by its latest part. */
constexpr double weightTimeConstantSeconds = 0.5;
/** How far the ramp from a steady tempo may miss the positions, as a root mean square in beats,
    and still be taken: a tick. Beyond it the host's ramp is not one from that tempo. */
constexpr double maxRampFromSteadyTempoMiss = 1.0 / hostTicksPerBeat;
/** Positions past the steady tempo after which they alone give the course. */
constexpr int maxPositionsOfARampFromSteadyTempo = 8;

/** The course from `beat` over a block of `seconds` that plays `blockBeats` beats at a tempo
    running in a straight line from `startTempo`; empty where that line would end at no tempo. */
std::optional<HostBeatTrend::Course> straightCourse (double beat, double startTempo, double blockBeats, double seconds) noexcept
{
    const double endTempo = 2.0 * blockBeats * 60.0 / seconds - startTempo;
    if (!std::isfinite (endTempo) || endTempo <= 0.0 || !(startTempo > 0.0))
        return {};
    return HostBeatTrend::Course{beat, startTempo, endTempo};
}
} // namespace

void HostBeatTrend::add (std::int64_t sample, double beat) noexcept
{
    newest = (newest + 1) % capacity;
    points[(size_t)newest] = {sample, beat};
    if (count < capacity)
        ++count;
    ++sinceSteadyTempo;
}

std::optional<HostBeatTrend::Course> HostBeatTrend::rampFromSteadyTempo (int numSamples, double sampleRate) const noexcept
{
    // Each position as its lead over the steady tempo; the ramp may have begun anywhere from the
    // steady stretch's start on.
    const auto& last = point (0);
    const double beatsPerSecond = steadyTempo.beatsPerMinute / 60.0;
    const auto steadyBeatAt = [&] (std::int64_t sample)
    { return steadyTempo.beat + (double)(sample - steadyTempo.sample) * beatsPerSecond / sampleRate; };
    std::array<CoursePoint, capacity> leads{};
    for (int i = 0; i < count; ++i)
    {
        const auto& p = point (i);
        leads[(size_t)i] = {(double)(p.sample - last.sample) / sampleRate, p.beat - steadyBeatAt (p.sample), 1.0};
    }
    const double oldest = leads[(size_t)(count - 1)].x;
    const double earliest = std::max ((double)(steadyTempo.sample - last.sample) / sampleRate, 3.0 * oldest);
    const auto onset = fitRampFromSteadyTempo (leads.data(), count, beatsPerSecond, earliest);
    if (!onset.valid || !(onset.misses <= count * maxRampFromSteadyTempoMiss * maxRampFromSteadyTempoMiss))
        return {};

    const double seconds = numSamples / sampleRate;
    const double ago = -onset.start;
    const double startTempo = steadyTempo.beatsPerMinute * (ago > 0.0 ? std::exp (onset.rate * ago) : 1.0);
    const double blockBeats = seconds * beatsPerSecond + rampLead (beatsPerSecond, onset.rate, ago + seconds) - rampLead (beatsPerSecond, onset.rate, ago);
    return straightCourse (steadyBeatAt (last.sample) + rampLead (beatsPerSecond, onset.rate, ago), startTempo, blockBeats, seconds);
}

std::optional<HostBeatTrend::Course> HostBeatTrend::courseAt (int numSamples, double sampleRate) const noexcept
{
    if (count < 2 || !(sampleRate > 0.0) || numSamples <= 0)
        return {};
    if (hasSteadyTempo && sinceSteadyTempo <= maxPositionsOfARampFromSteadyTempo)
        if (const auto ramp = rampFromSteadyTempo (numSamples, sampleRate))
            return ramp;
    // Else the positions since the steady tempo's line only: those on it are no course's.
    const int used = hasSteadyTempo ? std::min (count, std::max (2, sinceSteadyTempo)) : count;

    // A course reaches only as far ahead as its positions reach back, or the host's rounding,
    // spread over them, grows past it: a steady one needs a block behind it, a changing one two.
    const auto& last = point (0);
    const double span = (double)(last.sample - point (used - 1).sample);
    if (!(span >= minSpanPerBlockForLine * numSamples))
        return {};

    std::array<CoursePoint, capacity> positions{};
    for (int i = 0; i < used; ++i)
    {
        const auto& p = point (i);
        const double x = (double)(p.sample - last.sample) / sampleRate;
        positions[(size_t)i] = {x, p.beat - last.beat, std::exp (x / weightTimeConstantSeconds)};
    }

    const bool curved = used >= 3 && span >= minSpanPerBlockForCurve * numSamples;
    const auto fit = curved ? fitChangingCourse (positions.data(), used) : fitSteadyCourse (positions.data(), used);
    if (!fit.valid || !(fit.beatsPerSecond > 0.0))
        return {};

    // Over the next block: its beats played at a tempo running in a straight line from the
    // course's tempo now to the one that ends where the course ends.
    const double seconds = numSamples / sampleRate;
    return straightCourse (last.beat + fit.beat, 60.0 * fit.beatsPerSecond, fit.beatsPerSecond * beatsOfUnitTempo (fit.rate, seconds), seconds);
}
