/*
 * Checks the queue that plays preview notes: one side pushes one-shots, holds and releases, and
 * process turns them into MIDI in the next block. One-shots occupy voices that count down in
 * samples and end themselves, while a single held note lasts until it is released, replaced,
 * flushed or stopped. Most cases use 512-sample blocks at 44.1 kHz, where a one-shot lasts 5292
 * samples and so ends 172 samples into its eleventh block. The last test puts the two sides on
 * separate threads.
 */
#include "processor/AuditionQueue.h"
#include "support/AllocationCounter.h"
#include "support/MidiEvents.h"

#include <gtest/gtest.h>

#include <thread>

using vexla::test::eventsOf;
using vexla::test::MidiEvent;
using vexla::test::noteOff;
using vexla::test::noteOn;
using Events = std::vector<MidiEvent>;

namespace
{
struct AuditionFixture : ::testing::Test
{
    AuditionQueue queue;

    /** Runs one block and returns what it added. */
    Events block (int numSamples = 512, double sampleRate = 44100.0)
    {
        juce::MidiBuffer midi;
        queue.process (midi, numSamples, sampleRate);
        return eventsOf (midi);
    }
};
} // namespace

TEST (AuditionQueueLength, OneShotLastsATenthAndAFifthOfASecondRoundedToEven)
{
    // The length is 0.12 seconds in samples: 44100 x 0.12 = 5292.
    EXPECT_EQ (AuditionQueue::oneShotLength (44100.0), 5292);
    EXPECT_EQ (AuditionQueue::oneShotLength (48000.0), 5760);
    // A rate of zero, below zero or NaN gives one sample, so the note-off still comes after the
    // note-on.
    EXPECT_EQ (AuditionQueue::oneShotLength (0.0), 1);
    EXPECT_EQ (AuditionQueue::oneShotLength (-48000.0), 1);
    EXPECT_EQ (AuditionQueue::oneShotLength (std::nan ("")), 1);
    // The length is capped before it becomes an integer, since converting a double that is out of
    // range is undefined.
    EXPECT_EQ (AuditionQueue::oneShotLength (1e300), std::numeric_limits<std::int32_t>::max());
    // The two halves together pin rounding to even: rounding halves up would give 3 for 2.5.
    EXPECT_EQ (AuditionQueue::oneShotLength (12.5), 2);               // 1.5 -> 2
    EXPECT_EQ (AuditionQueue::oneShotLength (20.833333333333336), 2); // 2.5 -> 2
}

TEST_F (AuditionFixture, OneShotEndsInTheEleventhBlockAtTheRemainingSample)
{
    ASSERT_TRUE (queue.pushOneShot (36, 10));
    // The countdown includes the block that starts the note, so ten blocks use 5120 of the 5292
    // samples.
    EXPECT_EQ (block(), Events ({noteOn (10, 36, 100)}));
    for (int i = 2; i <= 10; ++i)
        EXPECT_EQ (block(), Events()) << "block " << i;
    EXPECT_EQ (block(), Events ({noteOff (10, 36, 5292 - 10 * 512)}));
    EXPECT_EQ (block(), Events());
}

TEST_F (AuditionFixture, OneShotAtZeroHertzEndsInTheSameBlock)
{
    ASSERT_TRUE (queue.pushOneShot (40, 1));
    EXPECT_EQ (block (64, 0.0), Events ({noteOn (1, 40, 100), noteOff (1, 40, 1)}));
}

TEST_F (AuditionFixture, RepeatedOneShotRestartsItsVoice)
{
    queue.pushOneShot (36, 10);
    block();
    queue.pushOneShot (36, 10);
    EXPECT_EQ (block(), Events ({noteOff (10, 36), noteOn (10, 36, 100)}));

    // The restarted voice runs its full length again, counted from this block.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (block(), Events());
    EXPECT_EQ (block(), Events ({noteOff (10, 36, 172)}));
}

TEST_F (AuditionFixture, ThirtyThirdDistinctOneShotStealsTheFirstVoice)
{
    // Notes 0 to 31 fill all 32 voices, one each, so the next new note has to take a voice over.
    for (int note = 0; note < 32; ++note)
        ASSERT_TRUE (queue.pushOneShot (note, 1));
    EXPECT_EQ (block().size(), 32u);

    queue.pushOneShot (100, 2);
    EXPECT_EQ (block(), Events ({noteOff (1, 0), noteOn (2, 100, 100)}));

    // Voice 0 now plays note 100; note 1 still plays in voice 1 and restarts there.
    queue.pushOneShot (1, 1);
    EXPECT_EQ (block(), Events ({noteOff (1, 1), noteOn (1, 1, 100)}));
}

