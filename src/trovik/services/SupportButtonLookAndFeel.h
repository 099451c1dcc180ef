#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** The support card's Cancel and Send buttons: rounded fills that fade while disabled. */
class SupportButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
};
} // namespace trovik
