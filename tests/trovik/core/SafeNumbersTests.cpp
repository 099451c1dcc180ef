/*
 * Fixes the edge cases of two number helpers: readDouble, which turns text into a double, and
 * finiteFloat, which narrows a double to an optional float.
 */
#include "trovik/core/SafeNumbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

TEST (SafeNumbers, ReadsTextAsJuceDoesButLongExponentsAsOutOfRange)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    // Leading blanks are skipped and reading stops at the first character that does not fit, so "
    // -2.5e3xyz" gives -2500. An exponent mark without digits is ignored, and text without a
    // number gives 0.
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {
        {"0.75", 0.75},
        {"  -2.5e3xyz", -2500.0},
        {"+.5E+0002", 50.0},
        {"1e400", infinity},
        {"1e99999999999999999999", infinity},
        {"-1.5e99999999999999999999", -infinity},
        {"1e-99999999999999999999", 0.0},
        {"2e0000000000000000000003", 2000.0},
        {"12e", 12.0},
        {"abc", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ (trovik::numbers::readDouble (c.text), c.expected) << c.text;

    // NaN equals nothing, itself included, so it cannot be a row in the table above.
    EXPECT_TRUE (std::isnan (trovik::numbers::readDouble ("nan")));
}

TEST (SafeNumbers, FiniteFloatClampsIntoFloatRangeAndRefusesWhatIsNotFinite)
{
    EXPECT_EQ (trovik::numbers::finiteFloat (0.25), 0.25f);
    // 1e300 is finite as a double but beyond the float range, so it is clamped rather than
    // refused.
    EXPECT_EQ (trovik::numbers::finiteFloat (1e300), FLT_MAX);
    EXPECT_EQ (trovik::numbers::finiteFloat (-1e39), -FLT_MAX);
    for (double refused : {std::nan (""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_FALSE (trovik::numbers::finiteFloat (refused).has_value()) << refused;
}
