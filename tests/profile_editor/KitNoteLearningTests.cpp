/*
 * Tests how the kit editor learns a note, either to add a sound or to re-record one. A toggle
 * starts a capture, which is known by a token; a tick finds the note the host delivered, applies
 * it to the row and gives the token back. A press on the on-screen keyboard can supply the note as
 * well, and a kit change, hiding the overlay or the other gesture ends the wait. Tests set the
 * captured note, the clock and the held notes in the fixture and call tick themselves. The last
 * tests cover how the keyboard lights and describes incoming host notes.
 */
#include "KitSoundsFixture.h"

#include <gtest/gtest.h>

using namespace kitsounds;

namespace
{
/** A shown overlay editing a kit whose kick row has the given sounds. */
struct Learning : RecordingOverlay
{
    explicit Learning (std::vector<int> kickNotes = {36, 38}, int defaultIndex = 0)
    {
        auto kit = plainKit();
        kit.instruments[0] = rowOf (std::move (kickNotes), defaultIndex);
        load (kit);
        // Hiding the overlay cancels a capture, so it starts out shown and a test can hide it
        // later.
        overlay->setVisible (true);
    }

    void captureFromHost (int note)
    {
        // The note only waits here; the tick on the next line is what collects and applies it.
        capturedNote = note;
        overlay->tick();
    }
};
} // namespace

TEST (KitNoteLearning, AddingANewNoteAppendsItAsTheDefault)
{
    std::vector<int> many;
    // Builds twelve distinct notes, 30 to 41 with 60 in place of 38. Note 42 is therefore new, and
    // the list is long enough to need scrolling.
    for (int n = 30; n < 42; ++n)
        many.push_back (n == 38 ? 60 : n);
    Learning r (many);
    Sounds::toggleAddSoundRecording (*r);
    ASSERT_EQ (Sounds::recordingRow (*r), 0);
    EXPECT_EQ (r.captureStarts, 1);

    r.captureFromHost (42);
    EXPECT_EQ (Sounds::recordingRow (*r), -1);
    // The token is given back after a success too. 101 is the one the fixture handed out for this
    // capture.
    EXPECT_EQ (r.cancelledTokens, std::vector<std::uint64_t> ({101}));
    ASSERT_EQ (r.mapping (0).choices.size(), 13u);
    const auto& added = r.mapping (0).choices.back();
    EXPECT_EQ (added.note, 42);
    EXPECT_EQ (added.label, "MIDI 42");
    EXPECT_EQ (r.mapping (0).defaultIndex, 12);
    EXPECT_EQ (Sounds::row (*r, 0).noteEditor.getText(), "42");
    EXPECT_EQ (r.status(), "");
    EXPECT_FALSE (Sounds::status (*r).isVisible());
    // A preview reads as row, note, channel. The new sound became the default, so the row's
    // preview moves to it.
    EXPECT_EQ (r.previews.back(), (std::array<int, 3>{0, 42, 10}));
    EXPECT_TRUE (r.auditions.empty()) << "a learnt note is not played back";

    auto& viewport = Sounds::soundViewport (*r);
    const int top = viewport.getViewPositionY();
    EXPECT_GT (top, 0);
    // Cards are 40 apart and 36 high, so the thirteenth, at index 12, ends at 12 * 40 + 36 = 516.
    // The view has to reach that far down.
    EXPECT_LE (12 * 40 + 36, top + viewport.getHeight()) << "the new card is in view";
}

// A note the row already has adds no second card: the sound that holds it, index 1, becomes the
// default and no message appears.
TEST (KitNoteLearning, AddingAKnownNoteSelectsItQuietly)
{
    Learning r;
    Sounds::toggleAddSoundRecording (*r);
    r.captureFromHost (38);
    EXPECT_EQ (r.notesOf (0), std::vector<int> ({36, 38}));
    EXPECT_EQ (r.mapping (0).defaultIndex, 1);
    EXPECT_EQ (r.status(), "");
}

