/*
 * Opens the overlay in a real window and checks that starting a new kit focuses the name field
 * with its text selected, which needs a running message loop.
 */
#include "profile_editor/KitOverlayFixture.h"
#include "support/MessageLoop.h"
#include "support/WindowTest.h"

class KitNewKitWindow : public vexla::test::WindowTest, protected KitOverlayHarness
{
};

TEST_F (KitNewKitWindow, NewKitSelectsTheWholeNameForTyping)
{
    const auto kit = storeUserKit ("Mine");
    juce::Component window; // the editor's stand-in
    window.setBounds (100, 100, 960, 518);
    window.addChildComponent (o());
    o().showBrowser();
    show (window);
    // A component can take the keyboard focus only while it is showing, so the new kit has to wait
    // for the window.
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                   { return o().isShowing(); },
                                                   10000));
    Access::selectKit (o(), kit.id);

    Access::newKit (o());

    auto& name = Access::nameEditor (o());
    EXPECT_EQ (name.getText(), "New kit");
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&name]
                                                   { return name.hasKeyboardFocus (true); },
                                                   5000));
    // "New kit" has seven characters, so the range 0 to 7 covers the whole name and the first key
    // typed replaces it.
    EXPECT_EQ (name.getHighlightedRegion(), juce::Range<int> (0, 7));
}