TEST_F (AuditionFixture, HeldNoteLastsUntilReleased)
{
    ASSERT_TRUE (queue.pushHold (50, 3));
    EXPECT_EQ (block(), Events ({noteOn (3, 50, 100)}));
    // 20 blocks are 10240 samples, nearly two one-shot lengths, so a timed note-off would have
    // shown up.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ (block(), Events());

    queue.pushRelease();
    EXPECT_EQ (block(), Events ({noteOff (3, 50)}));
    // With nothing held, a release does nothing.
    queue.pushRelease();
    EXPECT_EQ (block(), Events());
}

TEST_F (AuditionFixture, NewHoldEndsThePreviousOne)
{
    queue.pushHold (50, 3);
    queue.pushHold (51, 3);
    // Both holds are handled in one block in push order, and the first note is switched off before
    // the second starts.
    EXPECT_EQ (block(), Events ({noteOn (3, 50, 100), noteOff (3, 50), noteOn (3, 51, 100)}));
}

TEST_F (AuditionFixture, OneShotOfTheHeldNoteRetriggersItAndKeepsItHeld)
{
    queue.pushHold (50, 3);
    block();
    queue.pushOneShot (50, 3);
    EXPECT_EQ (block(), Events ({noteOff (3, 50), noteOn (3, 50, 100)}));
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ (block(), Events()); // no voice was used, so no note-off arrives later
    queue.pushRelease();
    EXPECT_EQ (block(), Events ({noteOff (3, 50)}));
}

TEST_F (AuditionFixture, HoldOfASoundingOneShotEndsThatVoiceFirst)
{
    queue.pushOneShot (50, 3);
    queue.pushOneShot (51, 3);
    block();
    queue.pushHold (50, 3);
    // The hold takes the note away from its voice; otherwise the voice's countdown would later cut
    // the held note off.
    EXPECT_EQ (block(), Events ({noteOff (3, 50), noteOn (3, 50, 100)}));

    // Only note 51's voice is left to end; note 50 stays held.
    Events later;
    for (int i = 0; i < 12; ++i)
        for (auto e : block())
            later.push_back (e);
    EXPECT_EQ (later, Events ({noteOff (3, 51, 5292 - 10 * 512)}));
}

TEST_F (AuditionFixture, InvalidNotesAndChannelsAreRefused)
{
    // Notes run from 0 to 127 and channels from 1 to 16; anything else returns false and leaves
    // the queue empty.
    EXPECT_FALSE (queue.pushOneShot (128, 1));
    EXPECT_FALSE (queue.pushOneShot (-1, 1));
    EXPECT_FALSE (queue.pushOneShot (60, 0));
    EXPECT_FALSE (queue.pushOneShot (60, 17));
    EXPECT_FALSE (queue.pushHold (128, 1));
    EXPECT_FALSE (queue.pushHold (60, 0));
    EXPECT_EQ (block(), Events());
    EXPECT_TRUE (queue.pushOneShot (127, 16));
    EXPECT_TRUE (queue.pushOneShot (0, 1));
    // Events at the same sample keep their push order; they are not sorted by channel or note.
    EXPECT_EQ (block(), Events ({noteOn (16, 127, 100), noteOn (1, 0, 100)}));
}

TEST_F (AuditionFixture, FullRingRefusesOneShotsAndFlushesTheHeldNote)
{
    queue.pushHold (60, 1);
    block();

    for (int i = 0; i < AuditionQueue::capacity; ++i)
        ASSERT_TRUE (queue.pushOneShot (i % 2, 2)) << i;
    EXPECT_FALSE (queue.pushOneShot (5, 2));
    // A hold that finds the ring full is refused, yet it still asks for a flush, so the old note
    // does not hang.
    EXPECT_FALSE (queue.pushHold (61, 1));

    // The flush switches the held note off first; the queued one-shots still play.
    auto events = block();
    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events.front(), noteOff (1, 60));
    // The pushes alternate between notes 0 and 1, so a ring of 64 holds 32 of note 0, each
    // retriggering it.
    EXPECT_EQ (std::count (events.begin(), events.end(), noteOn (2, 0, 100)), 32);

    // The block has emptied the ring, so pushes are accepted again.
    EXPECT_TRUE (queue.pushOneShot (5, 2));
}

TEST_F (AuditionFixture, FlushVoidsHoldsAndReleasesQueuedBeforeIt)
{
    queue.pushHold (60, 1);
    block();

    queue.pushRelease(); // written under the old flush serial
    // The release above takes one slot, so capacity - 1 one-shots fill the ring exactly.
    for (int i = 0; i < AuditionQueue::capacity - 1; ++i)
        queue.pushOneShot (70, 2);
    queue.pushRelease(); // ring full: becomes a flush

    auto events = block();
    // If the old release counted as well, it could end a hold that came after the flush.
    EXPECT_EQ (std::count (events.begin(), events.end(), noteOff (1, 60)), 1); // from the flush only
    queue.pushHold (62, 1);
    EXPECT_EQ (block(), Events ({noteOn (1, 62, 100)}));
}

