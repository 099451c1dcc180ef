/*
 * Attaches an OpenGL context to the editor or removes it, and remembers the choice. Clicks and the
 * stored preference both go through setEnabled, after which a context exists exactly when
 * rendering is switched on. A timer then waits for the context to attach and has the renderer's
 * name printed once to stderr.
 */
#include "trovik/ui/OpenGLRendering.h"

#include <cstdio>
#include <cstdlib>

namespace trovik
{
namespace
{
const juce::Identifier uiSection{"ui"};
const juce::Identifier openGLKey{"openGL"};

bool openGLByDefault()
{
    const auto* variable = std::getenv ("TROVIK_OPENGL");
    // Only "0", with surrounding spaces ignored, turns the default off; an unset variable leaves
    // it on.
    return juce::String::fromUTF8 (variable != nullptr ? variable : "").trim() != "0";
}
} // namespace

const juce::String OpenGLRendering::preferenceTooltip =
    "Use GPU rendering. Click to switch between OpenGL and software rendering. Your choice is remembered.";
const juce::String OpenGLRendering::unsavedTooltip =
    "Rendering changed for this window. The preference could not be saved.";

OpenGLRendering::OpenGLRendering (juce::Component& editorToRender, const juce::String& settingsFolder,
                                  const juce::File& baseFolder)
    : editor (editorToRender),
      settings (settingsFolder, baseFolder)
{
    setName ("OpenGL rendering");
    setButtonText ("OpenGL Off");
    onClick = [this]
    { setEnabled (!enabled, true); };
    setVisible (true);
}

OpenGLRendering::~OpenGLRendering()
{
    stopTimer();
    // The context is attached to the editor, so the editor must still exist here.
    if (context != nullptr)
        context->detach();
}

void OpenGLRendering::applyStoredPreference()
{
    const auto stored = settings.getProperty (uiSection, openGLKey);
    // A stored value that is not a bool counts as no choice. Nothing is saved, so a default taken
    // from the environment does not become the user's preference.
    setEnabled (stored.isBool() ? (bool)stored : openGLByDefault(), false);
}

void OpenGLRendering::setEnabled (bool enable, bool save)
{
    // Testing the context makes repeated calls harmless: enabling twice keeps the running context,
    // and disabling twice detaches nothing.
    if (enable && context == nullptr)
    {
        context = std::make_unique<juce::OpenGLContext>();
        // Painting options are set before attachTo, as JUCE requires for component painting.
        // Without continuous repainting, frames are drawn only when something asks for them.
        context->setComponentPaintingEnabled (true);
        context->setContinuousRepainting (false);
        editor.repaint();
        context->attachTo (editor);
        rendererLogged = false;
        startTimer (250);
    }
    else if (!enable && context != nullptr)
    {
        stopTimer();
        context->detach();
        context.reset();
    }

    enabled = enable;
    setButtonText (enable ? "OpenGL On" : "OpenGL Off");
    // Resetting the tooltip first removes the message of an earlier failed save. If this save
    // fails, the new rendering mode still applies to the window.
    setTooltip (preferenceTooltip);

    if (save && !settings.setProperty (uiSection, openGLKey, enable))
        setTooltip (unsavedTooltip);

    editor.repaint();
    repaint();
}

void OpenGLRendering::timerCallback()
{
    if (context == nullptr || rendererLogged)
    {
        stopTimer();
        return;
    }

    // Attached means the native context exists; the job then waits until the render thread has
    // made it current. isActive() would only ever be true on that thread.
    if (!context->isAttached())
        return;

    rendererLogged = true;
    stopTimer();
    // The false argument means the message thread does not wait for the job.
    context->executeOnGLThread ([] (juce::OpenGLContext&)
                                {
                                    const auto* renderer = juce::gl::glGetString (juce::gl::GL_RENDERER);
                                    std::fprintf (stderr, "OpenGL renderer: %s\n",
                                                  renderer != nullptr ? reinterpret_cast<const char*> (renderer) : "unknown");
                                    std::fflush (stderr); },
                                false);
}
} // namespace trovik
