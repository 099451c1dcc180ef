#include "profile_editor/KitBrowserTestAccess.h"
#include "profile_editor/KitOverlayOnProcessor.h"
#include "support/ComponentEvents.h"
#include "support/HeadlessWindow.h"

#include <gtest/gtest.h>

using Access = KitOverlayTestAccess;
using vexla::test::KitOverlayOnProcessor;
using vexla::test::userKit;

namespace
{
/** Shows the normal cursor everywhere: a peer without a native window cannot change it, and
    the rebuilt kit buttons would ask for the pointing hand. */
struct NormalCursorLookAndFeel : juce::LookAndFeel_V4
{
    juce::MouseCursor getMouseCursorFor (juce::Component&) override { return juce::MouseCursor::NormalCursor; }
};

/** The overlay in a window without a display, clicked as a user would. */
struct ClickedOverlay
{
    NormalCursorLookAndFeel lookAndFeel;
    KitOverlayOnProcessor f;
    vexla::test::HeadlessWindow window{{0, 0, 960, 518}};

    ClickedOverlay()
    {
        window.setLookAndFeel (&lookAndFeel);
        window.addAndMakeVisible (f.o());
    }

    ~ClickedOverlay() { window.setLookAndFeel (nullptr); }

    DeviceProfileBrowser::KitButton* button (const juce::String& id)
    {
        for (auto* b : KitBrowserTestAccess::kitButtons (Access::kitBrowser (f.o())))
            if (b->kitId == id)
                return b;
        return nullptr;
    }

    void click (const juce::String& id)
    {
        auto* b = button (id);
        ASSERT_NE (b, nullptr) << id;
        const auto at = window.getLocalPoint (b, juce::Point<int> (12, 10)).toFloat();
        window.click (at);
    }
};
} // namespace

// Each click makes the overlay fetch the kit list, which another instance changed meanwhile: the
// list is rebuilt, deleting the clicked button, while the button's own handlers run.
TEST (KitBrowserClicks, ClickAndDoubleClickWhileTheListChangesUnderThem)
{
    ClickedOverlay c;
    auto& overlay = c.f.o();

    c.f.addUserKit (userKit ("user_one", "One"));
    c.click ("multi_channel");
    EXPECT_EQ (Access::kitBrowser (overlay).getSelectedKitId(), "multi_channel");
    EXPECT_NE (c.button ("user_one"), nullptr);
    EXPECT_TRUE (overlay.isVisible());

    // The button's double-click handler itself meets the changed list.
    c.f.addUserKit (userKit ("user_two", "Two"));
    auto* b = c.button ("multi_channel");
    ASSERT_NE (b, nullptr);
    b->mouseDoubleClick (vexla::test::mouseEventAt (*b, {12, 10}, 2));
    EXPECT_EQ (c.f.activeId(), "multi_channel");
    EXPECT_FALSE (overlay.isVisible());
}
