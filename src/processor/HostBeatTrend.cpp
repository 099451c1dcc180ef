#include "processor/HostBeatTrend.h"

#include <cmath>
#include <initializer_list>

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
/** The fastest a tempo is taken to change in proportion to itself, per second: beyond any ramp
    a host draws (60 beats a minute per second at 30 BPM is 2). */
constexpr double maxRelativeTempoChangePerSecond = 4.0;
/** Passes that refine how fast the tempo changes. */
constexpr int refinements = 3;

/** The beats a tempo of one beat a second at x = 0 plays from 0 to x (seconds) while it changes
    by the factor e^(rate x). */
double beatsOfUnitTempo (double rate, double x) noexcept
{
    return std::abs (rate * x) < 1.0e-9 ? x : std::expm1 (rate * x) / rate;
}

/** How far the course from a steady tempo may miss the positions, as a root mean square in
    beats, and still be taken: a tick. Beyond it the host's ramp is not one from that tempo. */
constexpr double maxRampFromSteadyTempoMiss = 1.0 / 1920.0;
/** Where the ramp from a steady tempo may begin is searched on a grid this fine, then refined
    this many times. */
constexpr int onsetGridSteps = 16;
/** Positions past the steady tempo after which they alone give the course. */
constexpr int maxPositionsOfARampFromSteadyTempo = 8;
constexpr int onsetRefinements = 2;

/** How the beats a tempo of one beat a second plays in u seconds grow with its rate. */
double beatsOfUnitTempoPerRate (double rate, double u) noexcept
{
    if (std::abs (rate * u) < 1.0e-4)
        return u * u * (0.5 + rate * u / 3.0);
    const double grown = std::exp (rate * u);
    return (u * grown * rate - (grown - 1.0)) / (rate * rate);
}

/** Positions relative to the newest one, in seconds and beats, with their weights. */
struct Sample
{
    double x = 0.0, y = 0.0, weight = 0.0;
};

/** The best course of one rate of change: y = beat + beatsPerSecond * beatsOfUnitTempo (rate, x),
    and the weighted sum of the squared misses. */
struct RateFit
{
    double rate = 0.0, beat = 0.0, beatsPerSecond = 0.0, misses = 0.0;
    bool valid = false;
};

RateFit fitAtRate (const Sample* samples, int count, double rate) noexcept
{
    double sw = 0.0, sg = 0.0, sgg = 0.0, sy = 0.0, sgy = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto& s = samples[i];
        const double g = beatsOfUnitTempo (rate, s.x);
        sw += s.weight;
        sg += s.weight * g;
        sgg += s.weight * g * g;
        sy += s.weight * s.y;
        sgy += s.weight * g * s.y;
    }
    RateFit fit;
    const double determinant = sw * sgg - sg * sg;
    if (!(std::abs (determinant) > 1.0e-18 * sw * sgg))
        return fit;
    fit.rate = rate;
    fit.beat = (sgg * sy - sg * sgy) / determinant;
    fit.beatsPerSecond = (sw * sgy - sg * sy) / determinant;
    for (int i = 0; i < count; ++i)
    {
        const auto& s = samples[i];
        const double miss = s.y - fit.beat - fit.beatsPerSecond * beatsOfUnitTempo (rate, s.x);
        fit.misses += s.weight * miss * miss;
    }
    fit.valid = std::isfinite (fit.beat) && std::isfinite (fit.beatsPerSecond);
    return fit;
}

/** A ramp from a steady tempo: where it began (seconds from the newest position), how fast its
    tempo grows in proportion to itself, and the weighted sum of the squared misses. */
struct Onset
{
    double start = 0.0, rate = 0.0, misses = 0.0;
    bool valid = false;
};

/** The beats a ramp beginning `u` seconds ago has played beyond the steady tempo's. */
double rampLead (double beatsPerSecond, double rate, double u) noexcept
{
    return u > 0.0 ? beatsPerSecond * (beatsOfUnitTempo (rate, u) - u) : 0.0;
}

