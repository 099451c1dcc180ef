/*
 * Converts loosely typed JSON values to numbers without undefined or wrapping casts, either by
 * rejecting what does not fit or by clamping it.
 */
#include "engine/JsonNumbers.h"

#include "trovik/core/SafeNumbers.h"

#include <cmath>
#include <limits>

namespace Vexla
{
std::optional<int> wholeNumberWithin (const juce::var& value, int minimum, int maximum)
{
    if (value.isInt() || value.isInt64())
    {
        auto v = (juce::int64)value;
        // Compared in 64 bits before narrowing, since 4294967297 could otherwise wrap to 1 and
        // pass.
        if (v >= minimum && v <= maximum)
            return (int)v;
        return std::nullopt;
    }

    if (value.isDouble())
    {
        auto d = (double)value;
        if (std::isfinite (d) && d == std::floor (d) && d >= minimum && d <= maximum)
            return (int)d;
    }

    return std::nullopt;
}

double toDoubleOrZero (const juce::var& value)
{
    // A text goes through the double conversion too: JUCE's integer parse of text wraps.
    auto d = value.isString() ? trovik::numbers::readDouble (value.toString()) : (double)value;
    return std::isnan (d) ? 0.0 : d;
}

int toClampedInt (const juce::var& value)
{
    if (value.isInt())
        return (int)value;

    if (value.isBool())
        return (bool)value ? 1 : 0;

    // A double holds both int limits exactly, so the clamp makes the cast below valid: 3e9 gives
    // 2147483647 and -2.7 gives -2.
    auto d = juce::jlimit ((double)std::numeric_limits<int>::min(), (double)std::numeric_limits<int>::max(), toDoubleOrZero (value));
    return (int)d;
}

float clampUnit (float x)
{
    // NaN fails every ordering comparison, so it needs its own test.
    if (std::isnan (x) || x < 0.0f)
        return 0.0f;
    return x > 1.0f ? 1.0f : x;
}
} // namespace Vexla
