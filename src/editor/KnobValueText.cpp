/*
 * Turns raw parameter values into short label texts; the pointer overloads load the value and pass
 * it on.
 */
#include "editor/KnobValueText.h"

#include "engine/SongModel.h"
#include "processor/RoundHalfToEven.h"

#include <cmath>

namespace KnobValueText
{
juce::String humanize (const std::atomic<float>* rawValue)
{
    // A missing parameter reads as 0 and shows "Robot".
    return humanize (rawValue != nullptr ? rawValue->load() : 0.0f);
}

juce::String humanize (float value)
{
    // A limit belongs to the band above it: exactly 0.15 is "Tight".
    if (value < 0.15f)
        return "Robot";
    if (value < 0.4f)
        return "Tight";
    if (value < 0.6f)
        return "Human";
    if (value < 0.85f)
        return "Loose";
    return "Drunk";
}

juce::String percent (const std::atomic<float>* rawValue)
{
    return percent (rawValue != nullptr ? rawValue->load() : 0.0f);
}

juce::String percent (float value)
{
    // 0.125 gives 12.5 and shows "12%"; 0.375 gives "38%".
    return juce::String ((int)roundHalfToEven (100.0f * value)) + "%";
}

juce::String speed (float parameterValue)
{
    // Clamped before the cast, as converting a huge float to int is undefined. NaN and infinities
    // select index 0.
    const auto index = std::isfinite (parameterValue) ? (int)std::round (juce::jlimit (-1.0f, 8.0f, parameterValue)) : 0;
    return SongMode::speedLabel (juce::jlimit (0, SongMode::speedIndexCount - 1, index));
}

juce::String octave (int octaveOffset)
{
    return "Oct: " + juce::String (octaveOffset >= 0 ? "+" : "") + juce::String (octaveOffset);
}
} // namespace KnobValueText
