#pragma once

#include <JuceHeader.h>

namespace KitEditorWidgets
{
/** The last entry of the kit editor's sound list: records a note for a new sound. Its text is
    "+ Add sound", or "Cancel" while a new sound is being recorded; a hint line below says what a
    click does. */
class AddSoundRow : public juce::TextButton
{
public:
    AddSoundRow() = default;

    static constexpr const char* cancelText = "Cancel";

    /** The hint line under a title: what a click on the row does. */
    static juce::String hintFor (const juce::String& buttonText);

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddSoundRow)
};
} // namespace KitEditorWidgets
