#pragma once

#include "engine/SongModel.h"

#include <JuceHeader.h>

#include <atomic>

class PatternEngine;

/** The "Section" host parameter: one step per section of the edit engine's song plus a last
    step, "Auto-Advance". Its texts are the section names, so its steps and texts follow the
    song; the stored value stays as it is when the section list changes. */
class SectionParameter : public juce::RangedAudioParameter
{
public:
    SectionParameter (const juce::ParameterID& parameterID, const juce::String& parameterName, PatternEngine& editEngine);
    ~SectionParameter() override;

    float getValue() const override;
    /** Stores the value as given, without snapping; readers clamp the step they derive. */
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    /** The number of sections (at least 1) plus one. */
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    juce::StringArray getAllValueStrings() const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** The number of sections of the song, at least 1: the index of the "Auto-Advance" step. */
    int getSectionStepCount() const;

private:
    juce::String sectionText (int index) const;

    PatternEngine* engine;
    std::atomic<float> value{0.0f};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionParameter)
};

/** Moves the parameter to a step (clamped to its steps) inside a change gesture, telling the host. */
void setSectionParameterInGesture (SectionParameter& parameter, int step);

/** The step that plays the song as it is stored: "Auto-Advance" when its mode advances through
    the sections, else its active section. Installing a song sets the parameter to it, so the
    button, playback and the song agree. */
int songSectionStep (const SongMode::SectionedProject& song);

/** The parameter's value for songSectionStep, normalised with the parameter's present steps:
    call it once the song is installed in the edit engine. */
float songSectionValue (const SectionParameter& parameter, const SongMode::SectionedProject& song);