// Two sounds of a row may not hold the same note. A clash leaves the sounds as they were and ends
// the capture, so another try needs a new click.
TEST (KitNoteLearning, ReRecordingOntoAnotherSoundsNoteIsRefused)
{
    Learning r;
    Sounds::toggleSoundRecording (*r, 0);
    ASSERT_EQ (Sounds::recordingSoundIndex (*r), 0);

    r.captureFromHost (38);
    EXPECT_EQ (r.status(), "MIDI 38 already exists. Click Record to try again.");
    EXPECT_TRUE (Sounds::statusIsError (*r));
    EXPECT_EQ (r.notesOf (0), std::vector<int> ({36, 38}));
    EXPECT_EQ (Sounds::recordingRow (*r), -1) << "the capture is over";

    Sounds::toggleSoundRecording (*r, 0);
    // Recording the sound's own note again is no clash. It changes nothing and also clears the
    // earlier error.
    r.captureFromHost (36);
    EXPECT_EQ (r.notesOf (0), std::vector<int> ({36, 38}));
    EXPECT_EQ (r.status(), "");
}

// Rows 2 and 3 share one list of sounds, so a new note for the first sound must show up in both,
// and in the note field of the row that is not selected.
TEST (KitNoteLearning, ReRecordingDrumOnesDefaultMovesDrumTwoAndThePreview)
{
    RecordingOverlay r;
    r.load (sharedDrumsKit(), 2);
    r.overlay->setVisible (true);

    Sounds::toggleSoundRecording (*r, 0);
    r.capturedNote = 50;
    r.overlay->tick();
    EXPECT_EQ (r.notesOf (2), std::vector<int> ({50, 48}));
    EXPECT_EQ (r.notesOf (3), std::vector<int> ({50, 48}));
    EXPECT_EQ (r.mapping (3).defaultIndex, 0);
    EXPECT_EQ (Sounds::row (*r, 3).noteEditor.getText(), "50");
    // Each drum keeps its own channel, 11 for row 3 and 10 for row 2. The comparison also fixes
    // the order, with the other drum's preview sent first.
    EXPECT_EQ (r.previews, (std::vector<std::array<int, 3>>{{3, 50, 11}, {2, 50, 10}}));

    // A sound that is no default changes no preview.
    r.previews.clear();
    Sounds::toggleSoundRecording (*r, 1);
    r.capturedNote = 52;
    r.overlay->tick();
    EXPECT_EQ (r.notesOf (3), std::vector<int> ({50, 52}));
    EXPECT_TRUE (r.previews.empty());
}

// The message has to fit both the gesture and the reason: a kit change is an error and names the
// button to click again, while hiding is a plain cancellation. In each case the row keeps its
// notes.
TEST (KitNoteLearning, ACaptureEndsWithTheGestureToRepeat)
{
    struct Case
    {
        const char* what;
        int reRecord; ///< -1 for adding
        bool changeActiveKit;
        const char* message;
        bool isError;
    };
    for (const auto& c : {Case{"kit changed while adding", -1, true, "The active kit changed. Click Add sound again when you're ready.", true},
                          Case{"kit changed while recording", 1, true, "The active kit changed. Click Record again when you're ready.", true},
                          Case{"hidden while adding", -1, false, "Adding a sound cancelled. Your sounds are unchanged.", false},
                          Case{"hidden while recording", 1, false, "Note change cancelled. This sound is unchanged.", false}})
    {
        Learning r;
        if (c.reRecord >= 0)
            Sounds::toggleSoundRecording (*r, c.reRecord);
        else
            Sounds::toggleAddSoundRecording (*r);

        if (c.changeActiveKit)
        {
            // A changed active kit is noticed by the tick. Hiding, in the other branch, must
            // cancel at once without one.
            r.activeId = "gm_standard";
            r.overlay->tick();
        }
        else
        {
            r.overlay->setVisible (false);
        }
        EXPECT_EQ (r.status(), c.message) << c.what;
        EXPECT_EQ (Sounds::statusIsError (*r), c.isError) << c.what;
        EXPECT_EQ (Sounds::recordingRow (*r), -1) << c.what;
        EXPECT_EQ (r.cancelledTokens, std::vector<std::uint64_t> ({101})) << c.what;
        EXPECT_EQ (r.notesOf (0), std::vector<int> ({36, 38})) << c.what;

        // Ending the capture has to clear the token, or each further tick would cancel it again.
        r.overlay->tick();
        EXPECT_EQ (r.cancelledTokens.size(), 1u) << c.what << ": later ticks find nothing pending";
    }
}

