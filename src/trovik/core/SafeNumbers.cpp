/*
 * Converts text to double and double to float without undefined results at the edges of the range.
 * readDouble only scans the text to judge the exponent; JUCE does the conversion.
 */
#include "trovik/core/SafeNumbers.h"

#include <cfloat>
#include <cmath>

namespace trovik::numbers
{
double readDouble (const juce::String& text)
{
    constexpr int longestSafeExponent = 4;

    // Walks the number as JUCE's reader does, up to the digits of its exponent.
    const auto start = text.getCharPointer().findEndOfWhitespace();
    auto p = start;
    if (*p == '-' || *p == '+')
        ++p;

    for (bool point = false; p.isDigit() || (! point && *p == '.'); ++p)
        point = point || *p == '.';

    if (*p != 'e' && *p != 'E')
        return text.getDoubleValue();

    ++p;
    if (*p == '-' || *p == '+')
        ++p;
    const auto exponentStart = p;
    // Leading zeros do not count: "1e00012" has two significant digits.
    while (*p == '0')
        ++p;

    int significantDigits = 0;
    for (; p.isDigit(); ++p)
        ++significantDigits;

    if (significantDigits <= longestSafeExponent)
        return text.getDoubleValue();

    // The kept part includes the exponent's sign, so "2e-12345" is read as "2e-9999", which is
    // zero.
    return (juce::String (start, exponentStart) + "9999").getDoubleValue();
}

std::optional<float> finiteFloat (double value)
{
    if (! std::isfinite (value))
        return std::nullopt;
    return (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, value);
}
} // namespace trovik::numbers
