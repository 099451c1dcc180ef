/*
 * Paints a text field's background and outline from the same rounded rectangle, so the fill and
 * the line meet at the edge. The colours come from the editor itself, which lets each field set
 * its own.
 */
#include "trovik/services/RoundedInputLookAndFeel.h"

namespace trovik
{
namespace
{
juce::Rectangle<float> inputShape (int width, int height)
{
    return {0.5f, 0.5f, (float)width - 1.0f, (float)height - 1.0f};
}
} // namespace

void RoundedInputLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (inputShape (width, height), 6.0f);
}

void RoundedInputLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A read-only field keeps the thin, plain outline even when it or a child has the focus.
    const bool focused = editor.hasKeyboardFocus (true) && !editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (inputShape (width, height), 6.0f, focused ? 2.0f : 1.0f);
}
} // namespace trovik