// The second click only cancels the gesture that waits: one capture was started in total, and the
// message is that of the cancelled re-recording.
TEST (KitNoteLearning, StartingOneGestureWhileTheOtherWaitsCancelsIt)
{
    Learning r;
    Sounds::toggleSoundRecording (*r, 1);
    Sounds::toggleAddSoundRecording (*r);
    EXPECT_EQ (Sounds::recordingRow (*r), -1);
    EXPECT_EQ (r.status(), "Note change cancelled. This sound is unchanged.");
    EXPECT_EQ (r.captureStarts, 1);
}

TEST (KitNoteLearning, AKeyboardPressWhileAddingIsTheLearntNote)
{
    Learning r;
    Sounds::toggleAddSoundRecording (*r);
    // The press does two jobs: it sounds note 40 on the row's channel, 10, and it is learnt. The
    // capture waiting for the host is then no longer needed and its token is given back.
    Sounds::keyboard (*r).onNoteDown (40);
    EXPECT_EQ (r.notesOf (0), std::vector<int> ({36, 38, 40}));
    EXPECT_EQ (r.heldStarts, (std::vector<std::pair<int, int>>{{40, 10}}));
    EXPECT_EQ (r.cancelledTokens, std::vector<std::uint64_t> ({101}));
}

TEST (KitNoteLearning, HostNotesLightForAWhileOrWhileHeld)
{
    Learning r;
    r.hostNoteOn (50); // before editing began: stays dark
    // Leaving and entering the editing step starts the watch on host notes afresh, so the earlier
    // note 50 counts as old.
    r.overlay->setMode (1);
    r.overlay->setMode (0);
    const auto& lit = Sounds::keyboard (*r).hostActive;

    r.overlay->tick();
    EXPECT_EQ (lit[50], 0);

    r.hostNoteOn (36);
    // Note 40 arrives and is also held, while 36 only arrives. This tells the timed light from the
    // held one.
    r.host.held[40] = true;
    r.hostNoteOn (40);
    r.overlay->tick();
    EXPECT_EQ (lit[36], 1);
    EXPECT_EQ (lit[40], 1);

    r.now += 159.0;
    r.overlay->tick();
    EXPECT_EQ (lit[36], 1) << "still inside the 160 ms";

    // 159 + 1 makes exactly 160 ms, at which the light is already out.
    r.now += 1.0;
    r.overlay->tick();
    EXPECT_EQ (lit[36], 0);
    EXPECT_EQ (lit[40], 1) << "a held note stays lit";

    // The 160 ms of note 40 are long past, so its release turns it off on the next tick.
    r.host.held[40] = false;
    r.overlay->tick();
    EXPECT_EQ (lit[40], 0);
    EXPECT_EQ (lit[50], 0);
}

// Incoming and hovered notes are appended to the base description and never replace it, so it
// reads as before once both are gone.
TEST (KitNoteLearning, TheKeyboardDescriptionNamesIncomingAndHoveredNotes)
{
    Learning r;
    Sounds::keyboardDescription (*r) = "Explore MIDI notes. MIDI 36: Kick.";
    // The notes arrive as 38, then 36, but the description lists them in ascending order.
    r.hostNoteOn (38);
    r.hostNoteOn (36);
    r.overlay->tick();
    Sounds::keyboard (*r).onHoverNote (40);
    EXPECT_EQ (Sounds::keyboard (*r).getDescription(),
               "Explore MIDI notes. MIDI 36: Kick. Incoming MIDI notes: 36, 38. Hovered MIDI note: 40.");
    EXPECT_EQ (Sounds::keyboard (*r).highlightedNote, 40);

    // 200 ms is past the time a note stays lit, so the incoming part goes; -1 then means that no
    // key is hovered.
    r.now += 200.0;
    r.overlay->tick();
    Sounds::keyboard (*r).onHoverNote (-1);
    EXPECT_EQ (Sounds::keyboard (*r).getDescription(), "Explore MIDI notes. MIDI 36: Kick.");
}
