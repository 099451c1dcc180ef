#pragma once

#include "trovik/ui/FocusRingButton.h"
#include "trovik/ui/PopupMenuGuard.h"
#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/ThemeMenuLookAndFeel.h"
#include "trovik/ui/ThemeState.h"

#include <JuceHeader.h>

#include <functional>

namespace trovik
{
/** The theme chooser button: a popup menu of the three modes and the ten
   families. It owns the product's settings store and the operation that saves
   and applies a choice, which the theme picker and theme sharing use even where
   the button itself stays hidden. */
class ThemeMenu : public FocusRingButton, public theme::Listener
{
public:
    ThemeMenu (juce::String settingsFolder, juce::File baseFolder);
    ~ThemeMenu() override;

    /** Builds the menu and shows it asynchronously, attached to the target. */
    void showMenuFor (juce::Component& target);

    /** Saves the selection (even when unchanged), applies it with the system's
       dark-mode state and updates the button text. */
    void applyAndSave (theme::Selection selection);

    void updateButtonText();

    /** The modes, then the families: with a separator in one column, or as two
     * columns. */
    juce::PopupMenu buildMenu (bool twoColumns) const;

    /** The menu for these (already placed) options: two columns when the
       one-column menu does not fit the options' parent component. */
    juce::PopupMenu buildMenuFor (const juce::PopupMenu::Options& options);

    /** The tallest column's ideal item heights plus the look and feel's border on
     * both sides. */
    static int measureMenuHeight (juce::LookAndFeel& lookAndFeel,
                                  const juce::PopupMenu& menu,
                                  int standardItemHeight);

    /** The callback given to the shown menu; it does nothing once the menu object
     * is gone. */
    static std::function<void (int)> makeResultHandler (ThemeMenu& menu);

    const SettingsStore& getSettings() const noexcept { return settings; }
    const juce::String& getSettingsFolder() const noexcept
    {
        return settingsFolder;
    }
    const juce::File& getBaseFolder() const noexcept { return baseFolder; }
    ThemeMenuLookAndFeel& getMenuLookAndFeel() noexcept
    {
        return menuLookAndFeel;
    }
    bool isMenuOpen() const noexcept { return menus.isOpen(); }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void themeChanged() override;

    static constexpr int standardItemHeight = 24;

private:
    void handleMenuResult (int itemId);

    SettingsStore settings;
    juce::String settingsFolder;
    juce::File baseFolder;
    ThemeMenuLookAndFeel menuLookAndFeel;
    PopupMenuGuard menus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeMenu)
};
} // namespace trovik
