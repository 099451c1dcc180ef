/*
 * Blends theme colours by a knob's amount and applies the result to the knob and its label,
 * reading the theme anew on each call.
 */
#include "editor/SliderColours.h"

#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace theme = trovik::theme;

namespace
{
constexpr float chaosPeachPoint = 0.65f;

float clampedAmount (float amount)
{
    return juce::jlimit (0.0f, 1.0f, amount);
}
} // namespace

juce::Colour driftColour (float amount)
{
    return juce::Colour (theme::getState().accentColour).interpolatedWith (theme::roleColour (theme::role::peach), clampedAmount (amount));
}

juce::Colour chaosColour (float amount)
{
    const auto clamped = clampedAmount (amount);
    const auto peach = theme::roleColour (theme::role::peach);
    // Each half rescales its own part of the range to 0..1: 0.325 / 0.65 = 0.5 is midway from
    // lavender to peach.
    if (clamped < chaosPeachPoint)
        return theme::roleColour (theme::mapRoleForAppearance (theme::role::lavender)).interpolatedWith (peach, clamped / chaosPeachPoint);

    // 0.35 is 1 - chaosPeachPoint, so the two must change together. At exactly 0.65 the fraction
    // is 0, so the halves meet at pure peach.
    return peach.interpolatedWith (theme::roleColour (theme::role::red), (clamped - chaosPeachPoint) / 0.35f);
}

void styleSliderAndValueLabel (juce::Slider& slider, juce::Label& valueLabel, juce::Colour colour)
{
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    slider.setColour (juce::Slider::thumbColourId, colour);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, theme::roleColour (theme::role::surface2));
    valueLabel.setColour (juce::Label::textColourId, theme::adjustForContrast (colour, theme::roleColour (theme::role::surface0), 4.5f));
}
