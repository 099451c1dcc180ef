#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <memory>

/** A two-state host parameter ("Off" 0, "On" 1) for the Chaotic Fill switch and the row mutes.
    Its value is always exactly 0 or 1, whatever the host sends. */
class ToggleParameter : public juce::RangedAudioParameter
{
public:
    ToggleParameter (const juce::ParameterID& parameterID, const juce::String& parameterName);
    ~ToggleParameter() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

private:
    const juce::NormalisableRange<float> range{0.0f, 1.0f, 1.0f};
    const float defaultValue = 0.0f;
    std::atomic<float> value{0.0f};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleParameter)
};

std::unique_ptr<ToggleParameter> makeToggleParameter (const juce::ParameterID& parameterID, const char* name);
