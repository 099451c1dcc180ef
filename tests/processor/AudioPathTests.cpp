/*
 * Runs the whole processor block by block, as a host would, while songs, kits, octave and speed
 * change from outside the audio callback. One test compares the MIDI of the block right after a
 * change; the other two count locks and allocations around processBlock. The tests hand one
 * running beat position from call to call, so the blocks join up without a jump. In the threaded
 * test the driver belongs to the audio thread until it is joined.
 */
#include "bridge/ApplyPortableProject.h"
#include "processor/ParameterLayout.h"
#include "processor/ProcessorControl.h"
#include "processor/ProcessorFixture.h"
#include "support/AllocationCounter.h"
#include "support/BlockDriver.h"
#include "support/LockCounter.h"
#include "support/PlaybackScenario.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace vexla::test;
using Events = std::vector<MidiEvent>;

namespace
{
/** A sixteenth at 120 BPM and 48 kHz: each block holds one kick, on its first sample. */
constexpr int stepSamples = 6000;

/** A kick on every sixteenth, on the General MIDI kit's channel 10. */
std::vector<ScenarioRow> everySixteenth() { return {{"BD", 0, 36, "xxxxxxxxxxxxxxxx", {}}}; }

/** Runs one block and returns its events, positions within the block. */
Events runBlock (BlockDriver& driver, double ppq, int numSamples)
{
    // The driver appends to one growing list, so its size before the run marks where this block's
    // events begin.
    const auto first = driver.events.size();
    const auto start = driver.sampleClock;
    driver.runBlock (true, ppq, numSamples);
    Events events (driver.events.begin() + (std::ptrdiff_t)first, driver.events.end());
    // The driver stamps events on its running clock; subtracting the clock read before the run
    // turns them into offsets from the block's first sample.
    for (auto& e : events)
        e.samplePosition -= (int)start;
    return events;
}

/** Playing blocks straight through processBlock, as a host calls it: nothing is collected, so
    nothing but the processor allocates. */
void playBlocks (BlockDriver& driver, double& ppq, int count, int numSamples)
{
    driver.position.setIsPlaying (true);
    // The last argument keeps the storage already allocated when the new size fits in it, so
    // resizing the buffer does not show up in an allocation count.
    driver.audio.setSize (driver.audio.getNumChannels(), numSamples, false, false, true);
    // At 120 BPM and 48 kHz a quarter note is 24000 samples, so a 6000-sample block advances ppq
    // by 0.25. The caller's ppq moves too, and its next call goes on from there.
    for (int i = 0; i < count; ++i, ppq += numSamples / 24000.0)
    {
        driver.position.setPpqPosition (ppq);
        driver.midi.clear();
        driver.processor.processBlock (driver.audio, driver.midi);
    }
}
} // namespace

