/*
 * Tests the two readers of the host's MIDI blocks: one counts held and played notes per channel,
 * the other takes a single note-on for an editor that asked for it. Blocks are built from raw
 * bytes by small helpers, recorded, and judged through snapshots or through the capture word
 * itself. That word is one atomic shared by both threads, with a token above the low 8 bits and a
 * state in them: 0 idle, 1 armed, note + 2 captured. The last tests cover allocation on the audio
 * side and both threads working on the word at once.
 */
#include "processor/HostMidiNoteActivity.h"
#include "processor/NoteCapture.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <iostream>
#include <thread>

namespace
{
juce::MidiBuffer buffer (std::initializer_list<std::vector<juce::uint8>> events)
{
    juce::MidiBuffer midi;
    // One sample position per event keeps the events in the order given, which matters wherever a
    // note-on and its note-off share a block.
    int position = 0;
    for (const auto& bytes : events)
        midi.addEvent (bytes.data(), (int)bytes.size(), position++);
    return midi;
}

std::vector<juce::uint8> on (int channel, int note, int velocity = 100) { return {juce::uint8 (0x90 + channel - 1), juce::uint8 (note), juce::uint8 (velocity)}; }
std::vector<juce::uint8> off (int channel, int note) { return {juce::uint8 (0x80 + channel - 1), juce::uint8 (note), 0}; }
std::vector<juce::uint8> controller (int channel, int number) { return {juce::uint8 (0xB0 + channel - 1), juce::uint8 (number), 0}; }

// Gives 0 or 1 instead of a bool so that several notes can be added up in one expectation.
int held (const HostMidiNoteActivity& activity, int note)
{
    return activity.makeSnapshot().held[note] ? 1 : 0;
}
} // namespace

TEST (HostMidiNoteActivity, CountsHeldNotesPerChannelAndAllNotesOff)
{
    HostMidiNoteActivity activity;
    // The same note on two channels is two note-ons and two holds: the count and the serial reach
    // 2, and the note stays held until both channels let go.
    activity.record (buffer ({on (1, 36), on (2, 36)}));
    auto snapshot = activity.makeSnapshot();
    EXPECT_TRUE (snapshot.held[36]);
    EXPECT_EQ (snapshot.noteOnCounts[36], 2);
    EXPECT_EQ (snapshot.lastNote, 36);
    EXPECT_EQ (snapshot.lastNoteSerial, 2);

    // A controller 123 on channel 1 releases only channel 1's note: channel 2 still holds it.
    activity.record (buffer ({controller (1, 123)}));
    EXPECT_EQ (held (activity, 36), 1);
    activity.record (buffer ({off (2, 36)}));
    EXPECT_EQ (held (activity, 36), 0);

    // Controller 120 releases the channel's notes as 123 does, but the last note stays 41, since
    // it tells what was played and not what still sounds.
    activity.record (buffer ({on (5, 40), on (5, 41), controller (5, 120)}));
    EXPECT_EQ (held (activity, 40) + held (activity, 41), 0);
    EXPECT_EQ (activity.makeSnapshot().lastNote, 41);
}

TEST (HostMidiNoteActivity, VelocityZeroIsANoteOffAndUnmatchedOffsChangeNothing)
{
    HostMidiNoteActivity activity;
    // Neither event is a note-on, so the count, the last note (-1 for none) and the serial keep
    // their initial values.
    activity.record (buffer ({off (1, 50), on (1, 50, 0)}));
    auto snapshot = activity.makeSnapshot();
    EXPECT_FALSE (snapshot.held[50]);
    EXPECT_EQ (snapshot.noteOnCounts[50], 0);
    EXPECT_EQ (snapshot.lastNote, -1);
    EXPECT_EQ (snapshot.lastNoteSerial, 0);

    // One note-on followed by three releases. If the surplus releases were taken off the count,
    // the single note-on after this block would not make the note held again.
    activity.record (buffer ({on (1, 50), off (1, 50), off (1, 50), on (1, 50, 0)}));
    EXPECT_FALSE (activity.makeSnapshot().held[50]);
    activity.record (buffer ({on (1, 50)}));
    EXPECT_TRUE (activity.makeSnapshot().held[50]);
}

