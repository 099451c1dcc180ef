#pragma once

#include <cmath>

/** The nearest integer to x, halves going to the even neighbour, whatever rounding mode the host
    has set (std::nearbyint would follow it). x must be finite; the result has x's type. */
template <typename Float>
Float roundHalfToEven (Float x) noexcept
{
    const Float lower = std::floor (x);
    const Float fraction = x - lower;
    if (fraction > Float (0.5) || (fraction == Float (0.5) && std::fmod (lower, Float (2)) != Float (0)))
        return lower + Float (1);
    return lower;
}
