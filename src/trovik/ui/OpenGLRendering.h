#pragma once

#include "trovik/ui/FocusRingButton.h"
#include "trovik/ui/SettingsStore.h"

#include <JuceHeader.h>

namespace trovik
{
/** The OpenGL switch: while on, an OpenGL context paints the whole editor; while off, the
    platform's software renderer does. The choice is stored as "ui"/"openGL"; the environment
    variable "TROVIK_OPENGL" decides the default. Each new context logs its renderer once to the
    standard error stream. Message thread only. */
class OpenGLRendering : public FocusRingButton,
                        private juce::Timer
{
public:
    OpenGLRendering (juce::Component& editor, const juce::String& settingsFolder, const juce::File& baseFolder = {});
    ~OpenGLRendering() override;

    /** The start-up step: the stored boolean, else the environment variable; writes nothing. */
    void applyStoredPreference();

    void setEnabled (bool enable, bool save);

    bool isOpenGLEnabled() const { return enabled; }
    const juce::OpenGLContext* getContext() const { return context.get(); }

    static const juce::String preferenceTooltip;
    static const juce::String unsavedTooltip;

private:
    void timerCallback() override;

    juce::Component& editor;
    SettingsStore settings;
    bool enabled = false;
    std::unique_ptr<juce::OpenGLContext> context;
    bool rendererLogged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLRendering)
};
} // namespace trovik
