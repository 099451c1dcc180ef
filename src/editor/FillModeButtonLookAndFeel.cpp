/*
 * Paints the fill button in layers: shadow, body, a highlight over the upper part, then the
 * outline, with the label drawn by a separate method. Later layers cover earlier ones, so their
 * order matters. The toggle state picks the colours, and a disabled button gets the same colours
 * with reduced alpha.
 */
#include "editor/EditorPainting.h"
#include "editor/VexlaAudioProcessorEditor.h"

#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

using EditorPainting::cornerRadius;
using EditorPainting::scaledAlpha;

void VexlaAudioProcessorEditor::FillModeButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                                 const juce::Colour&, bool highlighted, bool down)
{
    namespace theme = trovik::theme;

    const auto on = button.getToggleState();
    const auto disabled = !button.isEnabled();
    const auto width = (float)juce::jmax (button.getWidth() - 1, 0);
    const auto height = (float)juce::jmax (button.getHeight() - 1, 0);

    const auto base = button.findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    // Only the on state has a companion colour. The fill and the highlight must both receive the
    // same one.
    const auto companion = on ? button.findColour (juce::TextButton::textColourOnId) : juce::Colours::transparentBlack;
    auto fill = theme::buttonFill (base, on, highlighted, down, companion);
    if (disabled)
        fill = scaledAlpha (fill, 0.48f);

    const auto shadow = theme::getState().palette.isDark ? juce::Colours::black.withAlpha ((juce::uint8)0x33)
                                                         : theme::roleColour (theme::role::text).withAlpha ((juce::uint8)0x17);
    g.setColour (shadow);
    // Same size as the body but one pixel lower, so only its bottom edge shows once the body is
    // drawn.
    g.fillRoundedRectangle (0.5f, 1.5f, width, height, cornerRadius);

    const auto body = EditorPainting::insetBounds (button.getWidth(), button.getHeight());
    g.setColour (fill);
    g.fillRoundedRectangle (body, cornerRadius);

    g.setColour (theme::overlayColour (on, base, companion));
    // Sits one pixel inside the body and covers a little under half its height: a 26-pixel button
    // gives 0.45 * 25 - 2 = 9.25.
    g.fillRoundedRectangle (1.5f, 1.5f, (float)juce::jmax (button.getWidth() - 3, 0),
                            juce::jmax (0.45f * (float)(button.getHeight() - 1) - 2.0f, 0.0f), 3.0f);

    auto outline = button.findColour (fillModeOutlineColourId);
    // The blend keeps the outline's alpha, so the dimming below still works from the original
    // value.
    if (on || highlighted)
        outline = EditorPainting::blendTowardText (outline, 0.1f);
    if (disabled)
        outline = scaledAlpha (outline, 0.55f);
    g.setColour (outline);
    g.drawRoundedRectangle (body, cornerRadius, on ? 1.6f : 1.2f);
}

void VexlaAudioProcessorEditor::FillModeButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    if (!button.isEnabled())
        colour = scaledAlpha (colour, 0.52f);

    g.setColour (colour);
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 13.0f, juce::Font::bold));
    // The one-line limit makes a long label get squeezed or shortened instead of wrapping.
    g.drawFittedText (button.getButtonText(), 6, 1, juce::jmax (button.getWidth() - 12, 0), juce::jmax (button.getHeight() - 2, 0),
                      juce::Justification::centred, 1);
}
