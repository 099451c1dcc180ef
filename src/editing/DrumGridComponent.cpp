#include "editing/DrumGridComponent.h"

DrumGridComponent::DrumGridComponent (VexlaAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    juce::ignoreUnused (processor);
}

DrumGridComponent::~DrumGridComponent() = default;

void DrumGridComponent::paint (juce::Graphics&) {}

void DrumGridComponent::resized() {}

void DrumGridComponent::timerCallback() {}
