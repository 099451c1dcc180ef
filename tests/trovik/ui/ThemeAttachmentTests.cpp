/*
 * Tests how a ThemeAttachment keeps the shared theme state in step with the settings file.
 * OtherWindow writes the file as a second window would; the attachment picks the choice up when it
 * is built, at a timed check that needs a running message loop, on a mouse entry or on a direct
 * reload. The tests then read the appearance index from the shared state. That index is twice the
 * family plus the mode, 0 for dark and 1 for light, so gruvbox (family 3) in light is 7. Tests
 * that expect 0 count on starting from the default appearance.
 */
#include "support/HeadlessWindow.h"
#include "support/MessageLoop.h"
#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/ThemeAttachment.h"
#include "trovik/ui/ThemeState.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using trovik::theme::Selection;

constexpr int oneCheckMs = 400; // a 250 ms check with room for a busy machine

/** Counts the theme changes it hears. */
struct CountingListener : trovik::theme::Listener
{
    CountingListener() { trovik::theme::addListener (this); }
    ~CountingListener() override { trovik::theme::removeListener (this); }
    void themeChanged() override { ++calls; }
    int calls = 0;
};

/** The product's settings.json under the test's HOME, written as another window would. */
struct OtherWindow
{
    trovik::SettingsStore store{"TROVIK/Vexla"};

    void choose (const char* theme, const char* mode)
    {
        // A failed ASSERT leaves this method, not the calling test, which runs on to its own
        // expectations.
        ASSERT_TRUE (store.updateSection ("ui", [&] (juce::DynamicObject& ui)
                                          {
            ui.setProperty ("theme", theme);
            ui.setProperty ("themeMode", mode); }));
    }

    void writeText (const juce::String& text)
    {
        const auto file = store.getSettingsFile();
        // The folder may not exist when nothing has been saved yet, and the write below needs it.
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text));
    }
};

int appearance()
{
    return trovik::theme::getState().appearanceIndex;
}

void runFor (int ms)
{
    // A condition that stays false makes the loop run for the full time, so timers fire while the
    // test waits.
    vexla::test::runMessageLoopUntil ([]
                                      { return false; },
                                      ms);
}

TEST (ThemeAttachment, AppliesTheSavedSelectionWhenBuilt)
{
    OtherWindow other;
    other.choose ("dracula", "light");
    juce::Component editor;
    trovik::ThemeAttachment attachment (editor);

    EXPECT_EQ (appearance(), 3);
    // Building the attachment must also recolour the default look and feel, without the message
    // loop having run.
    EXPECT_EQ (juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
               juce::Colour (trovik::theme::appearances[3].colours[trovik::theme::role::base]));
}

TEST (ThemeAttachment, AnotherWindowsChoiceArrivesAtTheNextCheckOnce)
{
    OtherWindow other;
    juce::Component editor;
    trovik::ThemeAttachment attachment (editor);
    int editorCalls = 0;
    attachment.onThemeChanged = [&editorCalls]
    { ++editorCalls; };
    // Built after the attachment, so the selection applied while it was being built is not
    // counted.
    CountingListener first, second;

    other.choose ("gruvbox", "light");
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([]
                                                   { return appearance() == 7; },
                                                   oneCheckMs));
    // Longer than one 250 ms check, so a second notification for the same file would show up in
    // the counts.
    runFor (300);

    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 1);
    EXPECT_EQ (editorCalls, 1);
    EXPECT_EQ (juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
               juce::Colour (0xfff2f0e5));
}

TEST (ThemeAttachment, AMouseEntryAnywhereInTheEditorRereadsAtOnce)
{
    OtherWindow other;
    vexla::test::HeadlessWindow editor{{0, 0, 300, 200}};
    juce::Component child;
    child.setBounds (100, 100, 50, 50);
    editor.addAndMakeVisible (child);
    trovik::ThemeAttachment attachment (editor);

    other.choose ("solarized", "dark");
    // The point lies inside the child (100 to 150 on both axes), so the entry goes to the child
    // and not to the editor itself: the attachment has to hear its editor's children too.
    editor.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, {120.0f, 120.0f}, {},
                                    juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    EXPECT_EQ (appearance(), 12) << "no message loop ran: the entry itself re-read the file";
}

