/*
 * Checks, in a real window with real keyboard focus, that closing a message returns focus to the
 * text field that had it before. The fixture focuses the field first, since the overlay can only
 * remember what is focused when it opens.
 */
#include "editor/ConfirmationOverlay.h"
#include "support/MessageLoop.h"
#include "support/WindowTest.h"

namespace
{
using Overlay = VexlaAudioProcessorEditor::ConfirmationOverlay;

/** A window holding a text field and the confirmation card, as the editor's content does. */
struct ConfirmationOverlayWindow : vexla::test::WindowTest
{
    void SetUp() override
    {
        WindowTest::SetUp();
        field = std::make_unique<juce::TextEditor>();
        field->setBounds (10, 10, 200, 24);
        window.addAndMakeVisible (*field);
        window.addChildComponent (overlay);
        window.setBounds (100, 100, 960, 518);
        ASSERT_TRUE (show (window));
        field->grabKeyboardFocus();
        // Focus comes from the window system and may arrive late, so the setup waits up to two
        // seconds instead of assuming it.
        ASSERT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                       { return field->hasKeyboardFocus (false); },
                                                       2000));
    }

    void openMessage()
    {
        overlay.openMessage (juce::MessageBoxOptions().withTitle ("Kit").withMessage ("Saved.").withButton ("OK"), [this] (int r)
                             { results.push_back (r); });
    }

    juce::Component window;
    std::unique_ptr<juce::TextEditor> field;
    Overlay overlay;
    std::vector<int> results;
};

TEST_F (ConfirmationOverlayWindow, CancellingAMessageGivesTheFieldItsFocusBack)
{
    openMessage();
    EXPECT_TRUE (overlay.hasKeyboardFocus (true));
    EXPECT_FALSE (field->hasKeyboardFocus (false));

    // Return while the card itself has focus cancels; Return on the focused confirm button confirms.
    EXPECT_TRUE (vexla::test::pressKey (window, juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (results, std::vector<int>{0});
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (field->hasKeyboardFocus (false));

    openMessage();
    overlay.confirmButton.grabKeyboardFocus();
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (results, (std::vector<int>{0, 1}));
    EXPECT_TRUE (field->hasKeyboardFocus (false));
}

TEST_F (ConfirmationOverlayWindow, AFieldDeletedWhileTheMessageShowsIsForgotten)
{
    openMessage();
    // The field dies while the overlay still remembers it. Closing must then skip the return of
    // focus, and previousFocus has to read as null instead of pointing at freed memory.
    field.reset();
    overlay.cancelButton.triggerClick();
    vexla::test::runMessageLoopFor (50);
    EXPECT_EQ (results, std::vector<int>{0});
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (overlay.previousFocus == nullptr);
}
} // namespace
