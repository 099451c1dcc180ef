#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** The welcome card's "Continue" button: a rounded fill, outlined in the accent colour when the
    button's property "isPrimary" is set. */
class WelcomeButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
};
} // namespace trovik
