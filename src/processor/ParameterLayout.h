#pragma once

#include <JuceHeader.h>

/** Ids of the processor's tree parameters, in the order the host sees them. */
namespace ParameterIds
{
inline constexpr const char* humanize = "humanize";
inline constexpr const char* drift = "drift";
inline constexpr const char* chaos = "chaos";
inline constexpr const char* speed = "speed";
inline constexpr const char* fillMode = "fillMode";
/** One mute per instrument row, in row order (BD, SN, D1, D2, CH, OH). */
inline constexpr const char* mutes[6] = {"muteBD", "muteSN", "muteD1", "muteD2", "muteCH", "muteOH"};
} // namespace ParameterIds

/** The eleven parameters of the processor's parameter tree: the humanize, drift and chaos
    amounts, the speed index, the Chaotic Fill switch and the six row mutes. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
