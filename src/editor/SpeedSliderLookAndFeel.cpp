/*
 * Draws the speed knob as the standard rotary slider with five ticks around it, the one nearest
 * the value being longer, thicker and in the thumb colour.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "trovik/ui/ThemeState.h"

namespace
{
constexpr int tickCount = 5;

/** The tick that marks the speed: the ends also stand for values beyond them. */
int currentTick (double value)
{
    // Rounding NaN gives NaN, which has no valid int conversion, so a value that is not finite
    // marks the first tick.
    if (!std::isfinite (value))
        return 0;
    // Limiting to 0..4 comes after rounding: 2.4 marks tick 2, -1 marks tick 0 and 7 marks tick 4.
    return (int)juce::jlimit (0.0, (double)(tickCount - 1), std::round (value));
}
} // namespace

void VexlaAudioProcessorEditor::SpeedSliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                          float sliderPosProportional, float rotaryStartAngle,
                                                                          float rotaryEndAngle, juce::Slider& slider)
{
    juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle, slider);

    // The same geometry as the base knob, so the ticks sit just outside its arc.
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (10.0f);
    const auto radius = juce::jmax (0.0f, juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f);
    const auto lineWidth = juce::jmin (8.0f, radius * 0.5f);
    const auto arcRadius = radius - lineWidth * 0.5f;
    const auto innerRadius = arcRadius + 0.72f * lineWidth;
    const auto centre = bounds.getCentre();

    const auto current = currentTick (slider.getValue());
    const auto otherColour = trovik::theme::roleColour (trovik::theme::role::subtext0).withAlpha ((juce::uint8)0xB8);

    for (int k = 0; k < tickCount; ++k)
    {
        const auto isCurrent = k == current;
        const auto length = isCurrent ? 6.5f : 4.5f;
        // Five ticks make four equal steps: k = 0 is the start angle, 2 the middle and 4 the end.
        const auto angle = rotaryStartAngle + ((float)k / (float)(tickCount - 1)) * (rotaryEndAngle - rotaryStartAngle);
        const auto from = centre.getPointOnCircumference (innerRadius, angle);
        const auto to = centre.getPointOnCircumference (innerRadius + length, angle);

        g.setColour (isCurrent ? slider.findColour (juce::Slider::thumbColourId) : otherColour);
        g.drawLine ({from, to}, isCurrent ? 2.0f : 1.25f);
    }
}
