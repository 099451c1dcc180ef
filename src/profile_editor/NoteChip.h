#pragma once

#include <JuceHeader.h>

namespace KitEditorWidgets
{
/** A small rounded badge with a MIDI note number, in the colour its owner gives it
    (juce::Label::textColourId): faint normally, stronger when selected, solid when hovered. */
class NoteChip : public juce::Label
{
public:
    NoteChip() = default;
    ~NoteChip() override;

    void paint (juce::Graphics&) override;

    bool selected = false; ///< the default or current note
    bool hovered = false;  ///< the note under the mouse

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteChip)
};
} // namespace KitEditorWidgets
