#pragma once

#include <JuceHeader.h>

/** The drift knob's colour for a normalised amount: the accent at 0, peach at 1. */
juce::Colour driftColour (float amount);

/** The chaos knob's colour for a normalised amount: the family's lavender at 0, peach at 0.65,
    red at 1. */
juce::Colour chaosColour (float amount);

/** Colours a knob and its value label; the label's text is made readable on surface0. */
void styleSliderAndValueLabel (juce::Slider& slider, juce::Label& valueLabel, juce::Colour colour);
