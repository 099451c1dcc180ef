/*
 * Paints the auto-advance toggle: fill, outline, a round indicator and the label. The fill is
 * worked out first from the toggle, hover and press states, because the label and, in light
 * themes, the indicator take their contrast from it. Disabling the button only fades the fill and
 * the label.
 */
#include "editor/EditorPainting.h"
#include "editor/VexlaAudioProcessorEditor.h"

#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace
{
namespace theme = trovik::theme;

juce::Colour chipFill (bool on, bool highlighted, bool down)
{
    juce::Colour fill;
    if (on)
        fill = theme::roleColour (theme::role::surface1).interpolatedWith (theme::roleColour (theme::role::surface2), 0.28f);
    else if (highlighted)
        fill = EditorPainting::blendTowardText (theme::surfaceTintedWithAccent (0.10f), 0.08f);
    else
        fill = theme::surfaceTintedWithAccent (0.06f);

    // The press is blended over whichever fill was chosen, so it shows in both toggle states.
    // Hover alone changes nothing while the button is on.
    return down ? EditorPainting::blendTowardText (fill, 0.16f) : fill;
}

juce::Colour labelColour (bool on, juce::Colour currentFill)
{
    const auto accent = juce::Colour (theme::getState().accentColour);
    const auto readableAccent = theme::readableOnBackground (accent);
    auto colour = on ? readableAccent.interpolatedWith (theme::roleColour (theme::role::text), 0.52f)
                     : theme::roleColour (theme::role::subtext1).interpolatedWith (readableAccent, 0.4f);

    // The colour is first made readable on the resting fill, then on the fill now shown, so hover
    // and press start from the same resting colour.
    colour = theme::adjustForContrast (colour, chipFill (on, false, false), 4.5f);
    // The darkest appearance settles for a lower ratio against the hovered and pressed fills.
    const auto secondRatio = juce::String (theme::currentAppearance().id) == "catppuccin-mocha" ? 3.5f : 4.5f;
    return theme::adjustForContrast (colour, currentFill, secondRatio);
}
} // namespace

void VexlaAudioProcessorEditor::AutoAdvanceButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = getToggleState();
    const auto disabled = !isEnabled();
    const auto width = getWidth();
    const auto height = getHeight();
    const auto area = EditorPainting::insetBounds (width, height);
    const auto accent = juce::Colour (theme::getState().accentColour);

    const auto fill = chipFill (on, highlighted, down);
    g.setColour (disabled ? EditorPainting::scaledAlpha (fill, 0.48f) : fill);
    g.fillRoundedRectangle (area, EditorPainting::cornerRadius);

    if (on)
    {
        g.setColour (accent.withAlpha ((juce::uint8)0xBD));
        g.drawRoundedRectangle (area, EditorPainting::cornerRadius, 1.1f);
    }
    else
    {
        g.setColour (theme::roleColour (theme::role::surface2).withAlpha ((juce::uint8)0xB2));
        g.drawRoundedRectangle (area, EditorPainting::cornerRadius, 1.0f);
    }

    // The vertical sum comes to height / 2 - 4, which centres the 8 px circle: at height 24 it
    // spans 8 to 16.
    const juce::Rectangle<float> indicator (10.0f, (float)(height - 1) / 2.0f + 0.5f - 4.0f, 8.0f, 8.0f);
    if (on)
    {
        g.setColour (accent);
        g.fillEllipse (indicator);
    }
    else
    {
        const auto subtext1 = theme::roleColour (theme::role::subtext1);
        // Light themes measure contrast against an opaque version of the fill.
        g.setColour (theme::getState().palette.isDark ? subtext1.withAlpha ((juce::uint8)0x99)
                                                      : theme::adjustForContrast (subtext1, fill.withAlpha (1.0f), 3.25f));
        g.drawEllipse (indicator, 1.0f);
    }

    auto text = labelColour (on, fill);
    if (disabled)
        text = EditorPainting::scaledAlpha (text, 0.45f);

    // At width 100 the margin is 14, so the text runs from 22 to 92 and clears the indicator,
    // which ends at 18. Below width 30 the margin shrinks, so the text width never turns negative.
    const auto margin = juce::jmin (14, juce::jmax (width - 16, 0));
    g.setColour (text);
    // The font follows the height, 11.6 at height 20, until it reaches the cap of 14.
    g.setFont (juce::Font (juce::jmin (0.58f * (float)height, 14.0f)));
    g.drawFittedText (getButtonText(), 8 + margin, 0, juce::jmax (width - 16, 0) - margin, height, juce::Justification::centred, 1);
}