/** The rate that fits the positions' leads over the steady tempo best for a ramp beginning at
    `start`: from the rate of a parabola, refined by Newton's steps. */
Onset fitOnsetAt (const Sample* samples, int count, double beatsPerSecond, double start) noexcept
{
    Onset onset;
    double crossed = 0.0, squared = 0.0;
    for (int i = 0; i < count; ++i)
        if (const double u = samples[i].x - start; u > 0.0)
        {
            const double shape = 0.5 * beatsPerSecond * u * u;
            crossed += samples[i].weight * shape * samples[i].y;
            squared += samples[i].weight * shape * shape;
        }
    if (!(squared > 0.0))
        return onset;
    double rate = std::clamp (crossed / squared, -maxRelativeTempoChangePerSecond, maxRelativeTempoChangePerSecond);
    for (int pass = 0; pass < refinements; ++pass)
    {
        double gradient = 0.0, curvature = 0.0;
        for (int i = 0; i < count; ++i)
            if (const double u = samples[i].x - start; u > 0.0)
            {
                const double slope = beatsPerSecond * beatsOfUnitTempoPerRate (rate, u);
                gradient += samples[i].weight * (samples[i].y - rampLead (beatsPerSecond, rate, u)) * slope;
                curvature += samples[i].weight * slope * slope;
            }
        if (!(curvature > 0.0))
            break;
        rate = std::clamp (rate + gradient / curvature, -maxRelativeTempoChangePerSecond, maxRelativeTempoChangePerSecond);
    }
    onset.start = start;
    onset.rate = rate;
    for (int i = 0; i < count; ++i)
    {
        const double miss = samples[i].y - rampLead (beatsPerSecond, rate, samples[i].x - start);
        onset.misses += samples[i].weight * miss * miss;
    }
    onset.valid = std::isfinite (onset.misses);
    return onset;
}

/** The ramp from the steady tempo that fits best, its start searched from `earliest` (seconds,
    negative) up to the newest position. */
Onset bestOnset (const Sample* samples, int count, double beatsPerSecond, double earliest) noexcept
{
    Onset best;
    double from = earliest, to = 0.0;
    for (int round = 0; round <= onsetRefinements; ++round)
    {
        const double step = (to - from) / onsetGridSteps;
        for (int i = 0; i <= onsetGridSteps; ++i)
            if (const auto onset = fitOnsetAt (samples, count, beatsPerSecond, from + i * step); onset.valid && (!best.valid || onset.misses < best.misses))
                best = onset;
        from = std::max (earliest, best.start - step);
        to = std::min (0.0, best.start + step);
    }
    return best;
}

/** A first guess of the rate from a parabola through the positions: its curve over its slope. */
double parabolaRate (const Sample* samples, int count) noexcept
{
    double s[5]{}, t[3]{};
    double span = 1.0e-9;
    for (int i = 0; i < count; ++i)
        span = std::max (span, -samples[i].x);
    for (int i = 0; i < count; ++i)
    {
        const double x = samples[i].x / span;
        double power = samples[i].weight;
        for (int k = 0; k <= 4; ++k, power *= x)
        {
            s[k] += power;
            if (k <= 2)
                t[k] += power * samples[i].y;
        }
    }
    const double determinant = s[0] * (s[2] * s[4] - s[3] * s[3]) - s[1] * (s[1] * s[4] - s[3] * s[2]) + s[2] * (s[1] * s[3] - s[2] * s[2]);
    if (!(std::abs (determinant) > 1.0e-15))
        return 0.0;
    const double b = (s[0] * (t[1] * s[4] - s[3] * t[2]) - t[0] * (s[1] * s[4] - s[3] * s[2]) + s[2] * (s[1] * t[2] - t[1] * s[2])) / determinant;
    const double c = (s[0] * (s[2] * t[2] - t[1] * s[3]) - s[1] * (s[1] * t[2] - t[1] * s[2]) + t[0] * (s[1] * s[3] - s[2] * s[2])) / determinant;
    const double rate = b > 0.0 ? 2.0 * c / (b * span) : 0.0;
    return std::isfinite (rate) ? std::clamp (rate, -maxRelativeTempoChangePerSecond, maxRelativeTempoChangePerSecond) : 0.0;
}

