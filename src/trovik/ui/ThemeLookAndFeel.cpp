/*
 * Translates palette roles into JUCE colour ids in two passes. A V4 look and feel first gets a
 * whole colour scheme, then the table overwrites the ids it names with finer choices. The roles
 * are resolved to plain colours during the call, so a caller has to run it again once the palette
 * has changed.
 */
#include "trovik/ui/ThemeLookAndFeel.h"

#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace trovik::theme
{
// A look and feel that is not a LookAndFeel_V4 skips the scheme and gets only the table. The nine
// scheme colours are matched by position: window, widget and menu background, outline, default
// text, default fill, highlighted text, highlighted fill and menu text. Swapping two of them
// compiles but colours the wrong parts.
void applyToLookAndFeel (juce::LookAndFeel& lookAndFeel)
{
    const auto c = [] (int colourRole)
    { return roleColour (colourRole); };

    // The scheme resets every standard colour, so it must come before the ids below.
    if (auto* v4 = dynamic_cast<juce::LookAndFeel_V4*> (&lookAndFeel))
        v4->setColourScheme ({c (role::base), c (role::surface0), c (role::mantle), c (role::surface2), c (role::text),
                              c (role::mauve), c (role::text), c (role::surface1), c (role::text)});

    // Used as it is for focus outlines and the slider thumb. The outline of a label being edited
    // instead goes through adjustForContrast against mantle, the background set for that state.
    const auto mapped13 = c (mapRoleForAppearance (role::lavender));
    const auto mantle = c (role::mantle);
    // Alpha 0x4c is 76 of 255, about 30 percent. The text colour is the same inside and outside a
    // selection, so the highlight has to stay faint enough to read through.
    const auto subtleHighlight = c (role::overlay2).withAlpha ((juce::uint8)0x4c);

    // Ids that are not listed keep what the scheme gave them, or their earlier value when no
    // scheme was set. Backgrounds and the text drawn on them are chosen as pairs, for example
    // surface1 with readableTextOnSurface1 for the highlighted popup item, so change both
    // together.
    const std::pair<int, juce::Colour> colours[] = {
        {juce::ResizableWindow::backgroundColourId, c (role::base)},
        {juce::DocumentWindow::textColourId, c (role::text)},
        {juce::AlertWindow::backgroundColourId, c (role::base)},
        {juce::AlertWindow::textColourId, c (role::text)},
        {juce::AlertWindow::outlineColourId, c (role::surface2)},
        {juce::TextButton::buttonColourId, c (role::surface0)},
        {juce::TextButton::buttonOnColourId, c (role::surface1)},
        {juce::TextButton::textColourOffId, c (role::text)},
        {juce::TextButton::textColourOnId, c (role::text)},
        {juce::ToggleButton::textColourId, c (role::text)},
        {juce::ToggleButton::tickColourId, c (role::mauve)},
        {juce::ToggleButton::tickDisabledColourId, c (role::overlay0)},
        {juce::HyperlinkButton::textColourId, readableOnBackground (c (role::blue))},
        {juce::Label::textColourId, c (role::text)},
        {juce::Label::backgroundColourId, transparentBlack},
        {juce::Label::outlineColourId, transparentBlack},
        {juce::Label::textWhenEditingColourId, c (role::text)},
        {juce::Label::backgroundWhenEditingColourId, mantle},
        {juce::Label::outlineWhenEditingColourId, adjustForContrast (mapped13, mantle, 3.0f)},
        {juce::TextEditor::backgroundColourId, mantle},
        {juce::TextEditor::textColourId, c (role::text)},
        {juce::TextEditor::highlightColourId, subtleHighlight},
        {juce::TextEditor::highlightedTextColourId, c (role::text)},
        {juce::TextEditor::outlineColourId, c (role::surface2)},
        {juce::TextEditor::focusedOutlineColourId, mapped13},
        {juce::TextEditor::shadowColourId, transparentBlack},
        {juce::CaretComponent::caretColourId, adjustForContrast (c (role::rosewater), mantle, 3.0f)},
        {juce::ComboBox::backgroundColourId, c (role::surface0)},
        {juce::ComboBox::buttonColourId, c (role::surface0)},
        {juce::ComboBox::textColourId, c (role::text)},
        {juce::ComboBox::outlineColourId, c (role::overlay2)},
        {juce::ComboBox::arrowColourId, c (role::subtext0)},
        {juce::ComboBox::focusedOutlineColourId, mapped13},
        {juce::PopupMenu::backgroundColourId, mantle.withAlpha ((juce::uint8)0xfe)},
        {juce::PopupMenu::textColourId, c (role::text)},
        {juce::PopupMenu::headerTextColourId, c (role::subtext0)},
        {juce::PopupMenu::highlightedBackgroundColourId, c (role::surface1)},
        {juce::PopupMenu::highlightedTextColourId, readableTextOnSurface1()},
        {juce::ScrollBar::thumbColourId, c (role::overlay2)},
        {juce::ScrollBar::trackColourId, transparentBlack},
        {juce::ScrollBar::backgroundColourId, transparentBlack},
        {juce::ListBox::backgroundColourId, mantle},
        {juce::ListBox::outlineColourId, c (role::surface2)},
        {juce::ListBox::textColourId, c (role::text)},
        {juce::TooltipWindow::backgroundColourId, mantle},
        {juce::TooltipWindow::textColourId, c (role::text)},
        {juce::TooltipWindow::outlineColourId, c (role::surface2)},
        {juce::Slider::backgroundColourId, c (role::surface1)},
        {juce::Slider::trackColourId, c (role::mauve)},
        {juce::Slider::thumbColourId, mapped13},
        {juce::Slider::rotarySliderFillColourId, c (role::mauve)},
        {juce::Slider::rotarySliderOutlineColourId, c (role::surface1)},
        {juce::Slider::textBoxTextColourId, c (role::text)},
        {juce::Slider::textBoxBackgroundColourId, mantle},
        {juce::Slider::textBoxHighlightColourId, subtleHighlight},
        {juce::Slider::textBoxOutlineColourId, c (role::surface2)},
        {juce::GroupComponent::outlineColourId, c (role::surface2)},
        {juce::GroupComponent::textColourId, c (role::subtext1)},
        {juce::DrawableButton::textColourId, c (role::text)},
        {juce::DrawableButton::textColourOnId, c (role::text)},
    };

    // Setting an id again replaces its value, so repeated calls do not pile up. A colour set
    // directly on a component still wins over the one stored here.
    for (const auto& [id, colour] : colours)
        lookAndFeel.setColour (id, colour);
}
} // namespace trovik::theme
