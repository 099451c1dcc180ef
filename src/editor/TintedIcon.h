#pragma once

#include <JuceHeader.h>

#include <memory>

/** An icon from SVG text in which every "{fill}" stands for the colour (as opaque "#RRGGBB").
    Null when the text does not parse as SVG. */
std::unique_ptr<juce::Drawable> createTintedIcon (const juce::String& svgText, juce::Colour colour);
