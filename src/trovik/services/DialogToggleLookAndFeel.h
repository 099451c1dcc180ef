#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** The consent and attachment toggles of the service dialogs: a 15-pixel rounded box with a drawn
    tick and bold text beside it; half strength while disabled. */
class DialogToggleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit DialogToggleLookAndFeel (float textHeight);

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

private:
    const float textHeight;
};
} // namespace trovik
