#pragma once

#include <JuceHeader.h>

/** Focus outlines show only while the user navigates with the keyboard: Tab switches them on,
    the next click switches them off. */
namespace trovik::KeyboardNavigationFocus
{
/** True after Tab until the next mouse-down; shared by every window of the process (message
    thread only). Focus-outline painters draw only while it is set. */
extern bool active;

/** Watches one window: Tab anywhere in it sets the flag, a mouse-down anywhere in it clears it,
    and each change repaints the focused control so its outline appears or goes. */
class Tracker : public juce::MouseListener,
                public juce::KeyListener
{
public:
    explicit Tracker (juce::Component& componentToTrack);
    ~Tracker() override;

    /** Never consumes the key: Tab still moves the focus. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::Component& tracked;

    JUCE_DECLARE_NON_COPYABLE (Tracker)
};
} // namespace trovik::KeyboardNavigationFocus
