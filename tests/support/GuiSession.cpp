/*
 * Starts test children inside a GUI session through a wrapper script, and gives the code running
 * there the means to act on it: changing the theme name, showing a component, and sending keys and
 * mouse events. Input goes straight to the window's JUCE peer, so a component must be on the
 * desktop before it can receive any. ScopedEnvironmentVariable changes a variable for the length
 * of a scope.
 */
#include "support/GuiSession.h"

#include "support/ChildProcessEntry.h"
#include "support/MessageLoop.h"

#include <csignal>
#include <cstdlib>

namespace vexla::test
{
namespace
{
juce::File wrapperScript()
{
    return juce::File (VEXLA_TEST_SOURCE_DIR).getChildFile ("support/gui-session.sh");
}

juce::String environmentValue (const char* name)
{
    const auto* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

// No value removes the variable, while an empty string leaves it set but empty.
void setEnvironment (const juce::String& name, const std::optional<juce::String>& value)
{
    if (value.has_value())
        ::setenv (name.toRawUTF8(), value->toRawUTF8(), 1);
    else
        ::unsetenv (name.toRawUTF8());
}

struct MappedWatcher : juce::ComponentListener
{
    void componentBroughtToFront (juce::Component&) override { mapped = true; }
    bool mapped = false;
};
} // namespace

std::unique_ptr<juce::ChildProcess> startChildInGuiSession (const juce::String& entry, const juce::StringArray& args,
                                                            const GuiSessionOptions& options)
{
    juce::StringArray command{wrapperScript().getFullPathName(),
                              "--screen", juce::String (options.screenWidth) + "x" + juce::String (options.screenHeight),
                              "--theme", options.themeName,
                              "--",
                              "/usr/bin/env"};
    // env either sets the variable or removes it with -u, so a value in the test's own environment
    // does not reach the child by accident.
    if (options.openGL.has_value())
        command.add ("TROVIK_OPENGL=" + *options.openGL);
    else
        command.addArray ({"-u", "TROVIK_OPENGL"});
    command.addArray (childCommand (entry, args));

    auto child = std::make_unique<juce::ChildProcess>();
    if (!child->start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return nullptr;
    return child;
}

bool isInGuiSession()
{
    return environmentValue ("VEXLA_GUI_SESSION") == "1";
}

bool setSessionThemeName (const juce::String& themeName)
{
    const auto file = environmentValue ("VEXLA_XSETTINGS_FILE");
    const auto pid = environmentValue ("VEXLA_XSETTINGS_PID").getIntValue();
    // A missing or non-numeric pid reads as 0. kill would send the signal to a whole process group
    // for 0, so such values stop here.
    if (!isInGuiSession() || file.isEmpty() || pid <= 0)
        return false;

    if (!juce::File (file).replaceWithText ("Net/ThemeName \"" + themeName + "\"\n"))
        return false;
    // Sent after the write, so a process that reads the file on SIGHUP finds the new name. Success
    // means that the signal was sent, not that the theme has changed.
    return ::kill (pid, SIGHUP) == 0;
}

bool showOnDesktop (juce::Component& component, int timeoutMs)
{
    // twm maps the window asynchronously; JUCE reports the MapNotify as "brought to front".
    MappedWatcher watcher;
    // Added before the window exists, so the notification cannot be missed.
    component.addComponentListener (&watcher);
    component.setVisible (true);
    component.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    const auto shown = runMessageLoopUntil ([&]
                                            { return watcher.mapped && component.isShowing(); },
                                            timeoutMs);
    // The watcher lives on this stack frame, so it must be detached on timeout as well as on
    // success.
    component.removeComponentListener (&watcher);
    return shown;
}

// The component only selects the window; JUCE's peer passes the key on according to keyboard
// focus. Returns false without a peer or when nothing used the key.
bool pressKey (juce::Component& inWindow, const juce::KeyPress& key)
{
    auto* peer = inWindow.getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}

void click (juce::Component& target, juce::Point<int> position, juce::ModifierKeys button)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return;

    // The peer expects positions relative to its own component: for an untransformed target at
    // (20, 30) in the window, (5, 5) becomes (25, 35).
    const auto where = peer->getComponent().getLocalPoint (&target, position).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, button,
                            juce::MouseInputSource::defaultPressure, 0.0f, now);
    // Empty modifiers mean that no button is held, which turns this second event into the release,
    // stamped 10 ms after the press.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, now + 10);
}

void moveMouse (juce::Component& target, juce::Point<int> position)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return;

    // Moves the main mouse source as well, so code that asks for the pointer position agrees with
    // the event sent below.
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (target.localPointToGlobal (position).toFloat());
    const auto where = peer->getComponent().getLocalPoint (&target, position).toFloat();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable (const char* variableName, const std::optional<juce::String>& value)
    : name (variableName)
{
    // Copied before the change, as setting the variable may invalidate the pointer. If it was not
    // set, previous stays empty and the destructor removes the variable again.
    if (const auto* current = std::getenv (variableName))
        previous = juce::String::fromUTF8 (current);
    setEnvironment (name, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    setEnvironment (name, previous);
}
} // namespace vexla::test
