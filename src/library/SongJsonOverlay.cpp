#include "library/SongJsonOverlay.h"

SongJsonOverlay::SongJsonOverlay() = default;

SongJsonOverlay::~SongJsonOverlay() = default;

void SongJsonOverlay::applyTheme() {}

void SongJsonOverlay::paint (juce::Graphics&) {}

void SongJsonOverlay::resized() {}

void SongJsonOverlay::lookAndFeelChanged()
{
    applyTheme();
}
