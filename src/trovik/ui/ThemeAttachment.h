#pragma once

#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/ThemeListener.h"

#include <JuceHeader.h>

#include <functional>

namespace trovik
{
/** Keeps the process-wide theme in step with the product's settings.json (re-read every 250 ms
    and whenever the mouse enters the editor) and with the system's dark mode, and re-colours the
    default look-and-feel and the editor after every change of appearance. */
class ThemeAttachment : public theme::Listener,
                        public juce::DarkModeSettingListener,
                        public juce::Timer,
                        public juce::MouseListener
{
public:
    /** Applies the saved selection at once and starts watching. */
    explicit ThemeAttachment (juce::Component& editorToServe);
    ~ThemeAttachment() override;

    /** Applies the selection settings.json holds when its text changed since the last read; does
        nothing while a theme picker previews. */
    void reloadFromSettings();

    /** Set by the editor to re-apply its own component colours after each change. */
    std::function<void()> onThemeChanged;

    void themeChanged() override;
    void darkModeSettingChanged() override;
    void timerCallback() override;
    void mouseEnter (const juce::MouseEvent&) override;

private:
    juce::Component& editor;
    SettingsStore store;
    juce::String lastSettingsText;

    JUCE_DECLARE_NON_COPYABLE (ThemeAttachment)
};
} // namespace trovik
