/*
 * Plays the audition keyboard by press, drag and release while its overlay is showing in a window.
 * The Keys fixture records started notes in heldStarts and counts the releases in heldReleases,
 * and the tests compare both with the keyboard's own heldNote. The mouse events may be sent only
 * once SetUp has seen the overlay showing.
 */
#include "KitSoundsFixture.h"
#include "support/MessageLoop.h"
#include "support/WindowTest.h"

using namespace kitsounds;

/** The framework finds a pressed key only on a component that is on the desktop. */
class AuditionKeyboardWindow : public vexla::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window.setBounds (100, 100, 960, 518);
        window.addAndMakeVisible (*k.overlay);
        show (window);
        // Showing a window can take a while, so the message loop runs until the overlay is
        // visible. A fatal failure here keeps GoogleTest from running the test body.
        ASSERT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                       { return k.overlay->isShowing(); },
                                                       10000));
    }

    // Declared before the window, so the window is destroyed first and lets go of the overlay
    // while it still exists.
    Keys k;
    juce::Component window; // the editor's stand-in
};

TEST_F (AuditionKeyboardWindow, PressDragAndReleaseHoldOneNoteAtATime)
{
    k.kb().mouseDown (k.at (k.on (60)));
    EXPECT_EQ (k.kb().heldNote, 60);
    k.kb().mouseDrag (k.at (k.on (62)));
    k.kb().mouseDrag (k.at (k.on (64)));
    k.kb().mouseUp (k.at (k.on (64)));

    // Three starts but one release: dragging to another key replaces the note directly, and only
    // letting go of the button ends it.
    EXPECT_EQ (k.heldStarts, (std::vector<std::pair<int, int>>{{60, 10}, {62, 10}, {64, 10}}));
    EXPECT_EQ (k.heldReleases, 1);
    EXPECT_EQ (k.kb().heldNote, -1);
}

TEST_F (AuditionKeyboardWindow, DraggingOffTheKeysReleasesAndBackOnRestarts)
{
    k.kb().mouseDown (k.at (k.on (60)));
    // A point above the keys ends the note although the button is still down. Returning to a key
    // starts a new note without another press, and that one needs its own release.
    k.kb().mouseDrag (k.at ({k.on (60).x, -10}));
    EXPECT_EQ (k.heldReleases, 1);
    EXPECT_EQ (k.kb().heldNote, -1);

    k.kb().mouseDrag (k.at (k.on (62)));
    EXPECT_EQ (k.startedNotes(), std::vector<int> ({60, 62}));
    k.kb().mouseUp (k.at (k.on (62)));
    EXPECT_EQ (k.heldReleases, 2);
}

TEST_F (AuditionKeyboardWindow, ARightPressDoesNothing)
{
    k.kb().mouseDown (k.at (k.on (60), juce::ModifierKeys::rightButtonModifier));
    k.kb().mouseUp (k.at (k.on (60), juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (k.heldStarts.empty());
    EXPECT_EQ (k.heldReleases, 0);
    EXPECT_EQ (k.kb().heldNote, -1);
}

TEST_F (AuditionKeyboardWindow, ARefusedPressIsReportedAndStillReleased)
{
    // The keyboard keeps the note as held even when the audition is refused, so letting go still
    // sends the release.
    k.heldAccepts = false;
    k.kb().mouseDown (k.at (k.on (60)));
    EXPECT_EQ (k.status(), "Could not queue the MIDI audition. Try again.");
    EXPECT_TRUE (Sounds::statusIsError (*k));
    EXPECT_EQ (k.kb().heldNote, 60);
    k.kb().mouseUp (k.at (k.on (60)));
    EXPECT_EQ (k.heldReleases, 1);
}
