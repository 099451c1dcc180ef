#pragma once

#include "trovik/ui/RoundedShapes.h"

namespace trovik
{
/** The help dialog's look: the theme's rounded shapes, with the close, copy and icon buttons as
    quiet rounded fills. */
class HelpDialogLookAndFeel : public theme::RoundedShapes<juce::LookAndFeel_V4>
{
public:
    /** Takes the current theme's colours. */
    void applyColours();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
};
} // namespace trovik
