/*
 * Shows the kit overlay's tips through a look-and-feel of its own. JUCE asks getTipFor for the
 * text under the mouse; the overlay can veto it there, and a tip that passes is painted by
 * drawTooltip. drawTooltip takes its colours from the look-and-feel, where refreshColours puts
 * them. The constructor does not call refreshColours, so the owner has to, and again when the
 * theme changes.
 */
#include "profile_editor/KitTooltipWindow.h"

#include "profile_editor/DeviceProfileOverlay.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"

namespace KitEditorWidgets
{
void KitTooltipWindow::TooltipLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float)width, (float)height, 4.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // Inset by half a pixel so that the 1 px stroke stays inside: at width 100 it runs from 0.5 to
    // 99.5.
    g.drawRoundedRectangle (0.5f, 0.5f, (float)juce::jmax (width - 1, 0), (float)juce::jmax (height - 1, 0), 4.0f, 1.0f);

    juce::AttributedString layoutText;
    layoutText.setJustification (juce::Justification::centred);
    // JUCE's stock tooltip measuring also uses 13 px bold and a 400 px limit; other values here
    // could make the text outgrow its window.
    layoutText.append (text, juce::Font (13.0f, juce::Font::bold), findColour (juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (layoutText, 400.0f);
    layout.draw (g, {0.0f, 0.0f, (float)width, (float)height});
}

KitTooltipWindow::KitTooltipWindow (DeviceProfileOverlay& overlay, int delayMs)
    : juce::TooltipWindow (&overlay, delayMs), owner (overlay)
{
    setLookAndFeel (&tooltipLookAndFeel);
}

KitTooltipWindow::~KitTooltipWindow()
{
    // The look-and-feel member dies after this body: the window must let go of it first.
    setLookAndFeel (nullptr);
}

juce::String KitTooltipWindow::getTipFor (juce::Component& component)
{
    // An empty tip makes JUCE show no window.
    if (!owner.showsTooltipFor (component))
        return {};
    return juce::TooltipWindow::getTipFor (component);
}

void KitTooltipWindow::refreshColours()
{
    namespace role = trovik::theme::role;
    trovik::theme::applyToLookAndFeel (tooltipLookAndFeel);
    // Set after the theme is applied, so that these three colours win.
    tooltipLookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, trovik::theme::roleColour (role::surface0));
    tooltipLookAndFeel.setColour (juce::TooltipWindow::textColourId, trovik::theme::roleColour (role::text));
    tooltipLookAndFeel.setColour (juce::TooltipWindow::outlineColourId, trovik::theme::roleColour (role::overlay2));
}
} // namespace KitEditorWidgets
