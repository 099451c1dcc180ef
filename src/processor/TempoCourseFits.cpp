#include "processor/TempoCourseFits.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The fastest a tempo is taken to change in proportion to itself, per second: beyond any ramp
    a host draws (60 beats a minute per second at 30 BPM is 2). */
constexpr double maxRelativeTempoChangePerSecond = 4.0;
/** Passes that refine how fast the tempo changes, and the step below which it has settled. */
constexpr int refinements = 3;
constexpr double settledRate = 1.0e-9;

/** Where the ramp from a steady tempo may begin is searched on a grid this fine, then refined
    this many times. The misses have many shallow hollows: a search from fewer candidates ends in
    the wrong one. */
constexpr int onsetGridSteps = 16;
constexpr int onsetRefinements = 2;

/** beatsOfUnitTempo, and how it grows with the rate, from one exponential. */
struct UnitTempoBeats
{
    double beats = 0.0, perRate = 0.0;
};

UnitTempoBeats unitTempoBeats (double rate, double u) noexcept
{
    const double exponent = rate * u;
    if (std::abs (exponent) < 1.0e-9)
        return {u, u * u * (0.5 + exponent / 3.0)};
    const double grownLess1 = std::expm1 (exponent);
    if (std::abs (exponent) < 1.0e-4)
        return {grownLess1 / rate, u * u * (0.5 + exponent / 3.0)};
    return {grownLess1 / rate, (u * (grownLess1 + 1.0) * rate - grownLess1) / (rate * rate)};
}

RateFit fitAtRate (const CoursePoint* points, int count, double rate) noexcept
{
    double shapes[maxCoursePoints]{};
    double sw = 0.0, sg = 0.0, sgg = 0.0, sy = 0.0, sgy = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto& s = points[i];
        const double g = shapes[i] = beatsOfUnitTempo (rate, s.x);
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
        const auto& s = points[i];
        const double miss = s.y - fit.beat - fit.beatsPerSecond * shapes[i];
        fit.misses += s.weight * miss * miss;
    }
    fit.valid = std::isfinite (fit.beat) && std::isfinite (fit.beatsPerSecond);
    return fit;
}

/** The rate that fits the positions' leads over the steady tempo best for a ramp beginning at
    `start`: from the rate of a parabola, refined by Newton's steps. */
RampOnset fitOnsetAt (const CoursePoint* points, int count, double beatsPerSecond, double start) noexcept
{
    RampOnset onset;
    double crossed = 0.0, squared = 0.0;
    for (int i = 0; i < count; ++i)
        if (const double u = points[i].x - start; u > 0.0)
        {
            const double shape = 0.5 * beatsPerSecond * u * u;
            crossed += points[i].weight * shape * points[i].y;
            squared += points[i].weight * shape * shape;
        }
    if (!(squared > 0.0))
        return onset;
    double rate = std::clamp (crossed / squared, -maxRelativeTempoChangePerSecond, maxRelativeTempoChangePerSecond);
    for (int pass = 0; pass < refinements; ++pass)
    {
        double gradient = 0.0, curvature = 0.0;
        for (int i = 0; i < count; ++i)
            if (const double u = points[i].x - start; u > 0.0)
            {
                const auto played = unitTempoBeats (rate, u);
                const double slope = beatsPerSecond * played.perRate;
                gradient += points[i].weight * (points[i].y - beatsPerSecond * (played.beats - u)) * slope;
                curvature += points[i].weight * slope * slope;
            }
        if (!(curvature > 0.0))
            break;
        const double previous = rate;
        rate = std::clamp (rate + gradient / curvature, -maxRelativeTempoChangePerSecond, maxRelativeTempoChangePerSecond);
        // Settled: a further step would not move it.
        if (std::abs (rate - previous) <= settledRate)
            break;
    }
    onset.start = start;
    onset.rate = rate;
    for (int i = 0; i < count; ++i)
    {
        const double miss = points[i].y - rampLead (beatsPerSecond, rate, points[i].x - start);
        onset.misses += points[i].weight * miss * miss;
    }
    onset.valid = std::isfinite (onset.misses);
    return onset;
}

/** A first guess of the rate from a parabola through the positions: its curve over its slope. */
double parabolaRate (const CoursePoint* points, int count) noexcept
{
    double s[5]{}, t[3]{};
    double span = 1.0e-9;
    for (int i = 0; i < count; ++i)
        span = std::max (span, -points[i].x);
    for (int i = 0; i < count; ++i)
    {
        const double x = points[i].x / span;
        double power = points[i].weight;
        for (int k = 0; k <= 4; ++k, power *= x)
        {
            s[k] += power;
            if (k <= 2)
                t[k] += power * points[i].y;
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
RateFit bestFit (const CoursePoint* points, int count, double guess) noexcept
{
    auto best = fitAtRate (points, count, guess);
    double step = std::max (0.05, 0.25 * std::abs (guess));
    for (int pass = 0; pass < refinements && best.valid; ++pass, step *= 0.25)
    {
        const auto lower = fitAtRate (points, count, best.rate - step);
        const auto higher = fitAtRate (points, count, best.rate + step);
        if (!lower.valid || !higher.valid)
            break;
        const double curve = lower.misses - 2.0 * best.misses + higher.misses;
        auto candidate = best;
        if (curve > 0.0)
            candidate = fitAtRate (points, count, std::clamp (best.rate + 0.5 * step * (lower.misses - higher.misses) / curve, best.rate - 2.0 * step, best.rate + 2.0 * step));
        const auto keepIfBetter = [&best] (const RateFit& fit)
        {
            if (fit.valid && fit.misses < best.misses && std::abs (fit.rate) <= maxRelativeTempoChangePerSecond)
                best = fit;
        };
        keepIfBetter (lower);
        keepIfBetter (higher);
        keepIfBetter (candidate);
    }
    return best;
}
} // namespace

/** The beats a tempo of one beat a second at x = 0 plays from 0 to x (seconds) while it changes
    by the factor e^(rate x). */
double beatsOfUnitTempo (double rate, double x) noexcept
{
    return std::abs (rate * x) < 1.0e-9 ? x : std::expm1 (rate * x) / rate;
}

/** The beats a ramp beginning `u` seconds ago has played beyond the steady tempo's. */
double rampLead (double beatsPerSecond, double rate, double u) noexcept
{
    return u > 0.0 ? beatsPerSecond * (beatsOfUnitTempo (rate, u) - u) : 0.0;
}

RateFit fitSteadyCourse (const CoursePoint* points, int count) noexcept
{
    return fitAtRate (points, count, 0.0);
}

RateFit fitChangingCourse (const CoursePoint* points, int count) noexcept
{
    return bestFit (points, count, parabolaRate (points, count));
}

RampOnset fitRampFromSteadyTempo (const CoursePoint* points, int count, double beatsPerSecond, double earliest) noexcept
{
    RampOnset best;
    double from = earliest, to = 0.0;
    for (int round = 0; round <= onsetRefinements; ++round)
    {
        const double step = (to - from) / onsetGridSteps;
        for (int i = 0; i <= onsetGridSteps; ++i)
            if (const auto onset = fitOnsetAt (points, count, beatsPerSecond, from + i * step); onset.valid && (!best.valid || onset.misses < best.misses))
                best = onset;
        from = std::max (earliest, best.start - step);
        to = std::min (0.0, best.start + step);
    }
    return best;
}
