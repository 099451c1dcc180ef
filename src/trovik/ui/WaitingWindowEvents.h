#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** Hands the window system's events that wait in the client's queue to the windows, once per
    display refresh of the given window. JUCE reads events only when the display connection becomes
    readable; an event read ahead by another call on that connection (the OpenGL thread, a paint
    waiting for its completion) otherwise waits for the next unrelated event, so an idle window
    would miss its own mapping, clicks and key presses. */
class WaitingWindowEvents
{
public:
    explicit WaitingWindowEvents (juce::Component& window);

    /** Dispatches every event waiting in the queue; false when none waited (or there is no display). */
    static bool dispatch();

private:
    juce::VBlankAttachment refresh;

    JUCE_DECLARE_NON_COPYABLE (WaitingWindowEvents)
};
} // namespace trovik
