#pragma once

#include "trovik/ui/RoundedShapes.h"

namespace trovik
{
/** Text fields with a corner of 6 and an outline that thickens while the field has the focus. */
class RoundedInputLookAndFeel : public theme::RoundedShapes<juce::LookAndFeel_V4>
{
public:
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
};
} // namespace trovik
