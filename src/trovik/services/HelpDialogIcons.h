#pragma once

#include <JuceHeader.h>

/** The help dialog's header icons: small SVG drawings in a placeholder colour that each theme
    replaces. */
namespace trovik::helpIcons
{
extern const char* const website;
extern const char* const community;
extern const char* const email;
extern const char* const documentation;

/** Gives the button the drawing in the normal colour, with hover and pressed images in the hover
    colour. An SVG text that does not parse leaves the button's images as they were; returns
    whether the images were set. */
bool apply (juce::DrawableButton& button, const char* svgText, juce::Colour normal, juce::Colour hover);
} // namespace trovik::helpIcons
