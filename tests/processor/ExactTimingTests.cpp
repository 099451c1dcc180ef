#include "bridge/ApplyPortableProject.h"
#include "processor/ParameterLayout.h"
#include "processor/PlaybackHash.h"
#include "processor/ProcessorControl.h"
#include "processor/ProcessorFixture.h"
#include "support/AllocationCounter.h"
#include "support/BlockDriver.h"
#include "support/LockCounter.h"
#include "support/PlaybackScenario.h"

#include <gtest/gtest.h>

#include <random>

using namespace vexla::test;
using Events = std::vector<MidiEvent>;

namespace
{
/** A processor playing one looping pattern with the humanize and drift parameters given. */
struct Player
{
    std::unique_ptr<VexlaAudioProcessor> processor = makeProcessor();
    std::unique_ptr<BlockDriver> driver;

    Player (const juce::var& project, double sampleRate, int maxBlockSize, float humanize, float drift, float chaos = 0.0f)
    {
        applyProject (*processor, project);
        setParameter (*processor, ParameterIds::humanize, humanize);
        setParameter (*processor, ParameterIds::drift, drift);
        setParameter (*processor, ParameterIds::chaos, chaos);
        driver = std::make_unique<BlockDriver> (*processor, sampleRate, maxBlockSize);
    }
};

/** Block sizes drawn at random, the same for every run with the same seed. */
std::vector<int> randomBlockSizes (int largest, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_int_distribution<int> size (1, largest);
    std::vector<int> sizes (4096);
    for (auto& s : sizes)
        s = size (random);
    return sizes;
}

/** Drift offsets as the design defines them: up to 15 ms for single hits, 10 ms for sub-hits. */
int driftOf (int row, std::uint32_t x, std::uint32_t salt, float range, double sampleRate)
{
    const auto u = playbackUnit (playbackHash (row, x, salt));
    return (int)std::trunc ((double)(u - 0.5f) * (double)range * sampleRate / 1000.0);
}
} // namespace

TEST (ExactTiming, HumanizeDelaysEveryOddSixteenthByExactly4500SamplesAtEveryBlockSize)
{
    const auto project = scenarioProject ({{"BD", 0, 36, "xxxxxxxxxxxxxxxx", {}}});
    std::vector<int> expected;
    for (int step = 0; step < 32; ++step)
        expected.push_back (step * 6000 + (step % 2 != 0 ? 4500 : 0));

    for (int blockSize : {1, 32, 64, 512, 4096})
    {
        Player player (project, 48000.0, blockSize, 1.0f, 0.0f);
        player.driver->play (0.0, 32 * 6000, blockSize);
        EXPECT_EQ (noteOnPositions (player.driver->events, 36), expected) << blockSize << " samples";
    }
}

TEST (ExactTiming, DriftSpreadsHitsOverTheirWholeRangeEarlyOnesIncludedAtEveryBlockSize)
{
    // Kicks as single hits on every sixteenth, snares as two sub-hits on every sixteenth.
    const auto project = scenarioProject ({{"BD", 0, 36, "xxxxxxxxxxxxxxxx", {}}, {"SN", 1, 38, "2222222222222222", {}}});
    constexpr int bars = 8;
    constexpr double rate = 48000.0;

    std::vector<int> kicks, snares;
    int kickLow = 0, kickHigh = 0, snareLow = 0, snareHigh = 0;
    for (std::uint32_t s = 0; s < 16 * bars; ++s)
    {
        const auto k = s % 16, bar = s / 16;
        const auto kick = driftOf (0, bar * 111 + k, PlaybackSalt::hitTimingDrift, 30.0f, rate);
        kicks.push_back (std::max (0, (int)s * 6000 + kick));
        kickLow = std::min (kickLow, kick);
        kickHigh = std::max (kickHigh, kick);
        for (std::uint32_t j = 0; j < 2; ++j)
        {
            const auto snare = driftOf (1, bar * 55 + k * 10 + j, PlaybackSalt::subHitTimingDrift, 20.0f, rate);
            snares.push_back (std::max (0, (int)(s * 6000 + j * 3000) + snare));
            snareLow = std::min (snareLow, snare);
            snareHigh = std::max (snareHigh, snare);
        }
    }
    // The hashes reach close to both ends of each range.
    EXPECT_LT (kickLow, -680);
    EXPECT_GT (kickHigh, 680);
    EXPECT_LT (snareLow, -450);
    EXPECT_GT (snareHigh, 450);

    for (int blockSize : {1, 32, 64, 512, 4096})
    {
        Player player (project, rate, blockSize, 0.0f, 1.0f);
        // Up to where every hit of the last step has sounded and none of the next one has.
        player.driver->play (0.0, 16 * bars * 6000 - 2000, blockSize);
        EXPECT_EQ (noteOnPositions (player.driver->events, 36), kicks) << blockSize << " samples";
        EXPECT_EQ (noteOnPositions (player.driver->events, 38), snares) << blockSize << " samples";
    }
}

