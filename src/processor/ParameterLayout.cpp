/*
 * Builds the processor's parameter layout: three amounts from 0 to 1, the speed, the fill switch
 * and six mutes. The ids come from ParameterIds, and the order of the add calls is the order of
 * the layout.
 */
#include "processor/ParameterLayout.h"

#include "processor/ToggleParameter.h"

namespace
{
// Every id carries version hint 1, so hosts keep their automation when parameters are added.
constexpr int parameterVersion = 1;

std::unique_ptr<juce::AudioParameterFloat> makeAmount (const char* id, const char* name)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{id, parameterVersion}, name,
                                                        juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f), 0.0f);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeAmount (ParameterIds::humanize, "Humanize"));
    layout.add (makeAmount (ParameterIds::drift, "Drift"));
    layout.add (makeAmount (ParameterIds::chaos, "Chaos"));
    // A step of 1 leaves five speeds, 0 to 4, and the default 2 is the middle one.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ParameterIds::speed, parameterVersion}, "Speed",
                                                             juce::NormalisableRange<float> (0.0f, 4.0f, 1.0f), 2.0f));
    layout.add (makeToggleParameter ({ParameterIds::fillMode, parameterVersion}, "Chaotic Fill"));

    // Names pair with ParameterIds::mutes by index, so both arrays must keep the same row order:
    // row 2 is muteD1 and Mute Drum 1.
    const char* muteNames[6] = {"Mute Kick", "Mute Snare", "Mute Drum 1", "Mute Drum 2", "Mute Cl. Hat", "Mute Op. Hat"};
    for (int row = 0; row < 6; ++row)
        layout.add (makeToggleParameter ({ParameterIds::mutes[row], parameterVersion}, muteNames[row]));

    return layout;
}
