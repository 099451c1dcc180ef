/*
 * Checks the virtual desktop session and the focus ring drawn in it. One test switches the
 * daemon's theme and another sends Tab and clicks through a window, then reads pixels from button
 * snapshots. Theme changes reach the listener while the message loop runs, so each switch is
 * followed by a wait.
 */
#include "support/MessageLoop.h"
#include "support/WindowTest.h"
#include "trovik/ui/FocusRingButton.h"

namespace
{
struct DarkModeCounter : juce::DarkModeSettingListener
{
    void darkModeSettingChanged() override { ++calls; }
    int calls = 0;
};

// The name has to keep its "Window" ending, since CTest picks the suites it runs in a session by
// it.
struct GuiSessionWindow : vexla::test::WindowTest
{
};

// Two kit buttons in a focusable panel, as the editor holds its header buttons.
struct TwoButtons : juce::Component
{
    TwoButtons()
    {
        first.setButtonText ("First");
        second.setButtonText ("Second");
        addAndMakeVisible (first);
        addAndMakeVisible (second);
        // Lets the panel itself hold the focus, so the test can start with neither button focused
        // and the first Tab lands on the first button.
        setWantsKeyboardFocus (true);
        setSize (300, 60);
    }

    void resized() override
    {
        first.setBounds (10, 10, 120, 40);
        second.setBounds (150, 10, 120, 40);
    }

    trovik::FocusRingButton first, second;
};

// The pixel in the middle of the button's left edge, where the 2 px outline runs.
juce::Colour leftEdgeColour (juce::Component& button)
{
    // Column 1 is the inner of the outline's two columns, and half the height (y = 20 for a 40 px
    // button) keeps clear of the corners.
    return button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (1, button.getHeight() / 2);
}
} // namespace

TEST_F (GuiSessionWindow, SessionHasAWindowManagerAndTheLightTheme)
{
    EXPECT_FALSE (juce::Desktop::getInstance().isDarkModeActive());
    EXPECT_EQ (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea, juce::Rectangle<int> (0, 0, 1600, 1200));

    juce::Component window;
    window.setBounds (100, 100, 200, 100);
    ASSERT_TRUE (show (window));
    EXPECT_TRUE (window.isOnDesktop());
}

TEST_F (GuiSessionWindow, DaemonSwitchesTheSystemDarkMode)
{
    DarkModeCounter counter;
    juce::Desktop::getInstance().addDarkModeSettingListener (&counter);

    ASSERT_TRUE (vexla::test::setSessionThemeName ("Adwaita-dark"));
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return counter.calls > 0; },
                                                   5000));
    EXPECT_TRUE (juce::Desktop::getInstance().isDarkModeActive());

    ASSERT_TRUE (vexla::test::setSessionThemeName ("Adwaita"));
    // The counter already stands at 1 from the dark switch, so this wait needs a second report.
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return counter.calls > 1; },
                                                   5000));
    EXPECT_FALSE (juce::Desktop::getInstance().isDarkModeActive());

    // Gives a surplus report time to arrive before the exact count is checked.
    vexla::test::runMessageLoopFor (300);
    EXPECT_EQ (counter.calls, 2); // once per change
    juce::Desktop::getInstance().removeDarkModeSettingListener (&counter);
}

TEST_F (GuiSessionWindow, TabShowsTheFocusRingAndAClickHidesIt)
{
    juce::Component window;
    TwoButtons panel;
    window.addAndMakeVisible (panel);
    window.setBounds (100, 100, 300, 60);
    ASSERT_TRUE (show (window));
    panel.grabKeyboardFocus();
    ASSERT_TRUE (panel.hasKeyboardFocus (false));
    // Taken while the panel has the focus: the edge without a ring, to which the first button must
    // return.
    const auto background = leftEdgeColour (panel.first);

    // A click gives no focus.
    vexla::test::click (panel.first, {20, 20});
    EXPECT_FALSE (panel.first.hasKeyboardFocus (false));

    const juce::KeyPress tab (juce::KeyPress::tabKey);
    vexla::test::pressKey (window, tab);
    ASSERT_TRUE (panel.first.hasKeyboardFocus (false));
    EXPECT_TRUE (panel.first.isFocusRingShowing());
    EXPECT_EQ (leftEdgeColour (panel.first), panel.first.findColour (juce::TextButton::textColourOffId));

    vexla::test::pressKey (window, tab);
    ASSERT_TRUE (panel.second.hasKeyboardFocus (false));
    EXPECT_FALSE (panel.first.isFocusRingShowing());
    EXPECT_TRUE (panel.second.isFocusRingShowing());
    EXPECT_EQ (leftEdgeColour (panel.first), background);

    // Tab gave this button the focus, so the click must take away the ring and leave the focus.
    vexla::test::click (panel.second, {20, 20});
    EXPECT_TRUE (panel.second.hasKeyboardFocus (false));
    EXPECT_FALSE (panel.second.isFocusRingShowing());
    EXPECT_NE (leftEdgeColour (panel.second), panel.second.findColour (juce::TextButton::textColourOffId));
}
