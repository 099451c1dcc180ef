#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** A text button of the kit: it takes keyboard focus by Tab but not by a click, shows the pointing
    hand, and draws its focus outline only after keyboard navigation (a click hides it again). */
class FocusRingButton : public juce::TextButton
{
public:
    FocusRingButton();

    void focusGained (FocusChangeType cause) override;
    void mouseDown (const juce::MouseEvent& event) override;

    /** The outline shows: focus came by Tab and this button still holds it. */
    bool isFocusRingShowing() const;

protected:
    /** The standard text-button painting, then a 2 px square outline while the ring shows. */
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** Outline on the bounds inset by 1 px, in the button's text colour. */
    void drawFocusRing (juce::Graphics& g, float cornerSize);

    bool focusRingVisible = false;
};
} // namespace trovik
