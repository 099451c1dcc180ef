/*
 * Draws the editor's buttons, text fields, bubbles, combo boxes and labels with one shared corner
 * radius. Each method takes its colours from the component being drawn, so colours set on a
 * component take effect here, and most shapes go through insetBounds() to leave room for their
 * outline. Disabled components are mostly shown by lowering alpha. Drawable buttons, combo box
 * menus and labels without a background or outline build on the stock LookAndFeel_V2 behaviour.
 */
#include "editor/EditorPainting.h"
#include "editor/VexlaAudioProcessorEditor.h"

#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ViewportClip.h"

using EditorPainting::cornerRadius;
using EditorPainting::insetBounds;
using EditorPainting::scaledAlpha;

// A flag kept in a button's own properties. drawButtonBackground() hands it to the hover and press
// tints, and a button without it counts as false.
const juce::Identifier VexlaAudioProcessorEditor::EditorButtonLookAndFeel::accentLabelProperty{"vexlaAccentLabel"};

namespace
{
/** A rounded rectangle whose corners stay square where the button joins a neighbour. */
juce::Path buttonShape (const juce::Button& button, juce::Rectangle<float> area)
{
    const auto left = button.isConnectedOnLeft();
    const auto right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop();
    const auto bottom = button.isConnectedOnBottom();

    juce::Path shape;
    // A corner is rounded only if neither of the sides that meet there is connected. A button
    // joined on its left gets square corners at top left and bottom left and keeps the two on the
    // right round.
    shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerRadius, cornerRadius,
                               !(top || left), !(top || right), !(bottom || left), !(bottom || right));
    return shape;
}

juce::Colour buttonTextColour (const juce::Button& button, bool on)
{
    // The text colour ids belong to TextButton, so other kinds of button pass transparent black to
    // the tint.
    if (dynamic_cast<const juce::TextButton*> (&button) == nullptr)
        return juce::Colours::transparentBlack;
    return button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
}
} // namespace

void VexlaAudioProcessorEditor::EditorButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                               const juce::Colour& backgroundColour,
                                                                               bool highlighted, bool down)
{
    trovik::theme::clipToViewportVisibleArea (g, button);

    const auto on = button.getToggleState();
    const auto onColour = button.findColour (juce::TextButton::buttonOnColourId);
    auto fill = on ? onColour : backgroundColour;
    const auto textColour = buttonTextColour (button, on);
    const auto accent = (bool)button.getProperties().getWithDefault (accentLabelProperty, false);

    // The two tints add up: a pressed button gets the 0.08 step and then the 0.16 step on top of
    // it. A button held down with the pointer outside it gets neither.
    if (highlighted)
        fill = trovik::theme::tintTowardText (fill, textColour, accent, 0.08f);
    if (highlighted && down)
        fill = trovik::theme::tintTowardText (fill, textColour, accent, 0.16f);

    const auto disabled = !button.isEnabled();
    // Dimmed after the tints, so the outline derived from the fill below starts from the dimmed
    // colour.
    if (disabled)
        fill = scaledAlpha (fill, 0.48f);

    const auto shape = buttonShape (button, insetBounds (button.getWidth(), button.getHeight()));
    g.setColour (fill);
    g.fillPath (shape);

    // A button that is on is outlined in its plain on colour, untouched by tints or dimming of the
    // fill, and with a thicker line. Otherwise the outline follows the fill as it now stands.
    const auto outline = on ? onColour : EditorPainting::blendTowardText (fill, 0.35f);
    g.setColour (scaledAlpha (outline, disabled ? 0.34f : 0.7f));
    g.strokePath (shape, juce::PathStrokeType (on ? 1.4f : 1.0f));
}

void VexlaAudioProcessorEditor::EditorButtonLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                                                             bool highlighted, bool down)
{
    // The rounded clip must end with this method, or it would also cut whatever is drawn next in
    // the same context.
    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (button.getLocalBounds().toFloat(), cornerRadius);
    g.reduceClipRegion (clip);
    juce::LookAndFeel_V2::drawDrawableButton (g, button, highlighted, down);
}

void VexlaAudioProcessorEditor::EditorButtonLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                                                   juce::TextEditor& editor)
{
    auto colour = editor.findColour (juce::TextEditor::backgroundColourId);
    // Theme colours carry alpha FE as a marker; a text field must still paint solid.
    if (colour.getAlpha() == 0xFE)
        colour = colour.withAlpha ((juce::uint8)0xFF);
    // Has to follow the marker test: once the alpha is scaled it no longer equals FE, and the
    // marker would go unnoticed.
    if (!editor.isEnabled())
        colour = scaledAlpha (colour, 0.48f);

    g.setColour (colour);
    g.fillRoundedRectangle (insetBounds (width, height), cornerRadius);
}

