/*
 * Checks the shared flag focus::active, which a Tracker attached to a window sets on Tab and
 * clears on a mouse click. Keys and clicks go in through a headless window, whose peer records the
 * repainted areas that show whether a change of the flag was drawn. The flag outlives any one
 * window, so each test resets it first, through TrackedWindow or by hand.
 */
#include "support/HeadlessWindow.h"
#include "trovik/ui/KeyboardNavigationFocus.h"

#include <gtest/gtest.h>

namespace
{
namespace focus = trovik::KeyboardNavigationFocus;

/** An editor-like window that holds the keyboard focus itself, with a panel of two controls. */
struct TrackedWindow
{
    vexla::test::HeadlessWindow window{{0, 0, 300, 200}};
    juce::Component panel;
    juce::Component first, second;
    // Declared after the window so that it is destroyed first, while the window it listens to
    // still exists.
    focus::Tracker tracker{window};

    // With false, Tab finds no control to move to and the focus stays on the window.
    explicit TrackedWindow (bool controlsTakeFocus)
    {
        focus::active = false;
        panel.setBounds (10, 10, 200, 100);
        first.setBounds (10, 10, 50, 20);
        second.setBounds (70, 10, 50, 20);
        for (auto* control : {&first, &second})
        {
            control->setWantsKeyboardFocus (controlsTakeFocus);
            panel.addAndMakeVisible (control);
        }
        window.addAndMakeVisible (panel);
        window.setWantsKeyboardFocus (true);
        window.grabKeyboardFocus();
    }

    // A single recorded rectangle must cover the whole component, in window coordinates. Several
    // partial repaints are not added together.
    bool repainted (const juce::Component& component)
    {
        const auto area = window.getLocalArea (&component, component.getLocalBounds());
        for (const auto& r : window.peer().repaintedAreas)
            if (r.contains (area))
                return true;
        return false;
    }

    // Call this just before the action under test, so that repaints from setting up are not
    // counted.
    void forgetRepaints() { window.peer().repaintedAreas.clear(); }
    void tab() { window.pressKey (juce::KeyPress (juce::KeyPress::tabKey)); }
};

TEST (KeyboardNavigationFocus, TabSwitchesOutlinesOnOnceAndAClickSwitchesThemOff)
{
    TrackedWindow w (false);
    ASSERT_TRUE (w.window.hasKeyboardFocus (false));
    w.forgetRepaints();

    w.tab();
    EXPECT_TRUE (focus::active);
    EXPECT_TRUE (w.repainted (w.window)) << "the focused component repaints with its outline";

    w.forgetRepaints();
    w.tab();
    EXPECT_TRUE (focus::active);
    EXPECT_TRUE (w.window.peer().repaintedAreas.empty()) << "a second Tab repaints nothing";

    // The panel ends at x 210 and y 110, so this click lands on the window itself.
    w.window.click ({250.0f, 150.0f});
    EXPECT_FALSE (focus::active);
    EXPECT_TRUE (w.repainted (w.window)) << "and repaints again without it";
}

TEST (KeyboardNavigationFocus, TheTrackerLeavesTabToFocusTraversal)
{
    TrackedWindow w (true);
    // Returning false leaves the key unconsumed, so JUCE goes on to move the focus.
    EXPECT_FALSE (w.tracker.keyPressed (juce::KeyPress (juce::KeyPress::tabKey), &w.window));
    EXPECT_TRUE (focus::active);
}

TEST (KeyboardNavigationFocus, AClickInANestedControlClearsTheFlag)
{
    TrackedWindow w (false);
    w.tab();
    ASSERT_TRUE (focus::active);
    // Panel and control are each offset by 10, so the first control covers x 20 to 70 and y 20 to
    // 40 of the window.
    w.window.click ({25.0f, 25.0f}); // on the first control, inside the panel
    EXPECT_FALSE (focus::active);
}

TEST (KeyboardNavigationFocus, OtherKeysAndClicksWithoutTabChangeNothing)
{
    TrackedWindow w (false);
    w.forgetRepaints();
    w.window.pressKey (juce::KeyPress ('a'));
    w.window.click ({250.0f, 150.0f});

    EXPECT_FALSE (focus::active);
    EXPECT_TRUE (w.window.peer().repaintedAreas.empty());
}

TEST (KeyboardNavigationFocus, ADestroyedTrackerNoLongerListens)
{
    vexla::test::HeadlessWindow window{{0, 0, 100, 100}};
    window.setWantsKeyboardFocus (true);
    window.grabKeyboardFocus();
    focus::active = false;
    {
        focus::Tracker tracker (window);
    }
    // The tracker's scope has ended, so this Tab must not reach it.
    window.pressKey (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_FALSE (focus::active);
}
} // namespace
