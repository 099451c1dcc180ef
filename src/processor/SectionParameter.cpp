/*
 * Implements the host parameter that picks a section or Auto-Advance. Only the normalised float is
 * stored, atomically; step counts and texts are asked from the engine on each call, so the same
 * value can name another step once the song's section list changes. Conversions between value and
 * step go through SectionSteps. The free functions at the end derive the step from a song and move
 * the parameter to a step.
 */
#include "processor/SectionParameter.h"

#include "engine/PatternEngine.h"
#include "processor/SectionSteps.h"

#include <cmath>

namespace
{
constexpr const char* autoAdvanceText = "Auto-Advance";

// The leading decimal integer with an optional sign; 0 when the text does not start with one.
// Saturates instead of overflowing on long digit runs.
juce::int64 leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::int64 number = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        // The cap is applied after every digit, so the product stays far inside 64 bits:
        // "12345678901" ends at 1000000000, and "3 of 8" stops at the blank with 3.
        number = std::min<juce::int64> (number * 10 + (p.getAndAdvance() - '0'), 1'000'000'000);
    }
    return negative ? -number : number;
}
} // namespace

SectionParameter::SectionParameter (const juce::ParameterID& parameterID, const juce::String& parameterName, PatternEngine& editEngine)
    : juce::RangedAudioParameter (parameterID, parameterName), engine (&editEngine)
{
}

SectionParameter::~SectionParameter() = default;

float SectionParameter::getValue() const { return value.load(); }

// Called by the host and by setValueNotifyingHost; no listener is told from here.
void SectionParameter::setValue (float newValue)
{
    // A value that is not a number names no step; readers would see it as 0 anyway.
    value.store (std::isnan (newValue) ? 0.0f : newValue);
}

float SectionParameter::getDefaultValue() const { return 0.0f; }

int SectionParameter::getSectionStepCount() const { return std::max (engine->getSectionCount(), 1); }

int SectionParameter::getNumSteps() const { return getSectionStepCount() + 1; }

bool SectionParameter::isDiscrete() const { return true; }
bool SectionParameter::isBoolean() const { return false; }

juce::String SectionParameter::sectionText (int index) const
{
    const auto name = engine->getSectionDisplayName (index);
    return name.isNotEmpty() ? name : "Section " + juce::String (index + 1);
}

juce::String SectionParameter::getText (float normalisedValue, int) const
{
    // With 3 sections the last step is 3, so a value of 0.5 gives 1.5, rounds to step 2 and shows
    // the third section's name; 1.0 shows Auto-Advance.
    const int lastStep = getNumSteps() - 1;
    const int step = sectionStepForValue (normalisedValue, lastStep);
    if (step >= getSectionStepCount())
        return autoAdvanceText;
    return sectionText (step);
}

float SectionParameter::getValueForText (const juce::String& text) const
{
    const auto t = text.trim();
    const int count = getSectionStepCount();
    const int lastStep = getNumSteps() - 1;
    const auto valueOfStep = [lastStep] (juce::int64 step)
    { return sectionValueForStep ((int)std::min<juce::int64> (step, lastStep), lastStep); };

    // The order of the checks decides ambiguous texts: Auto-Advance comes first, then section
    // names, then numbers. A section named "2" is therefore found by its name before "2" is read
    // as a position.
    if (t.equalsIgnoreCase (autoAdvanceText))
        return valueOfStep (count);

    for (int i = 0; i < count; ++i)
        if (t.equalsIgnoreCase (engine->getSectionDisplayName (i)))
            return valueOfStep (i);

    // Numbers count from 1. With 3 sections "2" is step 1 and gives 1/3, while "4" and anything
    // larger land on the last step, Auto-Advance. Text without a leading positive number selects
    // the first section.
    const auto number = leadingInteger (t);
    if (number < 1)
        return 0.0f;
    return valueOfStep (number - 1);
}

juce::StringArray SectionParameter::getAllValueStrings() const
{
    juce::StringArray texts;
    const int count = getSectionStepCount();
    for (int i = 0; i < count; ++i)
        texts.add (sectionText (i));
    texts.add (autoAdvanceText);
    return texts;
}

const juce::NormalisableRange<float>& SectionParameter::getNormalisableRange() const
{
    // The range has no interval, so it does not snap values to steps; it is static because a
    // reference is returned.
    static const juce::NormalisableRange<float> range{0.0f, 1.0f};
    return range;
}

void setSectionParameterInGesture (SectionParameter& parameter, int step)
{
    const int lastStep = parameter.getNumSteps() - 1;
    // Begin and end must stay paired around the change, so that the host sees it as one gesture.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (sectionValueForStep (step, lastStep));
    parameter.endChangeGesture();
}

int songSectionStep (const SongMode::SectionedProject& song)
{
    // A song without sections counts as one, which keeps the clamp's bounds valid and gives step
    // 0.
    const int count = std::max ((int)song.sections.size(), 1);
    if (song.sectionPlaybackMode == SongMode::advanceSectionsMode)
        return count;
    return juce::jlimit (0, count - 1, song.activeSectionIndex);
}

float songSectionValue (const SectionParameter& parameter, const SongMode::SectionedProject& song)
{
    // The step comes from the given song but the divisor from the engine. If the engine still held
    // 1 section, section index 1 of a new 3-section song would give 1/1, which is Auto-Advance,
    // instead of 1/3.
    return sectionValueForStep (songSectionStep (song), parameter.getNumSteps() - 1);
}
