#pragma once

#include <JuceHeader.h>

#include <optional>

namespace trovik::numbers
{
/** Reads a number from outside text as juce::String::getDoubleValue does (leading white space,
    sign, digits, fraction, exponent), without its undefined behaviour: JUCE reads the exponent
    into an int that overflows on long digit runs, so an exponent of more than four significant
    digits reads as what it means, out of range (infinity or zero, as for "1e400"). */
double readDouble (const juce::String& text);

/** The value as a float, clamped into float range (converting a larger double to float is
    undefined); nothing when it is not a finite number. */
std::optional<float> finiteFloat (double value);
} // namespace trovik::numbers
