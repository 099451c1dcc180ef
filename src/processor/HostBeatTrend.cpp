#include "processor/HostBeatTrend.h"

#include <cmath>

namespace
{
/** How many blocks' length the positions must reach back for a straight course over the next
    block, and for a parabola. */
constexpr double minSpanPerBlockForLine = 1.0;
constexpr double minSpanPerBlockForParabola = 2.0;
/** How fast older positions weigh less: the course follows the latest change of pace, while
    enough positions stay to average the rounding out. */
constexpr double weightTimeConstantSeconds = 0.15;
} // namespace

void HostBeatTrend::add (std::int64_t sample, double beat) noexcept
{
    newest = (newest + 1) % capacity;
    points[(size_t)newest] = {sample, beat};
    if (count < capacity)
        ++count;
}

std::optional<HostBeatTrend::Course> HostBeatTrend::courseAt (int numSamples, double sampleRate) const noexcept
{
    if (count < 2 || !(sampleRate > 0.0) || numSamples <= 0)
        return {};

    // From the newest position, in beats and in fractions of the span back to the oldest, so the
    // equations are as well conditioned for short blocks as for long ones.
    const auto& last = points[(size_t)newest];
    const auto& oldest = points[(size_t)((newest - count + 1 + capacity) % capacity)];
    // A course reaches only as far ahead as its positions reach back, or the host's rounding,
    // spread over them, grows past it: a straight line needs a block behind it, the parabola two.
    const double span = (double)(last.sample - oldest.sample);
    if (!(span >= minSpanPerBlockForLine * numSamples))
        return {};
    double s[5]{}, t[3]{};
    for (int i = 0; i < count; ++i)
    {
        const auto& point = points[(size_t)((newest - i + capacity) % capacity)];
        const double x = (double)(point.sample - last.sample) / span;
        const double y = point.beat - last.beat;
        const double weight = std::exp ((double)(point.sample - last.sample) / (weightTimeConstantSeconds * sampleRate));
        double power = weight;
        for (int k = 0; k <= 4; ++k, power *= x)
        {
            s[k] += power;
            if (k <= 2)
                t[k] += power * y;
        }
    }

    // y = a + b x + c x^2 by least squares; a straight line from two positions, or where the
    // parabola's equations are singular.
    double a = 0.0, b = 0.0, c = 0.0;
    const double determinant = s[0] * (s[2] * s[4] - s[3] * s[3]) - s[1] * (s[1] * s[4] - s[3] * s[2]) + s[2] * (s[1] * s[3] - s[2] * s[2]);
    if (count >= 4 && span >= minSpanPerBlockForParabola * numSamples && std::abs (determinant) > 1.0e-12)
    {
        a = (t[0] * (s[2] * s[4] - s[3] * s[3]) - s[1] * (t[1] * s[4] - s[3] * t[2]) + s[2] * (t[1] * s[3] - s[2] * t[2])) / determinant;
        b = (s[0] * (t[1] * s[4] - s[3] * t[2]) - t[0] * (s[1] * s[4] - s[3] * s[2]) + s[2] * (s[1] * t[2] - t[1] * s[2])) / determinant;
        c = (s[0] * (s[2] * t[2] - t[1] * s[3]) - s[1] * (s[1] * t[2] - t[1] * s[2]) + t[0] * (s[1] * s[3] - s[2] * s[2])) / determinant;
    }
    else
    {
        const double lineDeterminant = s[0] * s[2] - s[1] * s[1];
        if (std::abs (lineDeterminant) <= 1.0e-12)
            return {};
        a = (t[0] * s[2] - s[1] * t[1]) / lineDeterminant;
        b = (s[0] * t[1] - s[1] * t[0]) / lineDeterminant;
    }

    // Over the next block, u runs from 0 to numSamples / span.
    const double ahead = numSamples / span;
    const double beatsPerMinute = (b + c * ahead) / span * sampleRate * 60.0;
    if (!std::isfinite (a) || !std::isfinite (beatsPerMinute) || beatsPerMinute <= 0.0)
        return {};
    return Course{last.beat + a, beatsPerMinute};
}
