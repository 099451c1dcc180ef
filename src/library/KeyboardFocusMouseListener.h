#pragma once

#include <JuceHeader.h>

/** Gives the editor the keyboard focus after any click inside it, except a click in a text
    field, so its shortcuts keep working after buttons and cards are used. */
class KeyboardFocusMouseListener : public juce::MouseListener
{
public:
    explicit KeyboardFocusMouseListener (juce::Component& editorToFocus);

    void mouseDown (const juce::MouseEvent& event) override;

private:
    juce::Component* editor;
};
