// Before the X11 headers, whose macros (None, Bool) collide with its own names.
#include <gtest/gtest.h>

// JUCE's X11 types and its display connection are declared only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "support/MessageLoop.h"
#include "support/WindowTest.h"
#include "trovik/ui/WaitingWindowEvents.h"

#include <optional>

namespace
{
struct CloseCountingWindow : juce::Component
{
    void userTriedToCloseWindow() override { ++closeRequests; }
    int closeRequests = 0;
};

/** Sends the window a close request from the window manager, then waits for the server as a paint
    or the OpenGL thread does: the event is read into the client's queue and the connection has
    nothing more to read. */
void readCloseRequestAhead (juce::Component& window)
{
    auto& windowSystem = *juce::XWindowSystem::getInstance();
    auto& x11 = *juce::X11Symbols::getInstance();
    auto* display = windowSystem.getDisplay();
    const auto handle = (::Window)window.getPeer()->getNativeHandle();

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = handle;
    event.xclient.message_type = windowSystem.getAtoms().protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)windowSystem.getAtoms().protocolList[juce::XWindowSystemUtilities::Atoms::DELETE_WINDOW];

    juce::XWindowSystemUtilities::ScopedXLock lock;
    x11.xSendEvent (display, handle, False, NoEventMask, &event);
    x11.xSync (display, False);
}
} // namespace

struct WaitingWindowEventsWindow : vexla::test::WindowTest
{
};

TEST_F (WaitingWindowEventsWindow, AnEventReadAheadReachesTheWindowAtTheNextRefresh)
{
    CloseCountingWindow window;
    window.setSize (300, 200);
    ASSERT_TRUE (show (window));
    vexla::test::runMessageLoopFor (300);

    // As JUCE has it, the event waits in the queue while nothing else arrives (the tests' own
    // message loop hands such events over, so JUCE's loop runs bare here).
    readCloseRequestAhead (window);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    ASSERT_EQ (window.closeRequests, 0);

    std::optional<trovik::WaitingWindowEvents> waitingEvents;
    waitingEvents.emplace (window);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (window.closeRequests, 1);

    // Nothing waits any more.
    EXPECT_FALSE (trovik::WaitingWindowEvents::dispatch());
}
