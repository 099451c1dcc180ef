#include "editing/SectionStripComponent.h"

SectionStripComponent::SectionStripComponent() = default;

SectionStripComponent::~SectionStripComponent() = default;

void SectionStripComponent::setProject (const SongMode::SectionedProject&) {}

void SectionStripComponent::setPlaybackProgress (int, float) {}

void SectionStripComponent::paint (juce::Graphics&) {}

juce::String SectionStripComponent::getTooltip()
{
    return {};
}
