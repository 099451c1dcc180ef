/*
 * Checks adjustOptions(), which makes a popup menu open inside the window instead of as a window
 * of its own. Starting from the target control it finds the Host, chooses the direction from the
 * half of the window the control's centre lies in, resizes the host to the space on that side and
 * sets a 1 px strip beside the control as the target area. Options with no host or no target come
 * back as they were.
 */
#include "trovik/ui/PopupMenuPlacement.h"

#include <gtest/gtest.h>

namespace
{
namespace placement = trovik::PopupMenuPlacement;
using Direction = juce::PopupMenu::Options::PopupDirection;

/** A window whose 960 × 518 content holds the menu host and a control inside a panel. */
struct Window
{
    juce::Component top;
    juce::Component content;
    juce::Component panel;
    juce::Component control;
    // The host is a sibling of the panel and not an ancestor of the control, so it has to be found
    // by way of the content component.
    placement::Host host;

    explicit Window (float scale)
    {
        // The offset makes screen and window coordinates differ, so mixing them up fails the test.
        // The size leaves room for the content at scale 1.5, which is 1440 × 777.
        top.setBounds (37, 21, 1500, 800);
        content.setBounds (0, 0, 960, 518);
        content.setTransform (juce::AffineTransform::scale (scale));
        panel.setBounds (content.getLocalBounds());
        top.addAndMakeVisible (content);
        content.addAndMakeVisible (panel);
        content.addAndMakeVisible (host);
        panel.addAndMakeVisible (control);
    }
};

TEST (PopupMenuPlacement, MenusOpenInsideTheWindowNextToTheirControl)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> control;
        Direction direction;
        // The window less a 4 px margin, cut on the control's side 2 px past the control's edge. A
        // control from y 400 gives a host from 4 to 402. One that ends at 74 gives 72 to 514. If
        // too little room is left, the host keeps the full height of 510.
        juce::Rectangle<int> hostBounds;
        // One pixel high, directly above or below the control: y 399 for a control that starts at
        // 400, y 74 for one that ends there. It is moved or narrowed to stay between x 4 and 956,
        // so a control at -20 with width 50 gives x 4 and width 50.
        juce::Rectangle<int> strip;
    };
    // Even coordinates, so the scaled window's screen areas are whole pixels too.
    const Case cases[] = {
        {"lower half opens upwards", {100, 400, 80, 24}, Direction::upwards, {4, 4, 952, 398}, {100, 399, 80, 1}},
        {"upper half opens downwards", {100, 50, 80, 24}, Direction::downwards, {4, 72, 952, 442}, {100, 74, 80, 1}},
        {"centre exactly at the middle opens downwards", {100, 246, 80, 26}, Direction::downwards, {4, 270, 952, 244}, {100, 272, 80, 1}},
        {"less than 48 below: the whole window", {100, 10, 80, 480}, Direction::downwards, {4, 4, 952, 510}, {100, 490, 80, 1}},
        {"less than 48 above: the whole window", {100, 30, 80, 470}, Direction::upwards, {4, 4, 952, 510}, {100, 29, 80, 1}},
        {"a control past the left edge is pulled in", {-20, 60, 50, 20}, Direction::downwards, {4, 78, 952, 436}, {4, 80, 50, 1}},
        {"a control wider than the window", {0, 450, 2000, 20}, Direction::upwards, {4, 4, 952, 448}, {4, 449, 952, 1}},
    };

    // Host bounds and strip are in the content's own coordinates and so are the same at both
    // scales. Only the screen area changes.
    for (const auto scale : {1.0f, 1.5f})
    {
        for (const auto& c : cases)
        {
            Window window (scale);
            window.control.setBounds (c.control);
            const auto options = juce::PopupMenu::Options().withTargetComponent (window.control).withItemThatMustBeVisible (7);

            const auto adjusted = placement::adjustOptions (options);

            SCOPED_TRACE (juce::String (c.name) + " at scale " + juce::String (scale));
            EXPECT_EQ (adjusted.getParentComponent(), &window.host);
            EXPECT_EQ (adjusted.getTargetComponent(), &window.control);
            EXPECT_EQ (adjusted.getPreferredPopupDirection(), c.direction);
            // The request to keep item 7 visible is dropped for a hosted menu.
            EXPECT_EQ (adjusted.getItemThatMustBeVisible(), 0);
            EXPECT_EQ (window.host.getBounds(), c.hostBounds);
            EXPECT_EQ (adjusted.getTargetScreenArea(), window.content.localAreaToGlobal (c.strip));
            // JUCE cuts a hosted menu's target to the host less the menu border: wholly outside it the
            // menu would open at the host's corner instead of beside the control.
            EXPECT_TRUE (window.host.getBounds().reduced (window.control.getLookAndFeel().getPopupMenuBorderSize()).intersects (c.strip));
        }
    }
}

TEST (PopupMenuPlacement, WithoutAHostOrATargetTheOptionsStayAsTheyWere)
{
    juce::Component window, control;
    window.setBounds (0, 0, 960, 518);
    control.setBounds (100, 400, 80, 24);
    window.addAndMakeVisible (control);

    const auto withTarget = juce::PopupMenu::Options().withTargetComponent (control).withItemThatMustBeVisible (3);
    const auto noTarget = juce::PopupMenu::Options().withTargetScreenArea ({10, 20, 30, 40});

    for (const auto& options : {withTarget, noTarget})
    {
        const auto adjusted = placement::adjustOptions (options);
        EXPECT_EQ (adjusted.getParentComponent(), nullptr);
        EXPECT_EQ (adjusted.getTargetComponent(), options.getTargetComponent());
        EXPECT_EQ (adjusted.getTargetScreenArea(), options.getTargetScreenArea());
        EXPECT_EQ (adjusted.getItemThatMustBeVisible(), options.getItemThatMustBeVisible());
        // Downwards is also JUCE's initial direction, so this value is unchanged too.
        EXPECT_EQ (adjusted.getPreferredPopupDirection(), Direction::downwards);
    }
}

TEST (PopupMenuPlacement, TheHostStaysOnTopAndLetsOnlyItsMenusTakeClicks)
{
    Window window (1.0f);
    // Both start as the opposite of the expected result, so a call that filled in nothing would
    // fail.
    bool selfClicks = true, childClicks = false;
    window.host.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);
    EXPECT_TRUE (window.host.isAlwaysOnTop());

    window.control.setBounds (100, 400, 80, 24);
    // The returned options are not needed here, only the effect of the call on the host.
    placement::adjustOptions (juce::PopupMenu::Options().withTargetComponent (window.control));
    // JUCE draws later children over earlier ones, so the last child is the one on top.
    EXPECT_EQ (window.content.getChildren().getLast(), &window.host);
}
} // namespace
