/*
 * Switches the session's theme name and waits for the shared theme state to follow. The saved
 * selection is gruvbox in system mode, so a light session gives index 7 and a dark one 6. The news
 * arrives while the message loop runs, and two listeners count that it is announced once.
 */
#include "support/MessageLoop.h"
#include "support/WindowTest.h"
#include "trovik/ui/ThemeAttachment.h"
#include "trovik/ui/ThemeState.h"

namespace
{
struct CountingListener : trovik::theme::Listener
{
    CountingListener() { trovik::theme::addListener (this); }
    ~CountingListener() override { trovik::theme::removeListener (this); }
    void themeChanged() override { ++calls; }
    int calls = 0;
};

struct ThemeAttachmentWindow : vexla::test::WindowTest
{
};
} // namespace

TEST_F (ThemeAttachmentWindow, AFollowingSelectionFollowsTheSystemsDarkMode)
{
    ASSERT_TRUE (trovik::SettingsStore ("TROVIK/Vexla").updateSection ("ui", [] (juce::DynamicObject& ui)
                                                                       {
        ui.setProperty ("theme", "gruvbox");
        ui.setProperty ("themeMode", "system"); }));
    // A light start is required: in a dark session the index would already be 6 and the switch
    // would prove nothing.
    ASSERT_FALSE (juce::Desktop::getInstance().isDarkModeActive());

    juce::Component editor;
    trovik::ThemeAttachment attachment (editor);
    EXPECT_EQ (trovik::theme::getState().appearanceIndex, 7); // gruvbox-light

    // Registered after the attachment has applied the saved selection, so the counts cover the
    // switch alone.
    CountingListener first, second;
    ASSERT_TRUE (vexla::test::setSessionThemeName ("Adwaita-dark"));
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([]
                                                   { return trovik::theme::getState().appearanceIndex == 6; },
                                                   5000));
    vexla::test::runMessageLoopFor (600); // two settings checks: nothing more happens
    EXPECT_EQ (trovik::theme::getState().appearanceIndex, 6);
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 1);
}