TEST_F (AuditionFixture, StopAllEndsEverythingAndSkipsQueuedEvents)
{
    queue.pushHold (60, 1);
    queue.pushOneShot (36, 10);
    queue.pushOneShot (38, 10);
    block();

    queue.pushOneShot (40, 10);
    queue.pushHold (61, 1);
    queue.stopAll();
    // The held note ends first, then the voices in the order they started. Note 40 and hold 61,
    // pushed before the stop, do not sound.
    EXPECT_EQ (block(), Events ({noteOff (1, 60), noteOff (10, 36), noteOff (10, 38)}));
    // Twelve blocks reach past the point where the stopped voices would have run out, so a
    // leftover countdown would show.
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ (block(), Events());

    queue.pushOneShot (40, 10);
    EXPECT_EQ (block(), Events ({noteOn (10, 40, 100)}));
}

TEST_F (AuditionFixture, ZeroSampleBlockPlaysOnlyReleases)
{
    queue.pushHold (60, 1);
    block();

    queue.pushOneShot (36, 10);
    queue.pushHold (61, 1);
    queue.pushRelease();
    // The one-shot and hold 61 are dropped for want of samples to play in, so the release finds
    // note 60 still held and ends it.
    EXPECT_EQ (block (0), Events ({noteOff (1, 60)}));
    // The dropped events are gone, not postponed.
    EXPECT_EQ (block(), Events());
}

TEST_F (AuditionFixture, ZeroSampleBlockDoesNotCountVoicesDown)
{
    queue.pushOneShot (36, 10);
    block (5000);
    block (0);
    block (-5);
    // Just the 5000 samples were counted: 5292 - 5000 = 292.
    EXPECT_EQ (block (512), Events ({noteOff (10, 36, 292)}));
}

TEST_F (AuditionFixture, FlushNoteOffsEndsHeldNoteAndVoices)
{
    queue.pushHold (60, 1);
    queue.pushOneShot (36, 10);
    block();

    juce::MidiBuffer midi;
    // Writes the note-offs straight into the caller's buffer and empties the voices, without a
    // process call.
    queue.flushNoteOffs (midi);
    EXPECT_EQ (eventsOf (midi), Events ({noteOff (1, 60), noteOff (10, 36)}));
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ (block(), Events());
}

TEST_F (AuditionFixture, AudioSideNeverAllocates)
{
    juce::MidiBuffer midi;
    // Reserved up front so that growth of the buffer is not counted against the queue.
    midi.ensureSize (8192);

    vexla::test::AllocationCounter counter;
    for (int round = 0; round < 4; ++round)
    {
        // 40 distinct notes are more than the 32 voices, so voice stealing is measured too.
        for (int note = 0; note < 40; ++note)
            queue.pushOneShot (note, 1 + note % 16);
        queue.pushHold (60, 1);
        queue.pushRelease();
        queue.process (midi, 512, 48000.0);
        queue.process (midi, 0, 48000.0);
        queue.stopAll();
        queue.process (midi, 512, 48000.0);
        queue.flushNoteOffs (midi);
        midi.clear();
    }
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.frees(), 0u);
}

TEST (AuditionQueueThreads, EveryEventArrivesOnceAndInOrderAcrossThreads)
{
    AuditionQueue queue;
    constexpr int total = 20000;

    std::thread producer ([&]
                          {
        // A refused push is tried again, so a refusal must leave nothing in the ring. Note and
        // channel together repeat after 128 x 16 = 2048 events, so one lost or doubled event
        // shifts the sequence and fails the comparison.
        for (int i = 0; i < total; ++i)
            while (! queue.pushOneShot (i % 128, 1 + (i / 128) % 16))
                std::this_thread::yield(); });

    // The consumer sees one note-on per one-shot, in push order, whatever the interleaving.
    std::vector<MidiEvent> noteOns;
    noteOns.reserve (total);
    juce::MidiBuffer midi;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while ((int)noteOns.size() < total && juce::Time::getMillisecondCounter() < deadline)
    {
        midi.clear();
        queue.process (midi, 64, 48000.0);
        // Expiring, restarted and stolen voices add note-offs in between, which depend on the
        // interleaving; note-ons match the pushes one for one.
        for (auto e : eventsOf (midi))
            if ((e.status & 0xF0) == 0x90)
                noteOns.push_back (e);
    }
    producer.join();

    ASSERT_EQ ((int)noteOns.size(), total);
    for (int i = 0; i < total; ++i)
        ASSERT_EQ (noteOns[(size_t)i], noteOn (1 + (i / 128) % 16, i % 128, 100)) << i;
}
