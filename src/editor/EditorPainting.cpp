/*
 * Computes the outline rectangle and the adjusted colours used when drawing buttons.
 */
#include "editor/EditorPainting.h"

#include "trovik/ui/ThemeState.h"

namespace EditorPainting
{
juce::Rectangle<float> insetBounds (int width, int height)
{
    return {0.5f, 0.5f, (float)juce::jmax (width - 1, 0), (float)juce::jmax (height - 1, 0)};
}

juce::Colour scaledAlpha (juce::Colour colour, float factor)
{
    // The cap comes before the narrowing cast, which would wrap larger values: alpha 200 times 1.5
    // is 300 and becomes 255, not 44.
    return colour.withAlpha ((juce::uint8)juce::jmin (255, juce::roundToInt (colour.getAlpha() * factor)));
}

juce::Colour blendTowardText (juce::Colour colour, float amount)
{
    const auto text = trovik::theme::roleColour (trovik::theme::role::text);
    return colour.interpolatedWith (text.withAlpha (colour.getAlpha()), amount);
}
} // namespace EditorPainting