TEST (ThemeAttachment, UnchangedTextIsNotParsedAgain)
{
    OtherWindow other;
    other.choose ("catppuccin", "light");
    juce::Component editor;
    trovik::ThemeAttachment attachment (editor);
    ASSERT_EQ (appearance(), 1);

    // Moves the stored selection from light to following the system; with the system flag false
    // both give index 1. Parsing the file again would put {0, 1} back, which is how the last
    // expectation tells.
    trovik::theme::applySelection ({0, 2}, false); // same appearance: nobody is told
    runFor (500);

    EXPECT_EQ (trovik::theme::getState().selection, (Selection{0, 2}));
}

TEST (ThemeAttachment, AChangeOfAppearanceElsewhereIsCheckedAgainstTheFile)
{
    OtherWindow other;
    other.choose ("gruvbox", "light");
    juce::Component editor;
    trovik::ThemeAttachment attachment (editor);

    // Moves the state to index 2 while the file still says gruvbox light. The text is unchanged,
    // so the skip for known text must not apply here, or the index would stay at 2.
    trovik::theme::applySelection ({1, 0}, false);
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([]
                                                   { return appearance() == 7; },
                                                   oneCheckMs));
}

TEST (ThemeAttachment, APreviewHoldsBackChangesUntilItEnds)
{
    OtherWindow other;
    juce::Component editor;
    trovik::ThemeAttachment attachment (editor);
    CountingListener listener;

    // A count above zero stands for an open picker; the checks go on, but the new choice has to
    // wait until the count is back at zero.
    trovik::theme::pickerPreviewCount = 1;
    other.choose ("tokyo-night", "light");
    runFor (oneCheckMs);
    EXPECT_EQ (appearance(), 0);
    EXPECT_EQ (listener.calls, 0);

    trovik::theme::pickerPreviewCount = 0;
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([]
                                                   { return appearance() == 15; },
                                                   oneCheckMs));
    EXPECT_EQ (listener.calls, 1);
}

TEST (ThemeAttachment, FilesThatAreNotASettingsObjectChangeNothing)
{
    OtherWindow other;
    juce::Component editor;
    trovik::ThemeAttachment attachment (editor);
    CountingListener listener;

    // An array, an object cut off before its closing braces, and a bare string: the last two name
    // a theme, yet must not be taken as a choice.
    for (const auto* text : {"[1, 2]", "{\"ui\": {\"theme\": \"redmond\"", "\"redmond\""})
    {
        other.writeText (text);
        runFor (oneCheckMs);
        EXPECT_EQ (appearance(), 0) << text;
    }
    EXPECT_EQ (listener.calls, 0);

    // The bad text must not stop later checks, nor keep the store from writing a proper object
    // over it.
    other.choose ("redmond", "dark");
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([]
                                                   { return appearance() == 18; },
                                                   oneCheckMs));
}

TEST (ThemeAttachment, ASpecialFileInPlaceOfTheSettingsReadsAsMissing)
{
    OtherWindow other;
    juce::Component editor;
    trovik::ThemeAttachment attachment (editor);
    const auto file = other.store.getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // mkfifo fails if the path exists, so this also shows that building the attachment created no
    // settings file.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);

    attachment.reloadFromSettings(); // would block on a FIFO opened for reading
    EXPECT_EQ (appearance(), 0);
}

TEST (ThemeAttachment, TheSystemsDarkModeDecidesForAFollowingSelection)
{
    juce::Component editor;
    trovik::ThemeAttachment attachment (editor);
    const bool dark = juce::Desktop::getInstance().isDarkModeActive();

    // Passes the opposite of the real system mode, so the call below has something to correct: on
    // a light system the index starts at 6 and must become 7.
    trovik::theme::applySelection ({3, 2}, !dark);
    ASSERT_EQ (appearance(), dark ? 7 : 6);
    attachment.darkModeSettingChanged();
    EXPECT_EQ (appearance(), dark ? 6 : 7);

    trovik::theme::applySelection ({3, 0}, dark);
    attachment.darkModeSettingChanged();
    EXPECT_EQ (appearance(), 6) << "a fixed mode ignores the system";
}

TEST (ThemeAttachment, ADestroyedAttachmentHearsNothing)
{
    OtherWindow other;
    juce::Component editor;
    int editorCalls = 0;
    {
        // The inner scope destroys the attachment before its editor and before the file changes.
        trovik::ThemeAttachment attachment (editor);
        attachment.onThemeChanged = [&editorCalls]
        { ++editorCalls; };
    }

    other.choose ("everforest", "dark");
    runFor (oneCheckMs);
    EXPECT_EQ (appearance(), 0);

    // A change made directly in the shared state must not reach the callback of the destroyed
    // attachment either.
    trovik::theme::applySelection ({2, 1}, false);
    EXPECT_EQ (editorCalls, 0);
}
} // namespace