namespace
{
/** A chain of three patterns with repeat counts, ratchets, groups and chances, looping; longer
    rows are added by longRows. */
const char* const variedChain = R"({"activeSectionIndex": 0, "sectionPlaybackMode": "loopSection", "sections": [
    {"name": "Chain", "speed": 2, "humanize": 0, "drift": 0, "chaos": 0, "repeatCount": 1, "sequence": [
        {"name": "One", "repeatCount": 2, "instruments": {
            "BD": "x..x..x.x..3..x.", "SN": "....[xga]...g..x2.x.", "CH": "a.a.a.a.a.a.a.a.",
            "OH": "..x...x...x...x."},
         "probabilities": {"CH": [50, 100, 25, 100, 75, 100, 50, 100, 100, 100, 5, 100, 95, 100, 50, 100]}},
        {"name": "Two", "repeatCount": 1, "instruments": {
            "BD": "x...x...x...x...", "D1": "g.g.3.g.[gg]g.g.g.g", "D2": ".g.g.[xx].g.g.g.g.g"}},
        {"name": "Three", "repeatCount": 3, "instruments": {
            "BD": "4...x...[axg]...x...", "SN": "..x...x...x...x.", "CH": "xxxxxxxxxxxxxxxx"},
         "probabilities": {"SN": [100, 100, 60, 100, 100, 100, 30, 100, 100, 100, 90, 100, 100, 100, 10, 100]}}]}]})";
/** Gives the chain a 32-step and a 24-step row, which portable projects cannot carry. */
void longRows (VexlaAudioProcessor& processor)
{
    processor.editEngine.updateSong ([] (SongMode::SectionedProject& song)
                                     {
                                         auto& chain = song.sections[0].sequence;
                                         chain[0].instruments[Vexla::CH] = "a.a.a.a.a.a.a.a.x.x.3.x.x.x.x.x.";
                                         chain[2].instruments[Vexla::SN] = "..x...x...x...x.2.....x.";
                                         return true; });
}
} // namespace

TEST (ExactTiming, AnyBlockSplitPlaysTheSameEventsAsFixedBlocksAtEveryRate)
{
    const auto project = juce::JSON::parse (juce::String (variedChain));
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        // Three passes of the 24-beat chain.
        const int total = (int)(72.0 * rate / 2.0);
        Player fixed (project, rate, 512, 1.0f, 1.0f, 0.6f);
        longRows (*fixed.processor);
        fixed.driver->play (0.0, total, 512);
        EXPECT_GT (fixed.driver->events.size(), 1000u);

        for (const auto& [largest, seed] : {std::pair{2048, 1u}, std::pair{64, 2u}})
        {
            Player varying (project, rate, largest, 1.0f, 1.0f, 0.6f);
            longRows (*varying.processor);
            varying.driver->playVarying (0.0, total, randomBlockSizes (largest, seed));
            EXPECT_EQ (varying.driver->events, fixed.driver->events) << rate << " Hz, blocks of 1.." << largest;
        }
    }
}

TEST (ExactTiming, StopAndJumpDropWhatHasNotSoundedAndLeaveNoNoteHanging)
{
    const auto project = scenarioProject ({{"BD", 0, 36, "xxxxxxxxxxxxxxxx", {}}});

    // Stopped 1000 samples after the odd step at 6000, whose hit would land at 10500.
    Player stopped (project, 48000.0, 500, 1.0f, 0.0f);
    stopped.driver->play (0.0, 7000, 500);
    const auto stopAt = stopped.driver->sampleClock;
    stopped.driver->stop (7000 / 24000.0, 12000, 500);
    for (const auto& e : stopped.driver->events)
        EXPECT_FALSE (e.samplePosition >= stopAt && isNoteOn (e)) << e.samplePosition;
    EXPECT_TRUE (stopped.processor->soundingNotes->isEmpty());

    // A jump back at the same moment: after its note-offs, the run plays exactly what a fresh
    // start from the new position plays.
    Player jumped (project, 48000.0, 500, 1.0f, 0.0f);
    jumped.driver->play (0.0, 7000, 500);
    const auto jumpAt = jumped.driver->sampleClock;
    jumped.driver->play (1.0, 24000, 500);
    Player fresh (project, 48000.0, 500, 1.0f, 0.0f);
    fresh.driver->play (1.0, 24000, 500);

    Events afterJump;
    for (auto e : jumped.driver->events)
        if (e.samplePosition >= jumpAt && !(e.samplePosition == jumpAt && !isNoteOn (e)))
            afterJump.push_back ({e.status, e.data1, e.data2, (int)(e.samplePosition - jumpAt)});
    EXPECT_EQ (afterJump, fresh.driver->events);
    EXPECT_EQ (noteOnPositions (afterJump, 36).front(), 0);
}

TEST (ExactTiming, CarriedAndEarlyHitsNeitherAllocateNorLock)
{
    Player player (juce::JSON::parse (juce::String (variedChain)), 48000.0, 32, 1.0f, 1.0f, 0.6f);
    longRows (*player.processor);
    player.driver->events.reserve (1 << 16);
    player.driver->play (0.0, 64 * 32, 32); // loads the first pattern

    // Blocks of 32 samples through the first pattern's two bars: most hits are carried or found
    // by looking ahead.
    auto& driver = *player.driver;
    double ppq = 64 * 32 / 24000.0;
    int events = 0;
    AllocationCounter allocations;
    LockCounter locks;
    for (int i = 0; i < 5000; ++i, ppq += 32 / 24000.0)
    {
        driver.position.setPpqPosition (ppq);
        driver.midi.clear();
        player.processor->processBlock (driver.audio, driver.midi);
        events += driver.midi.getNumEvents();
    }
    const auto allocated = allocations.allocations(), freed = allocations.frees(), locked = locks.locks();
    EXPECT_GT (events, 50);
    EXPECT_EQ (allocated, 0u);
    EXPECT_EQ (freed, 0u);
    if (LockCounter::isAvailable())
    {
        EXPECT_EQ (locked, 0u);
    }
}
