#pragma once

#include <JuceHeader.h>

#include <atomic>

/** The texts under the editor's knobs and of its octave label, from a parameter's raw value;
    a null raw value is one the processor could not provide. */
namespace KnobValueText
{
/** "Robot", "Tight", "Human", "Loose" or "Drunk" for a humanize amount from 0 to 1. */
juce::String humanize (const std::atomic<float>* rawValue);
juce::String humanize (float value);

/** A drift or chaos amount as a whole percent, halves going to the even neighbour ("12%"). */
juce::String percent (const std::atomic<float>* rawValue);
juce::String percent (float value);

/** The speed table's label of the parameter value rounded half away from zero ("1/8" … "1/32"). */
juce::String speed (float parameterValue);

/** "Oct: +0", "Oct: +3", "Oct: -4". */
juce::String octave (int octaveOffset);
} // namespace KnobValueText
