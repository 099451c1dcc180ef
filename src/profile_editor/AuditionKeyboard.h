#pragma once

#include <JuceHeader.h>

#include <functional>

namespace KitEditorWidgets
{
/** The kit editor's on-screen keyboard for auditioning notes, built on the overlay's keyboard
    state. A mouse press holds one key down (heldNote) until it is released. */
class AuditionKeyboard : public juce::MidiKeyboardComponent
{
public:
    explicit AuditionKeyboard (juce::MidiKeyboardState& state);
    ~AuditionKeyboard() override;

    /** A key was pressed, with its note. */
    std::function<void (int note)> onNoteDown;
    /** The note under the mouse changed; -1 for none. */
    std::function<void (int note)> onHoverNote;
    /** The held key was released. */
    std::function<void()> onNoteUp;

    int heldNote = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuditionKeyboard)
};
} // namespace KitEditorWidgets
