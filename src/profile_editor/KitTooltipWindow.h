#pragma once

#include "trovik/ui/RoundedShapes.h"

#include <JuceHeader.h>

class DeviceProfileOverlay;

namespace KitEditorWidgets
{
/** The kit overlay's tooltip window: it shows tips only for undo, redo and Save while the
    overlay is showing and editing, in a rounded card of the theme's colours. */
class KitTooltipWindow : public juce::TooltipWindow
{
public:
    /** Draws the tip as a rounded card with centred bold text. */
    class TooltipLookAndFeel : public trovik::theme::RoundedShapes<juce::LookAndFeel_V4>
    {
    public:
        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    };

    KitTooltipWindow (DeviceProfileOverlay& owner, int delayMs);
    ~KitTooltipWindow() override;

    juce::String getTipFor (juce::Component&) override;

    /** Colours the look-and-feel from the current theme. */
    void refreshColours();

private:
    DeviceProfileOverlay& owner;
    TooltipLookAndFeel tooltipLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitTooltipWindow)
};
} // namespace KitEditorWidgets