/** The rate whose course misses the positions least, from the first guess: each pass fits a
    parabola to the misses around it and moves to its lowest point. */
RateFit bestFit (const Sample* samples, int count, double guess) noexcept
{
    auto best = fitAtRate (samples, count, guess);
    double step = std::max (0.05, 0.25 * std::abs (guess));
    for (int pass = 0; pass < refinements && best.valid; ++pass, step *= 0.25)
    {
        const auto lower = fitAtRate (samples, count, best.rate - step);
        const auto higher = fitAtRate (samples, count, best.rate + step);
        if (!lower.valid || !higher.valid)
            break;
        const double curve = lower.misses - 2.0 * best.misses + higher.misses;
        auto candidate = best;
        if (curve > 0.0)
            candidate = fitAtRate (samples, count, std::clamp (best.rate + 0.5 * step * (lower.misses - higher.misses) / curve, best.rate - 2.0 * step, best.rate + 2.0 * step));
        for (const RateFit* fit : std::initializer_list<const RateFit*>{&lower, &higher, &candidate})
            if (fit->valid && fit->misses < best.misses && std::abs (fit->rate) <= maxRelativeTempoChangePerSecond)
                best = *fit;
    }
    return best;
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
    std::array<Sample, capacity> samples{};
    double weights = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto& p = point (i);
        samples[(size_t)i] = {(double)(p.sample - last.sample) / sampleRate, p.beat - steadyBeatAt (p.sample), 1.0};
        weights += 1.0;
    }
    const double oldest = samples[(size_t)(count - 1)].x;
    const double earliest = std::max ((double)(steadyTempo.sample - last.sample) / sampleRate, 3.0 * oldest);
    const auto onset = bestOnset (samples.data(), count, beatsPerSecond, earliest);
    if (!onset.valid || !(onset.misses <= weights * maxRampFromSteadyTempoMiss * maxRampFromSteadyTempoMiss))
        return {};

    const double seconds = numSamples / sampleRate;
    const double ago = -onset.start;
    const double startTempo = steadyTempo.beatsPerMinute * (ago > 0.0 ? std::exp (onset.rate * ago) : 1.0);
    const double blockBeats = seconds * beatsPerSecond + rampLead (beatsPerSecond, onset.rate, ago + seconds) - rampLead (beatsPerSecond, onset.rate, ago);
    const double endTempo = 2.0 * blockBeats * 60.0 / seconds - startTempo;
    if (!std::isfinite (endTempo) || endTempo <= 0.0 || startTempo <= 0.0)
        return {};
    return Course{steadyBeatAt (last.sample) + rampLead (beatsPerSecond, onset.rate, ago), startTempo, endTempo};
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

    std::array<Sample, capacity> samples{};
    for (int i = 0; i < used; ++i)
    {
        const auto& p = point (i);
        const double x = (double)(p.sample - last.sample) / sampleRate;
        samples[(size_t)i] = {x, p.beat - last.beat, std::exp (x / weightTimeConstantSeconds)};
    }

    const bool curved = used >= 3 && span >= minSpanPerBlockForCurve * numSamples;
    const auto fit = curved ? bestFit (samples.data(), used, parabolaRate (samples.data(), used)) : fitAtRate (samples.data(), used, 0.0);
    if (!fit.valid || !(fit.beatsPerSecond > 0.0))
        return {};

    // Over the next block: its beats played at a tempo running in a straight line from the
    // course's tempo now to the one that ends where the course ends.
    const double seconds = numSamples / sampleRate;
    const double startTempo = 60.0 * fit.beatsPerSecond;
    const double meanTempo = 60.0 * fit.beatsPerSecond * beatsOfUnitTempo (fit.rate, seconds) / seconds;
    const double endTempo = 2.0 * meanTempo - startTempo;
    if (!std::isfinite (endTempo) || endTempo <= 0.0)
        return {};
    return Course{last.beat + fit.beat, startTempo, endTempo};
}