TEST (HostMidiNoteActivity, IgnoresShortAndForeignEvents)
{
    HostMidiNoteActivity activity;
    activity.record (buffer ({{0x90, 60},                  // too short
                              {0xF0, 0x90, 60, 100, 0xF7}, // system exclusive
                              {0xF8},                      // clock
                              {0xA0, 60, 100},             // aftertouch
                              {0xE0, 0, 64}}));
    auto snapshot = activity.makeSnapshot();
    for (int note = 0; note < 128; ++note)
        ASSERT_EQ (snapshot.noteOnCounts[note], 0);
    EXPECT_EQ (snapshot.lastNote, -1);
}

TEST (HostMidiNoteActivity, HeldCountSaturatesWhileNoteOnsStillCount)
{
    HostMidiNoteActivity activity;
    const auto noteOnBlock = buffer ({on (1, 36)});
    // Two more than a 16-bit counter can hold, so the held count stops at 65535 while noteOnCounts
    // goes on to 65537.
    for (int i = 0; i < 65537; ++i)
        activity.record (noteOnBlock);
    EXPECT_EQ (activity.makeSnapshot().noteOnCounts[36], 65537);

    // 65535 were counted as held: as many note-offs release it completely.
    const auto noteOffBlock = buffer ({off (1, 36)});
    // One release short of the held count: 65535 - 65534 leaves 1, so the note is still held.
    for (int i = 0; i < 65534; ++i)
        activity.record (noteOffBlock);
    EXPECT_TRUE (activity.makeSnapshot().held[36]);
    activity.record (buffer ({off (1, 36)}));
    EXPECT_FALSE (activity.makeSnapshot().held[36]);
}

TEST (HostMidiNoteActivity, ResetForgetsHeldNotesButKeepsCounts)
{
    HostMidiNoteActivity activity;
    activity.record (buffer ({on (1, 36), on (3, 38)}));
    activity.reset();
    auto snapshot = activity.makeSnapshot();
    EXPECT_FALSE (snapshot.held[36]);
    EXPECT_FALSE (snapshot.held[38]);
    EXPECT_EQ (snapshot.noteOnCounts[36], 1);
    EXPECT_EQ (snapshot.lastNote, 38);
    EXPECT_EQ (snapshot.lastNoteSerial, 2);

    // The channel counts went too: a late note-off does not go below zero.
    activity.record (buffer ({off (1, 36), on (1, 36)}));
    EXPECT_TRUE (activity.makeSnapshot().held[36]);
}

TEST (NoteCapture, ArmCaptureAndPollTakeTheNote)
{
    std::atomic<std::uint64_t> word{0};
    const auto token = beginNoteCapture (word);
    EXPECT_EQ (token, 1u);
    // The token sits above the low byte and the state 1 means armed. Polling now finds nothing and
    // leaves the capture armed, as the next block shows.
    EXPECT_EQ (word.load(), (token << 8) | 1);
    EXPECT_FALSE (pollCapturedNote (word, token).has_value());

    // Velocity 0, controllers and short events are passed over; the first real note-on is taken.
    captureHostNote (word, buffer ({on (1, 40, 0), controller (1, 7), {0x90, 41}, on (10, 42, 1), on (1, 43)}));
    // The stored state is the note plus 2, since 0 and 1 mean idle and armed: note 42 is kept as
    // 44. Note 43 comes later in the block and is ignored.
    EXPECT_EQ (word.load(), (token << 8) | (42 + 2));

    // A second block does not replace a captured note.
    captureHostNote (word, buffer ({on (1, 50)}));
    EXPECT_EQ (pollCapturedNote (word, token), std::optional<int> (42));
    // A successful poll returns the word to idle but keeps the token, so the same note cannot be
    // taken twice.
    EXPECT_EQ (word.load(), token << 8);
    EXPECT_FALSE (pollCapturedNote (word, token).has_value());

    // Idle: nothing is captured.
    captureHostNote (word, buffer ({on (1, 50)}));
    EXPECT_EQ (word.load(), token << 8);
}

TEST (NoteCapture, NewerCaptureReplacesOlderToken)
{
    std::atomic<std::uint64_t> word{0};
    const auto first = beginNoteCapture (word);
    const auto second = beginNoteCapture (word);
    EXPECT_EQ (second, first + 1);

    // The note goes to the second capture, the only one the word holds. Polling or cancelling with
    // the first token must leave it there for its owner.
    captureHostNote (word, buffer ({on (1, 60)}));
    EXPECT_FALSE (pollCapturedNote (word, first).has_value());
    cancelNoteCaptureToken (word, first);
    EXPECT_EQ (word.load(), (second << 8) | (60 + 2));

    EXPECT_EQ (pollCapturedNote (word, second), std::optional<int> (60));
}