void VexlaAudioProcessorEditor::EditorButtonLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                                                                juce::TextEditor& editor)
{
    // The argument true counts focus held by a child of the editor as well.
    const auto focused = editor.hasKeyboardFocus (true);
    auto colour = editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId);
    if (!editor.isEnabled())
        colour = scaledAlpha (colour, 0.42f);

    g.setColour (colour);
    g.drawRoundedRectangle (insetBounds (width, height), cornerRadius, focused ? 1.5f : 1.0f);
}

void VexlaAudioProcessorEditor::EditorButtonLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble,
                                                                     const juce::Point<float>& tip,
                                                                     const juce::Rectangle<float>& body)
{
    // Moved in by half a unit on each side so that the 1 unit outline stays within the body; a
    // body smaller than that gives zero, not a negative size.
    const juce::Rectangle<float> bodyArea (body.getX() + 0.5f, body.getY() + 0.5f,
                                           juce::jmax (0.0f, body.getWidth() - 1.0f), juce::jmax (0.0f, body.getHeight() - 1.0f));
    // The area the arrow may reach is the body stretched to include a 1 by 1 square at the tip. An
    // empty body is passed on unstretched.
    const auto maximumArea = (body.getWidth() > 0.0f && body.getHeight() > 0.0f)
                                 ? body.getUnion ({tip.x, tip.y, 1.0f, 1.0f})
                                 : body;
    // The arrow's base is a fifth of the shorter side, at most 15. A body of 200 by 40 gives 8,
    // and the limit applies once the shorter side exceeds 75.
    const auto arrowBaseWidth = juce::jmin (0.2f * body.getHeight(), 0.2f * body.getWidth(), 15.0f);

    juce::Path shape;
    shape.addBubble (bodyArea, maximumArea, tip, cornerRadius, arrowBaseWidth);

    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (shape);
    g.setColour (bubble.findColour (juce::BubbleComponent::outlineColourId));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void VexlaAudioProcessorEditor::EditorButtonLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int,
                                                                       int, int, juce::ComboBox& box)
{
    const auto area = insetBounds (width, height);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (area, cornerRadius);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, cornerRadius, 1.0f);

    // The chevron is centred in a zone of 20 at the right edge, or in the whole width if the box
    // is narrower. A box of 100 by 24 puts the centre at 90, 12, so the line runs from 86, 10
    // through 90, 16 to 94, 10.
    const auto zoneWidth = juce::jmin (width, 20);
    const auto quarter = height / 4;
    const auto cx = juce::jmax (0, (width - zoneWidth) + zoneWidth / 2);
    const auto cy = juce::jmax (0, quarter + (height - 2 * quarter) / 2);

    juce::Path chevron;
    chevron.startNewSubPath ((float)(cx - 4), (float)(cy - 2));
    chevron.lineTo ((float)cx, (float)(cy + 4));
    chevron.lineTo ((float)(cx + 4), (float)(cy - 2));

    const auto arrowAlpha = (juce::uint8) (box.isEnabled() ? 0xE6 : 0x33);
    // Replaces the alpha of the arrow colour, so any transparency set on that colour has no effect
    // here.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (arrowAlpha));
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::PopupMenu::Options VexlaAudioProcessorEditor::EditorButtonLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                                                             juce::Label& label)
{
    // The stock options are built first and then adjusted, so what JUCE sets for the box, such as
    // its target component, is the starting point.
    return trovik::PopupMenuPlacement::adjustOptions (juce::LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label));
}

void VexlaAudioProcessorEditor::EditorButtonLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto background = label.findColour (juce::Label::backgroundColourId);
    const auto outline = label.findColour (juce::Label::outlineColourId);
    // Only a label with something visible behind its text needs the rounded drawing; the rest take
    // the stock path.
    if (background.getAlpha() == 0 && outline.getAlpha() == 0)
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }

    const auto alphaFactor = label.isEnabled() ? 1.0f : 0.5f;
    const auto width = label.getWidth();
    const auto height = label.getHeight();

    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, (float)width, (float)height, cornerRadius);

    // While the label is being edited its text editor shows the text, and drawing it here too
    // could show it twice.
    if (!label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        // As many whole lines as fit, but at least one: an area 30 high with a font of 14 gives 2,
        // and one 10 high still gives 1.
        const auto maxLines = juce::jmax (1, (int)std::floor ((float)textArea.getHeight() / font.getHeight()));

        g.setColour (scaledAlpha (label.findColour (juce::Label::textColourId), alphaFactor));
        g.setFont (font);
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(), maxLines, label.getMinimumHorizontalScale());
    }

    g.setColour (scaledAlpha (outline, alphaFactor));
    g.drawRoundedRectangle (insetBounds (width, height), cornerRadius, 1.0f);
}
