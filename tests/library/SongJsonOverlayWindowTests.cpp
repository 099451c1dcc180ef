#include "library/SongJsonOverlayTestAccess.h"
#include "support/MessageLoop.h"
#include "support/WindowTest.h"

namespace
{
using Access = SongJsonOverlayTestAccess;

/** The view on the desktop at the editor's size, holding an earlier error. */
struct SongJsonOverlayWindow : vexla::test::WindowTest
{
    void SetUp() override
    {
        WindowTest::SetUp();
        view.setBounds (100, 100, 960, 518);
        view.onPatternApplied = [this] (const Vexla::PatternData&, const juce::String&)
        { ++applyCount; };
        ASSERT_TRUE (show (view));
        view.showText ("{\"kept\": true}");
        view.showError ("earlier");
    }

    SongJsonOverlay view;
    int applyCount = 0;
};

TEST_F (SongJsonOverlayWindow, PastingAPatternPutsTheClipboardTextInUnchanged)
{
    const juce::String text = "{ \"name\": \"Beat\",\n  \"instruments\": {\"BD\": \"x-x-\"} }  ";
    juce::SystemClipboard::copyTextToClipboard (text);
    view.pasteFromClipboard();
    EXPECT_EQ (Access::field (view).getText(), text);
    EXPECT_TRUE (Access::errorLabel (view).getText().isEmpty());
    EXPECT_EQ (applyCount, 0);
}

TEST_F (SongJsonOverlayWindow, UnrecognizedClipboardTextIsRefusedAndTheFieldKept)
{
    for (const juce::String text : {"plain words", "[1, 2]", "{\"name\": \"x\"}", "{\"instruments\": \"x\"}",
                                    "{\"sequence\": []}", ""})
    {
        juce::SystemClipboard::copyTextToClipboard (text);
        view.pasteFromClipboard();
        EXPECT_EQ (Access::errorLabel (view).getText(), "Clipboard JSON is not recognized by Vexla.") << text;
        EXPECT_EQ (Access::field (view).getText(), "{\"kept\": true}") << text;
    }
}

TEST_F (SongJsonOverlayWindow, TheHintShowsOnlyWhileThePointerIsOverThePasteButton)
{
    auto& button = Access::pasteButton (view);
    auto& hint = Access::pasteHint (view);
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();

    // The pointer is moved again on every check, one pixel to and fro so that each move is a real
    // motion: on a busy machine the window manager may still be placing the window when the first
    // move arrives, and a move to where the pointer already is reports nothing.
    int moves = 0;
    const auto moveTo = [&] (juce::Point<int> point)
    { mouse.setScreenPosition (point.translated (++moves % 2, 0).toFloat()); };

    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   {
                                                       moveTo (button.getScreenBounds().getCentre());
                                                       return hint.isVisible(); },
                                                   10000));

    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   {
                                                       moveTo (view.getScreenBounds().getCentre());
                                                       return !hint.isVisible(); },
                                                   10000));
}
} // namespace
