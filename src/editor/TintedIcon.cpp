/*
 * Tints an icon by replacing the colour marker in its text before parsing, so the drawable is
 * built already coloured.
 */
#include "editor/TintedIcon.h"

std::unique_ptr<juce::Drawable> createTintedIcon (const juce::String& svgText, juce::Colour colour)
{
    const auto fill = "#" + colour.toDisplayString (false).toUpperCase();
    const auto svg = juce::XmlDocument::parse (svgText.replace ("{fill}", fill));
    if (svg == nullptr)
        return nullptr;
    return juce::Drawable::createFromSVG (*svg);
}