TEST (NoteCapture, CancelReturnsToIdleFromArmedOrCaptured)
{
    std::atomic<std::uint64_t> word{0};
    auto token = beginNoteCapture (word);
    cancelNoteCaptureToken (word, token);
    EXPECT_EQ (word.load(), token << 8);
    captureHostNote (word, buffer ({on (1, 60)}));
    EXPECT_EQ (word.load(), token << 8);

    token = beginNoteCapture (word);
    captureHostNote (word, buffer ({on (1, 61)}));
    cancelNoteCaptureToken (word, token);
    EXPECT_EQ (word.load(), token << 8);
    EXPECT_FALSE (pollCapturedNote (word, token).has_value());

    // Token 0 is never a capture's: it neither cancels nor polls.
    word = (std::uint64_t (0) << 8) | 2;
    cancelNoteCaptureToken (word, 0);
    EXPECT_FALSE (pollCapturedNote (word, 0).has_value());
    EXPECT_EQ (word.load(), 2u);
}

TEST (NoteCapture, TokenWrapsAfterFiftySixBitsAndSkipsZero)
{
    // 56 bits remain for the token above the state byte. The one after the largest is 1 and not 0,
    // since 0 belongs to no capture.
    const std::uint64_t largest = (std::uint64_t (1) << 56) - 1;
    std::atomic<std::uint64_t> word{largest << 8};
    EXPECT_EQ (beginNoteCapture (word), 1u);
    EXPECT_EQ (word.load(), (std::uint64_t (1) << 8) | 1);

    // State 5 is a captured note 3 that nobody took; a new capture discards it and arms the word
    // again.
    word = ((largest - 1) << 8) | 5;
    EXPECT_EQ (beginNoteCapture (word), largest);
    EXPECT_EQ (word.load(), (largest << 8) | 1);
}

TEST (NoteCapture, AudioSideNeverAllocates)
{
    std::atomic<std::uint64_t> word{0};
    HostMidiNoteActivity activity;
    auto midi = buffer ({on (1, 36), controller (1, 123), on (2, 38), off (2, 38)});
    beginNoteCapture (word);

    // Created after the MIDI block and after the arming, so that only the calls made for the audio
    // side fall into the count.
    vexla::test::AllocationCounter counter;
    activity.record (midi);
    captureHostNote (word, midi);
    auto snapshot = activity.makeSnapshot();
    activity.reset();
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.frees(), 0u);
    EXPECT_EQ (snapshot.lastNote, 38);
}

TEST (NoteCapture, EditorAndAudioThreadNeverLoseATransition)
{
    // The audio thread captures in a loop while the editor re-arms, polls and cancels: every
    // note the editor takes must belong to its current token and be the note that was played.
    std::atomic<std::uint64_t> word{0};
    std::atomic<bool> stop{false};
    const auto midi = buffer ({on (1, 77)});

    std::thread audio ([&]
                       {
        while (! stop)
            captureHostNote (word, midi); });

    int taken = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const auto token = beginNoteCapture (word);
        // Whether a note is there depends on timing, so an empty poll is no failure and the number
        // taken is only printed.
        if (auto note = pollCapturedNote (word, token))
        {
            ASSERT_EQ (*note, 77);
            ++taken;
            // Taking the note leaves the token in place, and the audio thread must not alter it.
            ASSERT_EQ (word.load() >> 8, token);
        }
        // Cancelling on every third round only lets the other rounds leave the word armed or
        // captured for the next beginNoteCapture to replace.
        if (i % 3 == 0)
            cancelNoteCaptureToken (word, token);
    }
    stop = true;
    audio.join();
    // Read after the join, when nothing else changes the word. The last round, i = 19999, does not
    // cancel, so the state depends on how far the audio thread got: idle after a taken note,
    // armed, or 79 for an untaken 77.
    const auto state = word.load() & 0xFF;
    EXPECT_TRUE (state == 0 || state == 1 || state == 77 + 2) << state;
    std::cout << taken << " notes taken\n";
}
