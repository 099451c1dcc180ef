/*
 * Moves keyboard focus to a stored component on mouse presses outside text editors; that component
 * must outlive the listener's use.
 */
#include "library/KeyboardFocusMouseListener.h"

KeyboardFocusMouseListener::KeyboardFocusMouseListener (juce::Component& editorToFocus)
    : editor (&editorToFocus)
{
}

void KeyboardFocusMouseListener::mouseDown (const juce::MouseEvent& event)
{
    // The click may land on a child inside the text editor, so the parents are checked too.
    for (auto* component = event.originalComponent; component != nullptr; component = component->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (component) != nullptr)
            return;

    editor->grabKeyboardFocus();
}
