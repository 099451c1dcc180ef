/*
 * Remembers in focusRingVisible how the button was last reached, and outlines it while that flag
 * is set and the button has focus. Subclasses that replace paintButton have to call drawFocusRing
 * themselves.
 */
#include "trovik/ui/FocusRingButton.h"

namespace trovik
{
FocusRingButton::FocusRingButton()
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void FocusRingButton::focusGained (FocusChangeType cause)
{
    // A direct focus change matches neither case, so the ring returns as it last was.
    if (cause == focusChangedByTabKey)
        focusRingVisible = true;
    else if (cause == focusChangedByMouseClick)
        focusRingVisible = false;

    juce::TextButton::focusGained (cause);
}

void FocusRingButton::mouseDown (const juce::MouseEvent& event)
{
    // Clicks do not move keyboard focus here, so focusGained is not called for them; a ring left
    // by an earlier Tab has to be cleared in this place.
    focusRingVisible = false;
    repaint();
    juce::TextButton::mouseDown (event);
}

bool FocusRingButton::isFocusRingShowing() const
{
    // Losing focus does not clear the flag, so the current focus is checked too.
    return focusRingVisible && hasKeyboardFocus (false);
}

void FocusRingButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    juce::TextButton::paintButton (g, highlighted, down);
    drawFocusRing (g, 0.0f);
}

void FocusRingButton::drawFocusRing (juce::Graphics& g, float cornerSize)
{
    if (!isFocusRingShowing())
        return;

    // A 100 x 24 button gives an outline area of 98 x 22; jmax stops tiny buttons from producing a
    // negative size.
    const auto area = juce::Rectangle<float> (1.0f, 1.0f,
                                              (float)juce::jmax (getWidth() - 2, 0),
                                              (float)juce::jmax (getHeight() - 2, 0));
    g.setColour (findColour (juce::TextButton::textColourOffId));
    if (cornerSize > 0.0f)
        g.drawRoundedRectangle (area, cornerSize, 2.0f);
    else
        g.drawRect (area, 2.0f);
}
} // namespace trovik
