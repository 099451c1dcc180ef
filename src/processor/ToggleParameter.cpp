/*
 * Keeps a two-state switch in one atomic float that the audio thread can read without a lock.
 * Writes are cut to 0 or 1 at 0.5 before they are stored, and the texts use the same threshold, so
 * display, typed text and stored value agree.
 */
#include "processor/ToggleParameter.h"

#include <cfloat>
#include <cmath>

ToggleParameter::ToggleParameter (const juce::ParameterID& parameterID, const juce::String& parameterName)
    : juce::RangedAudioParameter (parameterID, parameterName)
{
}

ToggleParameter::~ToggleParameter() = default;

float ToggleParameter::getValue() const { return value.load(); }

void ToggleParameter::setValue (float newValue)
{
    // A value that is not a number fails the comparison and gives 0.
    value.store (newValue >= 0.5f ? 1.0f : 0.0f);
}

float ToggleParameter::getDefaultValue() const { return defaultValue; }
int ToggleParameter::getNumSteps() const { return 2; }
bool ToggleParameter::isDiscrete() const { return true; }
bool ToggleParameter::isBoolean() const { return true; }

juce::String ToggleParameter::getText (float normalisedValue, int maximumStringLength) const
{
    // A host that allows no characters gets an empty text; with a limit of 1, "On" comes out as
    // "O".
    if (maximumStringLength <= 0)
        return {};
    return juce::String (normalisedValue >= 0.5f ? "On" : "Off").substring (0, maximumStringLength);
}

float ToggleParameter::getValueForText (const juce::String& text) const
{
    const auto t = text.trim();

    // The words are tried before the number, because "yes" holds no digits and would read as 0,
    // which means off.
    for (auto* word : {"on", "yes", "true"})
        if (t.equalsIgnoreCase (word))
            return 1.0f;
    for (auto* word : {"off", "no", "false"})
        if (t.equalsIgnoreCase (word))
            return 0.0f;

    // The leading number is compared as a float; a double beyond float range is clamped first,
    // since converting it would be undefined.
    const double number = t.getDoubleValue();
    if (std::isnan (number))
        return 0.0f;
    // "0.5" and "1e300" switch on; "0.49", "-3" and text without a number switch off.
    return (float)juce::jlimit ((double)-FLT_MAX, (double)FLT_MAX, number) >= 0.5f ? 1.0f : 0.0f;
}

const juce::NormalisableRange<float>& ToggleParameter::getNormalisableRange() const { return range; }

std::unique_ptr<ToggleParameter> makeToggleParameter (const juce::ParameterID& parameterID, const char* name)
{
    return std::make_unique<ToggleParameter> (parameterID, juce::String (name));
}
