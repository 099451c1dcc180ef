#include "editing/SongRowComponent.h"

SongRowComponent::SongRowComponent() = default;

SongRowComponent::~SongRowComponent() = default;

void SongRowComponent::setPlaybackProgress (int, float) {}

void SongRowComponent::setSelectedChip (int) {}

void SongRowComponent::paint (juce::Graphics&) {}

void SongRowComponent::resized() {}

juce::String SongRowComponent::getTooltip()
{
    return {};
}

void SongRowComponent::timerCallback() {}
