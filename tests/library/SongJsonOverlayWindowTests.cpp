/*
 * Puts the song JSON overlay in a real window and drives it through the system clipboard, the
 * message loop and mouse moves. The fixture leaves known text and an error in the view before a
 * test starts, so a paste that replaced the field can be told from one that left it alone, and a
 * cleared error from one that was not shown. The apply callback just counts, which separates
 * pasting from applying.
 */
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
        {
            ++applyCount;
            return juce::Result::ok();
        };
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a view
        // that was not shown.
        ASSERT_TRUE (show (view));
        view.showText ("{\"kept\": true}");
        view.showError ("earlier");
    }

    SongJsonOverlay view;
    int applyCount = 0;
};

TEST_F (SongJsonOverlayWindow, PastingAPatternPutsTheClipboardTextInUnchanged)
{
    // The uneven spacing, the line break and the trailing blanks would expose any trimming or
    // reformatting on the way into the field.
    const juce::String text = "{ \"name\": \"Beat\",\n  \"instruments\": {\"BD\": \"x-x-\"} }  ";
    juce::SystemClipboard::copyTextToClipboard (text);
    view.pasteFromClipboard();
    EXPECT_EQ (Access::field (view).getText(), text);
    EXPECT_TRUE (Access::errorLabel (view).getText().isEmpty());
    EXPECT_EQ (applyCount, 0);
}

TEST_F (SongJsonOverlayWindow, UnrecognizedClipboardTextIsRefusedAndTheFieldKept)
{
    juce::StringArray texts{"plain words", "[1, 2]", "{\"name\": \"x\"}", "{\"instruments\": \"x\"}", "{\"sequence\": []}", ""};
    // A parser that recursed once per bracket would go 100000 levels deep here; this text has to
    // be refused like the short ones.
    texts.add (juce::String::repeatedString ("[", 100000));
    for (const auto& text : texts)
    {
        juce::SystemClipboard::copyTextToClipboard (text);
        view.pasteFromClipboard();
        EXPECT_EQ (Access::errorLabel (view).getText(), "Clipboard JSON is not recognized by Vexla.") << text.substring (0, 40);
        EXPECT_EQ (Access::field (view).getText(), "{\"kept\": true}") << text.substring (0, 40);
    }
}

TEST_F (SongJsonOverlayWindow, TheHintShowsOnlyWhileThePointerIsOverThePasteButton)
{
    auto& button = Access::pasteButton (view);
    auto& hint = Access::pasteHint (view);

    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   {
                                                       vexla::test::moveMouse (button, button.getLocalBounds().getCentre());
                                                       return hint.isVisible(); },
                                                   10000));

    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   {
                                                       vexla::test::moveMouse (view, view.getLocalBounds().getCentre());
                                                       return !hint.isVisible(); },
                                                   10000));
}
} // namespace