TEST (AudioPath, KitOctaveAndSpeedChangesOnTheMessageThreadReachTheNextBlock)
{
    struct Case
    {
        const char* name;
        std::function<void (VexlaAudioProcessor&)> change;
        Events nextBlock;
    };
    // Two blocks have already played, so kick 36 is sounding and each list opens with its note-off
    // under the old note and channel. One octave up then gives 36 + 12 = 48. At speed 1/32 the
    // hits lie 3000 samples apart, so a second one fits into the 6000-sample block.
    const std::vector<Case> cases{
        {"octave up", [] (VexlaAudioProcessor& p)
         { p.editEngine.octaveOffset = 1; },
         {noteOff (gmChannel, 36, 0), noteOn (gmChannel, 48, 110, 0)}},
        {"kit on channel 1", [] (VexlaAudioProcessor& p)
         { ASSERT_TRUE (p.setActiveOutputProfile ("xo", false, false)); },
         {noteOff (gmChannel, 36, 0), noteOn (1, 36, 110, 0)}},
        {"speed 1/32", [] (VexlaAudioProcessor& p)
         { setParameter (p, ParameterIds::speed, 4.0f); },
         {noteOff (gmChannel, 36, 0), noteOn (gmChannel, 36, 110, 0), noteOff (gmChannel, 36, 3000), noteOn (gmChannel, 36, 110, 3000)}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor();
        applyProject (*processor, scenarioProject (everySixteenth()));
        BlockDriver driver (*processor, 48000.0, stepSamples);

        double ppq = 0.0;
        playBlocks (driver, ppq, 2, stepSamples);
        c.change (*processor);
        EXPECT_EQ (runBlock (driver, ppq, stepSamples), c.nextBlock);
    }
}

TEST (AudioPath, KitChangesWhileBlocksRunTakeNoBlockingLockAndLeaveBlocksAllocationFree)
{
    auto processor = makeProcessor();
    applyProject (*processor, busySong());
    setParameter (*processor, ParameterIds::humanize, 0.6f);
    setParameter (*processor, ParameterIds::drift, 0.4f);
    setParameter (*processor, ParameterIds::chaos, 0.5f);
    BlockDriver driver (*processor, 48000.0, 64);

    double ppq = 0.0;
    playBlocks (driver, ppq, 4, 64); // loads the pattern

    // The audio thread plays on while the message thread switches kits and octaves, then plays
    // steady blocks with what they left.
    std::atomic<bool> changing{true};
    // Plain variables are enough: the audio thread writes them before it ends, and they are read
    // after join.
    std::size_t locks = 0, steadyAllocations = 0;
    std::atomic<int> blocks{0};
    std::thread audio ([&]
                       {
                           const auto oneBlock = [&]
                           {
                               playBlocks (driver, ppq, 1, 64);
                               ++blocks;
                           };
                           LockCounter lockCounter;
                           // While changes are still coming in, just the locks are counted; the
                           // allocation counter starts after the block that takes the last change.
                           while (changing.load())
                               oneBlock();
                           oneBlock(); // takes the last change
                           {
                               AllocationCounter allocationCounter;
                               for (int i = 0; i < 500; ++i)
                                   oneBlock();
                               steadyAllocations = allocationCounter.allocations();
                           }
                           locks = lockCounter.locks(); });

    // The two kits and three octave offsets run through all six pairings every six rounds, from
    // "xo" with -1 to "gm_standard" with 1.
    for (int i = 0; i < 40; ++i)
    {
        ASSERT_TRUE (processor->setActiveOutputProfile (i % 2 == 0 ? "xo" : "gm_standard", false, false));
        processor->editEngine.octaveOffset = i % 3 - 1;
        juce::Thread::sleep (1);
    }
    // Must come before the join, or the audio thread would keep looping.
    changing = false;
    audio.join();

    // 501 blocks run after the changes stop, so more than 540 means that at least 40 ran while
    // kits were being switched.
    EXPECT_GT (blocks.load(), 540);
    EXPECT_EQ (steadyAllocations, 0u);
    if (LockCounter::isAvailable())
    {
        EXPECT_EQ (locks, 0u);
    }
}

TEST (AudioPath, APatternChangeAndTheBlocksAfterItTakeNoBlockingLockAndNoAllocation)
{
    auto processor = makeProcessor();
    applyProject (*processor, busySong());
    BlockDriver driver (*processor, 48000.0, 64);

    double ppq = 0.0;
    playBlocks (driver, ppq, 4, 64);

    const std::array<juce::var, 2> songs{scenarioProject (chanceGroove()), busySong()};
    for (const auto& song : songs)
    {
        // Applying a song may allocate, so it stays outside both counters; what is measured starts
        // with the block that picks the song up.
        applyProject (*processor, song);
        {
            AllocationCounter allocations;
            LockCounter locks;
            playBlocks (driver, ppq, 1, 64); // starts the new song's pattern
            EXPECT_EQ (allocations.allocations(), 0u);
            // Frees are checked too, because letting go of the old pattern inside the callback
            // would be as unwelcome as allocating the new one.
            EXPECT_EQ (allocations.frees(), 0u);
            if (LockCounter::isAvailable())
            {
                EXPECT_EQ (locks.locks(), 0u);
            }
        }
        AllocationCounter allocations;
        LockCounter locks;
        // 200 blocks of 64 are 12800 samples, a little over two sixteenth steps, so hits after the
        // switch are covered as well.
        playBlocks (driver, ppq, 200, 64);
        EXPECT_EQ (allocations.allocations(), 0u);
        EXPECT_EQ (allocations.frees(), 0u);
        if (LockCounter::isAvailable())
        {
            EXPECT_EQ (locks.locks(), 0u);
        }
    }
}
