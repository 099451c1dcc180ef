#pragma once

#include <JuceHeader.h>

namespace KitEditorWidgets
{
/** Selects an instrument row of the kit editor: the row's name on top (bold while the row is
    selected, that is while toggled on), its note chips below as children that ignore the mouse. */
class SoundSelectButton : public juce::TextButton
{
public:
    SoundSelectButton() = default;

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundSelectButton)
};
} // namespace KitEditorWidgets
