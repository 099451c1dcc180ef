#pragma once

#include <JuceHeader.h>

#include <optional>

namespace Vexla
{
/** The value as an integer when it is a JSON integer, or a finite whole floating-point number,
    within [minimum, maximum]; nothing otherwise (texts and booleans never qualify). */
std::optional<int> wholeNumberWithin (const juce::var& value, int minimum, int maximum);

/** The value as a double the way juce::var converts it, with NaN read as 0. */
double toDoubleOrZero (const juce::var& value);

/** juce::var's int conversion made safe for outside input: huge and infinite numbers are
    clamped to the int range in the floating-point domain before the conversion (JUCE's own
    conversion is undefined or wraps there), and NaN counts as 0. In-range values convert as
    JUCE converts them (toward zero). */
int toClampedInt (const juce::var& value);

/** x clamped to [0, 1], with NaN read as 0. */
float clampUnit (float x);
} // namespace Vexla
