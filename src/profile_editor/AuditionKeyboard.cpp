#include "profile_editor/AuditionKeyboard.h"

namespace KitEditorWidgets
{
AuditionKeyboard::AuditionKeyboard (juce::MidiKeyboardState& state)
    : juce::MidiKeyboardComponent (state, juce::KeyboardComponentBase::horizontalKeyboard)
{
}

AuditionKeyboard::~AuditionKeyboard() = default;
} // namespace KitEditorWidgets
