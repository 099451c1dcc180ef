#include "trovik/ui/ThemeAttachment.h"

#include "trovik/core/JsonText.h"
#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"

namespace trovik
{
namespace
{
constexpr const char* settingsFolder = "TROVIK/Vexla";
constexpr int checkIntervalMs = 250;

bool systemIsDark()
{
    return juce::Desktop::getInstance().isDarkModeActive();
}

void recolourDesktopLookAndFeel()
{
    theme::applyToLookAndFeel (juce::Desktop::getInstance().getDefaultLookAndFeel());
}
} // namespace

ThemeAttachment::ThemeAttachment (juce::Component& editorToServe)
    : editor (editorToServe), store (settingsFolder)
{
    theme::applySelection (theme::loadSelection (store), systemIsDark());
    recolourDesktopLookAndFeel();

    theme::addListener (this);
    juce::Desktop::getInstance().addDarkModeSettingListener (this);

    lastSettingsText = store.readSettingsText();
    editor.addMouseListener (this, true);
    startTimer (checkIntervalMs);
}

ThemeAttachment::~ThemeAttachment()
{
    stopTimer();
    editor.removeMouseListener (this);
    juce::Desktop::getInstance().removeDarkModeSettingListener (this);
    theme::removeListener (this);
}

void ThemeAttachment::reloadFromSettings()
{
    if (theme::pickerPreviewCount > 0)
        return;

    const auto text = store.readSettingsText();
    if (text == lastSettingsText)
        return;

    // A file that is not an object is not remembered, so it is looked at again at every check.
    juce::var root;
    if (json::parse (text, root).failed() || root.getDynamicObject() == nullptr)
        return;

    lastSettingsText = text;
    // A "ui" that is not an object reads as having neither member.
    const auto& ui = root["ui"];
    const auto selection = theme::parseSelection (ui["theme"], ui["themeMode"]);
    if (selection != theme::getState().selection)
        theme::applySelection (selection, systemIsDark());
}

void ThemeAttachment::themeChanged()
{
    // The next check parses the file again and re-applies its selection if it differs.
    lastSettingsText = {};
    recolourDesktopLookAndFeel();

    if (onThemeChanged != nullptr)
        onThemeChanged();

    editor.sendLookAndFeelChange();
    editor.repaint();
}

void ThemeAttachment::darkModeSettingChanged()
{
    theme::applySelection (theme::getState().selection, systemIsDark());
}

void ThemeAttachment::timerCallback()
{
    reloadFromSettings();
}

void ThemeAttachment::mouseEnter (const juce::MouseEvent&)
{
    reloadFromSettings();
}
} // namespace trovik
