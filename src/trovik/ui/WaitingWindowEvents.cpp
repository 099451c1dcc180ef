// JUCE's X11 types and its display connection are declared only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "trovik/ui/WaitingWindowEvents.h"

#if JUCE_LINUX
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace trovik
{
WaitingWindowEvents::WaitingWindowEvents (juce::Component& window)
    : refresh (&window, []
               { dispatch(); })
{
}

bool WaitingWindowEvents::dispatch()
{
#if JUCE_LINUX
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    // Counting what was already read neither reads nor writes the connection.
    auto& x11 = *juce::X11Symbols::getInstance();
    if (x11.xEventsQueued (display, QueuedAlready) <= 0)
        return false;

    // The connection's own handler: it takes the display lock and drains the whole queue.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11.xConnectionNumber (display));
    return true;
#else
    return false;
#endif
}
} // namespace trovik
