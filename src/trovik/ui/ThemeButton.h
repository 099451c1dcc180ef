#pragma once

#include "trovik/ui/FocusRingButton.h"
#include "trovik/ui/ThemeState.h"

#include <JuceHeader.h>

#include <functional>
#include <memory>

namespace trovik
{
class ThemeMenu;
class ThemePicker;

/** The header's "Theme" button: three theme dots and its text. A click opens
   the theme picker over the window (with a transparent backdrop that applies on
   a click elsewhere); a click while it is open applies it. A closed picker is
   detached at once and deleted later, never inside its own event handling, and
   at the latest with the button. */
class ThemeButton : public FocusRingButton, public theme::Listener
{
public:
    explicit ThemeButton (ThemeMenu& menu);
    ~ThemeButton() override;

    /** The transparent layer under the open picker: a click on it runs onClick.
     */
    class ClickCatcher : public juce::Component
    {
    public:
        ClickCatcher();
        ~ClickCatcher() override;

        std::function<void()> onClick;

        void mouseDown (const juce::MouseEvent& event) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickCatcher)
    };

    /** Opens the picker, or applies and closes the open one. */
    void showPicker();

    /** Detaches the finished picker and its backdrop now and deletes them
     * asynchronously. */
    void retirePicker();

    ThemePicker* getPicker() const noexcept { return picker.get(); }
    ClickCatcher* getBackdrop() const noexcept { return backdrop.get(); }
    bool hasRetiringPicker() const noexcept
    {
        return retiringPicker != nullptr || retiringBackdrop != nullptr;
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void themeChanged() override;

private:
    juce::Component& findPickerParent();
    void placePicker (juce::Component& parent);

    ThemeMenu& themeMenu;
    std::unique_ptr<ThemePicker> picker;
    std::unique_ptr<ThemePicker> retiringPicker;
    std::unique_ptr<ClickCatcher> backdrop;
    std::unique_ptr<ClickCatcher> retiringBackdrop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeButton)
};
} // namespace trovik
