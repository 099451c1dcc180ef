#pragma once

#include <JuceHeader.h>

namespace KitEditorWidgets
{
/** A sound's name that opens its rename on a click, Return or F2, underlined while the mouse is
    over it or keyboard focus is shown on it. */
class SoundNameLabel : public juce::Label
{
public:
    SoundNameLabel() = default;
    ~SoundNameLabel() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Renames the sound; set by the owner. */
    std::function<void()> onActivate;
    bool hovered = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundNameLabel)
};
} // namespace KitEditorWidgets
