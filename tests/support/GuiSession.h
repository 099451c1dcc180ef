#pragma once

#include <JuceHeader.h>

#include <optional>

/** Support for tests that need a real desktop: support/gui-session.sh runs a command in a virtual
    X server of its own with a window manager (twm) and an XSETTINGS daemon (xsettingsd).

    Two ways in:
    - Tests whose suite name ends in "Window" are run by CTest through the wrapper (one session per
      test, screen 1600 x 1200, theme "Adwaita"); derive them from WindowTest (WindowTest.h).
    - A test that needs its own screen size, theme or TROVIK_OPENGL at start-up runs a child entry
      (ChildProcessEntry.h) in a session of its own with startChildInGuiSession. */
namespace vexla::test
{
struct GuiSessionOptions
{
    int screenWidth = 1600;
    int screenHeight = 1200;
    /** The daemon's Net/ThemeName: "Adwaita" is the light system theme, "Adwaita-dark" the dark. */
    juce::String themeName = "Adwaita";
    /** TROVIK_OPENGL in the child; not set when empty. */
    std::optional<juce::String> openGL;
};

/** Starts the named child entry in a session of its own; its standard output and standard error
    both come back through the child's output. */
std::unique_ptr<juce::ChildProcess> startChildInGuiSession (const juce::String& entry, const juce::StringArray& args,
                                                            const GuiSessionOptions& options);

/** True inside gui-session.sh. */
bool isInGuiSession();

/** Gives the session's settings daemon a new theme name and makes it reload (JUCE then reports the
    change of dark mode to its listeners). False outside a session. */
bool setSessionThemeName (const juce::String& themeName);

/** Puts the component on the desktop as a window of its own, visible, and runs the message loop
    until the window manager has mapped it. False when that takes longer than the timeout. */
bool showOnDesktop (juce::Component& component, int timeoutMs = 10000);

/** Delivers a key press to the window holding the component, as the window system would: to the
    focused component and its parents, and a Tab nobody takes moves the keyboard focus. */
bool pressKey (juce::Component& inWindow, const juce::KeyPress& key);

/** A click (down and up) at a point of the component, delivered through its window; a left
    click unless another button's modifier is given. */
void click (juce::Component& target, juce::Point<int> position,
            juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier);

/** Moves the pointer (no button held) to a point of the component: the real pointer, and the same
    motion delivered through its window, so the move counts even while the window manager is still
    placing the window. */
void moveMouse (juce::Component& target, juce::Point<int> position);

/** Sets an environment variable (or removes it, for an empty optional) while the object lives. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* name, const std::optional<juce::String>& value);
    ~ScopedEnvironmentVariable();

private:
    juce::String name;
    std::optional<juce::String> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironmentVariable)
};
} // namespace vexla::test
