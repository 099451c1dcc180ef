#include "library/PresetSelectOverlay.h"

PresetSelectOverlay::PresetSelectOverlay() = default;

PresetSelectOverlay::~PresetSelectOverlay() = default;

void PresetSelectOverlay::paint (juce::Graphics&) {}

bool PresetSelectOverlay::keyPressed (const juce::KeyPress&)
{
    return false;
}

void PresetSelectOverlay::resized() {}

bool PresetSelectOverlay::keyPressed (const juce::KeyPress&, juce::Component*)
{
    return false;
}
