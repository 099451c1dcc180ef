/*
 * Drives the plug-in processor block by block with a simulated host position and compares the MIDI
 * it puts out with lists of expected events, mostly to the exact sample. A test applies a project,
 * builds a BlockDriver on the processor, then plays or stops at positions given in quarter-note
 * beats; the driver gathers the events on a running sample clock that keeps counting through stops
 * and jumps. Atomics and published snapshots of the processor show which section, tempo and
 * position it believes in. The later tests add a second thread, or count allocations and locks, to
 * check what the audio callback may do.
 */
#include "bridge/ApplyPortableProject.h"
#include "processor/NoteCapture.h"
#include "processor/ParameterLayout.h"
#include "processor/ProcessorControl.h"
#include "processor/ProcessorFixture.h"
#include "support/AllocationCounter.h"
#include "support/BlockDriver.h"
#include "support/LockCounter.h"
#include "support/PlaybackScenario.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vexla::test;
using Events = std::vector<MidiEvent>;

namespace
{
/** Samples of `beats` host beats at 120 BPM. */
std::int64_t samplesOf (double beats, double sampleRate)
{
    // At 120 BPM a beat lasts half a second, hence the division by two: 2.3 beats at 48000 Hz are
    // 55200 samples. Rounding rather than truncating keeps a product such as 55199.999 from losing
    // a sample.
    return (std::int64_t)std::llround (beats * sampleRate / 2.0);
}

/** The scenarios at a table of sample rates and block sizes, including sizes that put steps
    on odd samples and half samples at block boundaries. */
struct SequencerScenario : ::testing::TestWithParam<RateAndBlock>
{
    std::unique_ptr<VexlaAudioProcessor> processor = makeProcessor();
    // GetParam() can be used in member initialisers because the framework sets the parameter
    // before it constructs the fixture.
    double sampleRate = GetParam().sampleRate;
    int blockSize = GetParam().blockSize;
    // Declared after the processor it keeps referring to, so that it is destroyed first.
    std::unique_ptr<BlockDriver> driver;
    ExpectedPlayback expected{chanceGroove(), GetParam().sampleRate};

    // The driver is built after the project is applied, so the first block already finds the song
    // in place.
    void SetUp() override
    {
        applyProject (*processor, scenarioProject (chanceGroove()));
        driver = std::make_unique<BlockDriver> (*processor, sampleRate, blockSize);
    }

    /** Plays on the driver and in the expectation alike. */
    void play (double startPpq, double beats, double factor = 1.0)
    {
        // The expectation reads the driver's sample clock, so it has to go first: once the driver
        // has played, the clock stands at the end of the stretch. The factor goes to the
        // expectation alone; the processor learns of a new speed through its parameter.
        const auto n = samplesOf (beats, sampleRate);
        expected.play (driver->sampleClock, startPpq, n, factor);
        driver->play (startPpq, (int)n, blockSize);
    }

    // Masking with 0xF0 drops the channel in the low four bits, so 0x99 and 0x90 both count as
    // note-ons.
    int countNoteOns() const
    {
        return (int)std::count_if (driver->events.begin(), driver->events.end(), [] (const MidiEvent& e)
                                   { return (e.status & 0xF0) == 0x90; });
    }
};
} // namespace

TEST_P (SequencerScenario, ChanceStepsPlayOrStaySilentByTheChanceHashOnTheKitsChannel)
{
    play (0.0, 16.0);

    ASSERT_EQ (driver->events, expected.events);
    // Sixteen kicks, eight snares and the hats whose rolls succeed, all on channel 10.
    EXPECT_GT (countNoteOns(), 24 + 16);
    // With 24 kicks and snares, the two strict bounds ask for 17 to 31 hats: some rolls have to
    // succeed and some have to fail.
    EXPECT_LT (countNoteOns(), 24 + 32);
    // The low four bits of a status byte hold the channel counted from zero, so channel 10 shows
    // up as 9.
    for (const auto& e : driver->events)
        EXPECT_EQ (e.status & 0x0F, gmChannel - 1);
}

// Stops in the middle of a beat and resumes from the same host position. The song stands still for
// one beat while the sample clock runs on, so the expectation releases its notes at the clock
// value taken before the stop.
TEST_P (SequencerScenario, StopSendsNoteOffsAndPlaybackResumes)
{
    play (0.0, 2.3);
    const auto stopAt = driver->sampleClock;
    driver->stop (2.3, (int)samplesOf (1.0, sampleRate), blockSize);
    expected.releaseAll (stopAt);
    EXPECT_FALSE (processor->hostPlaying.load());
    play (2.3, 3.0);

    ASSERT_EQ (driver->events, expected.events);
}

// The host leaps from beat 6.1 to beat 2 without a stopped block between. Releasing the expected
// notes before the second stretch puts their note-offs on the first sample after the leap, ahead
// of any new hit.
TEST_P (SequencerScenario, JumpBackwardsSendsNoteOffsAndPlaysFromTheNewPosition)
{
    play (0.0, 6.1);
    expected.releaseAll (driver->sampleClock);
    play (2.0, 3.0);

    ASSERT_EQ (driver->events, expected.events);
}

// The speed is changed between two blocks while the host runs on without a break, so the expected
// list has no extra release here. The host moves at 2 beats per second, and the factor of 2 makes
// the transport report 4.
TEST_P (SequencerScenario, SpeedChangeDoublesTheStepRate)
{
    play (0.0, 4.0);
    setParameter (*processor, ParameterIds::speed, 4.0f); // "1/32"
    play (4.0, 4.0, 2.0);

    ASSERT_EQ (driver->events, expected.events);
    TransportSnapshot transport;
    ASSERT_TRUE (processor->transportSnapshot.read (transport));
    EXPECT_DOUBLE_EQ (transport.beatsPerSecond, 4.0);
}

// At 44100 Hz a quarter-beat step lasts 5512.5 samples, so every other step falls on a half
// sample. Sizes such as 17 and 333 do not divide a step evenly, and a size of 1 makes every sample
// a block boundary of its own.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, SequencerScenario,
                          ::testing::Values (RateAndBlock{44100.0, 64}, RateAndBlock{44100.0, 441}, RateAndBlock{44100.0, 512},
                                             RateAndBlock{48000.0, 1}, RateAndBlock{48000.0, 17}, RateAndBlock{48000.0, 480},
                                             RateAndBlock{48000.0, 1024}, RateAndBlock{96000.0, 333}, RateAndBlock{96000.0, 4096}));

namespace
{
// At this rate a beat at 120 BPM is 24000 samples, the figure the tests below divide by; one block
// of 512 is about 0.0213 beat.
constexpr double rate = 48000.0;
constexpr int block = 512;

juce::var parse (const char* json)
{
    return juce::JSON::parse (juce::String (json));
}

/** Two sections of 16 and 8 beats; the first plays a kick on every beat, the second a snare. */
const char* const twoSections = R"({"sections": [
    {"name": "Verse", "speed": 2, "humanize": 0, "drift": 0, "chaos": 0, "repeatCount": 1,
     "sequence": [{"name": "Kick", "repeatCount": 4, "instruments": {"BD": "x...x...x...x..."}}]},
    {"name": "Chorus", "speed": 2, "humanize": 0, "drift": 0, "chaos": 0, "repeatCount": 2,
     "sequence": [{"name": "Snare", "repeatCount": 1, "instruments": {"SN": "x...x...x...x..."}}]}],
    "activeSectionIndex": 0, "sectionPlaybackMode": "loopSection"})";

// Leaves the project to each test. The driver is null until start() has run, so start() comes
// before any helper that runs a block.
struct Sequencer : ::testing::Test
{
    std::unique_ptr<VexlaAudioProcessor> processor = makeProcessor();
    std::unique_ptr<BlockDriver> driver;

    void start (const juce::var& project, double sampleRate = rate, int blockSize = block)
    {
        applyProject (*processor, project);
        driver = std::make_unique<BlockDriver> (*processor, sampleRate, blockSize);
    }

    // The host sets a parameter by a value from 0 to 1, so the step is divided by the last step's
    // index. With two sections there are three steps, and step 1 becomes 0.5. The casts keep this
    // from being an integer division that would give 0.
    void selectSectionStep (int step)
    {
        const int lastStep = processor->sectionParameter->getNumSteps() - 1;
        processor->sectionParameter->setValueNotifyingHost ((float)step / (float)lastStep);
    }

    // A failed read is reported with EXPECT, since the ASSERT macros return without a value and do
    // not compile in a function that returns one.
    SectionPlayheadSnapshot playhead() const
    {
        SectionPlayheadSnapshot snapshot;
        EXPECT_TRUE (processor->playheadSnapshot.read (snapshot));
        return snapshot;
    }

    TransportSnapshot transport() const
    {
        TransportSnapshot snapshot;
        EXPECT_TRUE (processor->transportSnapshot.read (snapshot));
        return snapshot;
    }

    /** The events of the driver's latest block. */
    Events lastBlock (std::int64_t blockStart) const
    {
        // The driver's events carry positions on its running clock; here they are counted from
        // blockStart, so an event at 1030 in a block that began at 1024 becomes 6. There is no
        // upper bound, so the result is a single block just as long as nothing was played after
        // it.
        Events events;
        for (auto e : driver->events)
            if (e.samplePosition >= blockStart)
                events.push_back ({e.status, e.data1, e.data2, (int)(e.samplePosition - blockStart)});
        return events;
    }

    Events runBlock (double ppq, bool playing = true, int numSamples = block)
    {
        // The clock has to be read before the block runs, because it marks the block's first
        // sample.
        const auto start = driver->sampleClock;
        driver->runBlock (playing, ppq, numSamples);
        return lastBlock (start);
    }
};
} // namespace

// The sections last 16 and 8 beats, so the song repeats every 24. Beat 20 is 4 beats into the
// second section, and beat 30 is 6 beats into the first one on its second pass, which began at
// beat 24. The host leaps between the two blocks, so the place must come from its position and not
// from what was played before.
TEST_F (Sequencer, AutoAdvancePlacesTheSongOnTheHostTimeline)
{
    start (parse (twoSections));
    selectSectionStep (2); // "Auto-Advance"

    runBlock (20.0);
    auto snapshot = playhead();
    EXPECT_EQ (snapshot.sectionIndex, 1);
    EXPECT_EQ (snapshot.patternIndex, 0);
    EXPECT_DOUBLE_EQ (snapshot.offsetInSection, 4.0);
    EXPECT_DOUBLE_EQ (snapshot.sectionLength, 8.0);
    EXPECT_DOUBLE_EQ (snapshot.beatsPerSecond, 2.0);

    runBlock (30.0);
    snapshot = playhead();
    EXPECT_EQ (snapshot.sectionIndex, 0);
    EXPECT_DOUBLE_EQ (snapshot.offsetInSection, 6.0);
    EXPECT_DOUBLE_EQ (processor->sectionStartBeat, 24.0);
}

// A section chosen by hand counts from the beat at which the host starts, here 3, and not from the
// song's beginning. Its 8 beats end at beat 11, where it starts over; playback stops near beat 14,
// well before the next repeat at 19.
TEST_F (Sequencer, ManualSectionStartsWhereTheHostStartsAndLoopsItsLength)
{
    start (parse (twoSections));
    selectSectionStep (1); // "Chorus", 8 beats

    runBlock (3.0);
    EXPECT_EQ (playhead().sectionIndex, 1);
    EXPECT_DOUBLE_EQ (playhead().offsetInSection, 0.0);

    // Playing on: eleven beats later the section has looped once.
    driver->play (3.0 + (double)block / 24000.0, (int)samplesOf (11.0, rate), block);
    EXPECT_EQ (playhead().sectionIndex, 1);
    EXPECT_DOUBLE_EQ (processor->sectionStartBeat, 11.0);
}

// The queued index waits in nextSectionIndex while the first section plays out its 16 beats. At
// beat 15.9 the old section is still current; the last 0.2 beat crosses the boundary, which makes
// 16 the new start beat and empties the queue to -1.
TEST_F (Sequencer, QueuedSectionStartsWhenThePlayingSectionEnds)
{
    start (parse (twoSections));
    driver->play (0.0, (int)samplesOf (1.0, rate), block);
    EXPECT_EQ (playhead().sectionIndex, 0);

    processor->pendingSectionIndex = 7; // clamped to the last section
    driver->play (1.0, (int)samplesOf (14.9, rate), block);
    EXPECT_EQ (processor->nextSectionIndex.load(), 1);
    EXPECT_EQ (playhead().sectionIndex, 0);

    driver->play (15.9, (int)samplesOf (0.2, rate), block);
    EXPECT_EQ (playhead().sectionIndex, 1);
    EXPECT_DOUBLE_EQ (processor->sectionStartBeat, 16.0);
    EXPECT_EQ (processor->nextSectionIndex.load(), -1);
}

// Of the two limits the larger one counts. Two blocks are 0.043 beat, so a leap of 0.2 beat
// exceeds them but stays under a quarter beat, and the section keeps its start. Beat 5 is about
// 2.8 beats from where the host was due, and the section starts over there.
TEST_F (Sequencer, OnlyJumpsBeyondTwoBlocksOrAQuarterBeatRestartTheSection)
{
    start (parse (twoSections));
    driver->play (0.0, (int)samplesOf (2.0, rate), block);
    const auto startBeat = processor->sectionStartBeat;

    runBlock (2.2); // 0.2 beat ahead: note-offs, but the clock keeps its place
    EXPECT_DOUBLE_EQ (processor->sectionStartBeat, startBeat);

    runBlock (5.0);
    EXPECT_DOUBLE_EQ (processor->sectionStartBeat, 5.0);
}

TEST_F (Sequencer, NoteOffsOnlyWhenThePositionLeavesWhatATempoExplains)
{
    // The sample position runs on: a beat a little off the prediction is a tempo the host did
    // not report; one that moved back by more than half the block's beats is a jump.
    start (scenarioProject ({{"BD", 0, 36, "x...............", {}}}));
    // The pattern has a single hit at its start, so any event in the later blocks can only be a
    // release caused by a jump.
    const int size = 3000; // an eighth of a beat
    runBlock (0.0, true, size);
    const double next = 0.125;

    EXPECT_EQ (runBlock (next + 0.0005, true, size), Events{});
    // The block before began at 0.1255, so 0.2505 is due and 0.249 arrives. Being 0.0015 beat
    // short of the prediction is well within half a block, which is 0.0625 beat.
    EXPECT_EQ (runBlock (next + 0.0005 + 0.125 - 0.0015, true, size), Events{});
    // Now 0.374 is due and 0.304 arrives. That is 0.07 beat short, just over the 0.0625 allowed,
    // so it counts as a jump even though the position is still later than that of the block
    // before.
    EXPECT_EQ (runBlock (next + 0.0005 + 0.25 - 0.0015 - 0.07, true, size), (Events{noteOff (gmChannel, 36, 0)}));
}

TEST (SequencerDrift, AHitDriftedBeforeTheFirstBlockAfterAStopSoundsOnItsFirstSample)
{
    // A kick on one step at full drift, the host starting on that step after a stopped block:
    // nothing looked ahead for the first playing block, so a hit drifted early sounds on its
    // first sample. Some steps drift early, the others late; every one sounds once.
    int earlyHits = 0;
    // Each step gets a processor of its own, so no sounding note or playing position carries over
    // from the step before.
    for (int step = 0; step < 16; ++step)
    {
        juce::String row (juce::String::repeatedString (".", 16));
        row = row.replaceSection (step, 1, "x");
        const auto project = parse (("{\"sections\": [{\"name\": \"Drift\", \"speed\": 2, \"humanize\": 0, \"drift\": 1, \"chaos\": 0,"
                                     " \"repeatCount\": 1, \"sequence\": [{\"name\": \"Kick\", \"repeatCount\": 1, \"instruments\": {\"BD\": \"" +
                                     row + "\"}}]}], \"activeSectionIndex\": 0, \"sectionPlaybackMode\": \"advanceSections\"}")
                                        .toRawUTF8());
        auto processor = makeProcessor();
        applyProject (*processor, project);
        // Auto-Advance places the pattern by the host's position. A section chosen by hand would
        // begin wherever the host starts, and each round would then test the pattern's first step.
        processor->sectionParameter->setValueNotifyingHost (1.0f); // "Auto-Advance"
        BlockDriver driver (*processor, rate, block);
        driver.stop (0.0, block, block);

        const auto firstPlaying = driver.sampleClock;
        // A step is a quarter beat, or 6000 samples. Playing half of that leaves room for a late
        // hit, and the row holds no other hit that could be mistaken for it.
        driver.play (step * 0.25, 3000, block);
        std::vector<std::int64_t> noteOns;
        for (const auto& e : driver.events)
            if ((e.status & 0xF0) == 0x90)
                noteOns.push_back (e.samplePosition - firstPlaying);
        ASSERT_EQ (noteOns.size(), 1u) << "step " << step;
        // Positions count from the first playing sample, so a hit drifted early, whose own time
        // has already passed, shows up at 0.
        earlyHits += noteOns[0] == 0 ? 1 : 0;
    }
    EXPECT_GT (earlyHits, 0) << "no step drifted early: the case is not covered";
}

// Plays from beat -2 to beat 2, with hits on -2, -1, 0 and 1. Beat 2 itself lies just past the
// end, so four hits are expected, each later one preceded by the release of the one before on the
// same sample.
TEST_F (Sequencer, PrerollAtNegativePositionsPlaysThroughAndStillSeesJumps)
{
    start (scenarioProject ({{"BD", 0, 36, "x...x...x...x...", {}}}));
    driver->play (-2.0, (int)samplesOf (4.0, rate), block);

    Events expected;
    for (int beat = 0; beat < 4; ++beat)
    {
        if (beat > 0)
            expected.push_back (noteOff (gmChannel, 36, beat * 24000));
        expected.push_back (noteOn (gmChannel, 36, 110, beat * 24000));
    }
    EXPECT_EQ (driver->events, expected);

    // Back into the pre-roll: a jump like any other.
    driver->play (-4.0, 2000, block);
    // The 2000 samples just played took the host about 0.083 beat past -4. Going back is more than
    // half a block of 512 samples, so the kick is released and struck again on the first sample.
    EXPECT_EQ (runBlock (-4.0), (Events{noteOff (gmChannel, 36, 0), noteOn (gmChannel, 36, 110, 0)}));
}

TEST_F (Sequencer, BlocksThatCannotBeTimedAreStoppedBlocks)
{
    start (scenarioProject ({{"BD", 0, 36, "x...x...x...x...", {}}}));

    // Strikes the kick in a good block, breaks the timing, and expects one block with the release
    // followed by a silent one. The same position is passed throughout, so it is the broken value
    // that ends the note.
    const auto broken = [this] (const std::function<void()>& breakIt, const std::function<void()>& mendIt)
    {
        ASSERT_EQ (runBlock (0.0), (Events{noteOn (gmChannel, 36, 110, 0)}));
        breakIt();
        EXPECT_EQ (runBlock (0.0), (Events{noteOff (gmChannel, 36, 0)}));
        EXPECT_EQ (processor->loadedPatternIndex.load(), -1);
        EXPECT_EQ (playhead().sectionIndex, -1);
        EXPECT_FALSE (transport().playing);
        // The release is sent once; further blocks without timing add nothing.
        EXPECT_EQ (runBlock (0.0), Events{});
        mendIt();
        // Preparing again clears what the broken blocks left, so the next case begins with a fresh
        // kick.
        processor->prepareToPlay (rate, block);
    };

    broken ([this]
            { driver->position.setBpm (0.0); },
            [this]
            { driver->position.setBpm (120.0); });
    // Every ordered comparison with NaN is false, so a check written as "tempo <= 0" would let it
    // through.
    broken ([this]
            { driver->position.setBpm (std::numeric_limits<double>::quiet_NaN()); },
            [this]
            { driver->position.setBpm (120.0); });
    broken ([this]
            { driver->position.setBpm (-60.0); },
            [this]
            { driver->position.setBpm (120.0); });
    // The rate is set to zero behind the back of prepareToPlay, so it is processBlock itself that
    // has to notice it.
    broken ([this]
            { processor->setRateAndBufferSizeDetails (0.0, block); },
            [this]
            { processor->setRateAndBufferSizeDetails (rate, block); });

    // The position is an argument of runBlock, so this case needs no change to the driver and does
    // not go through the lambda.
    ASSERT_EQ (runBlock (0.0), (Events{noteOn (gmChannel, 36, 110, 0)}));
    EXPECT_EQ (runBlock (std::numeric_limits<double>::infinity()), (Events{noteOff (gmChannel, 36, 0)}));
    // The infinite position must not be left in the published value either.
    EXPECT_EQ (processor->scaledPpq.load(), 0.0);

    // No position at all, and no play head.
    processor->prepareToPlay (rate, block);
    ASSERT_EQ (runBlock (0.0), (Events{noteOn (gmChannel, 36, 110, 0)}));
    driver->hasPosition = false;
    EXPECT_EQ (runBlock (0.0), (Events{noteOff (gmChannel, 36, 0)}));
    driver->hasPosition = true;
    // No new preparation here: coming back from a block without a position is enough for the kick
    // to be struck again.
    ASSERT_EQ (runBlock (0.0), (Events{noteOn (gmChannel, 36, 110, 0)}));
    // The driver is the processor's play head; without it processBlock has nowhere to ask for a
    // position.
    processor->setPlayHead (nullptr);
    EXPECT_EQ (runBlock (0.0), (Events{noteOff (gmChannel, 36, 0)}));
    processor->setPlayHead (driver.get());
}

// At 90 BPM the transport runs at 1.5 beats per second. When the host then gives a position
// without a tempo, both the snapshot and hostTempo have to stay at that value and not fall back to
// a default.
TEST_F (Sequencer, MissingTempoKeepsTheLastOne)
{
    start (scenarioProject ({{"BD", 0, 36, "x...x...x...x...", {}}}));
    runBlock (0.0);
    driver->position = {};
    driver->position.setBpm (90.0);
    runBlock (1.0);
    EXPECT_DOUBLE_EQ (transport().beatsPerSecond, 1.5);

    juce::AudioPlayHead::PositionInfo withoutTempo;
    driver->position = withoutTempo;
    // The next position is worked out at 90 BPM: 512 samples are 0.016 beat, so the host seems to
    // run on smoothly.
    runBlock (1.0 + block * 90.0 / 60.0 / rate);
    EXPECT_DOUBLE_EQ (transport().beatsPerSecond, 1.5);
    EXPECT_DOUBLE_EQ (processor->hostTempo.load(), 90.0);
}

// The factor applies to the position as well as the rate: host beat 2 becomes 3, and 2 beats per
// second become 3. The playhead snapshot stays in host beats, so its rate remains 2.
TEST_F (Sequencer, SpeedParameterScalesTheTransportButNotThePlayhead)
{
    start (scenarioProject ({{"BD", 0, 36, "x...x...x...x...", {}}}));
    setParameter (*processor, ParameterIds::speed, 2.5f); // rounds to 3: "1/16T", factor 1.5
    runBlock (2.0);

    EXPECT_DOUBLE_EQ (transport().beatsPerSecond, 1.5 * 2.0);
    EXPECT_DOUBLE_EQ (transport().scaledPpq, 3.0);
    EXPECT_DOUBLE_EQ (playhead().beatsPerSecond, 2.0);
    EXPECT_DOUBLE_EQ (transport().blockSeconds, block / rate);
}

TEST_F (Sequencer, EmptyChainPlaysTheEditEnginesCurrentPattern)
{
    start (parse (R"({"sections": [{"name": "Empty", "speed": 2, "humanize": 0, "drift": 0, "chaos": 0, "sequence": [{"name": "P", "instruments": {"SN": "x..............."}}]}],
                      "activeSectionIndex": 0, "sectionPlaybackMode": "loopSection"})"));
    // The chain is emptied after the project was applied, so the edit engine still has the pattern
    // as its current one. With nothing in the chain no section counts as loaded, and both indices
    // read -1 while the snare still sounds.
    processor->editEngine.updateSong ([] (SongMode::SectionedProject& song)
                                      {
                                          song.sections[0].sequence.clear();
                                          return true; });

    EXPECT_EQ (runBlock (0.0), (Events{noteOn (gmChannel, 38, 110, 0)})); // the pattern applied as current
    EXPECT_EQ (processor->loadedSectionIndex.load(), -1);
    EXPECT_EQ (playhead().sectionIndex, -1);
}

TEST_F (Sequencer, NotesSoundingAcrossADeactivationEndInTheFirstBlockAfterIt)
{
    // What a host does to a plug-in it deactivates and activates again (VST3 setActive), or
    // prepares anew, while the kick it struck still sounds. Whatever the next block does, it
    // ends the kick before anything else, so the kick is never struck again while it sounds;
    // the held audition ends too.
    struct Case
    {
        const char* name;
        bool releaseFirst;
        bool nextBlockPlays;
        Events expected;
    };
    // The order within each list matters, since all these events fall on sample 0: the kick's
    // release, then the new strike if the block plays, and the audition's release last.
    const Case cases[] = {
        {"prepared again, then stopped", false, false, {noteOff (gmChannel, 36, 0), noteOff (2, 60, 0)}},
        {"prepared again, then playing", false, true, {noteOff (gmChannel, 36, 0), noteOn (gmChannel, 36, 110, 0), noteOff (2, 60, 0)}},
        {"deactivated and activated, then stopped", true, false, {noteOff (gmChannel, 36, 0), noteOff (2, 60, 0)}},
        {"deactivated and activated, then playing", true, true, {noteOff (gmChannel, 36, 0), noteOn (gmChannel, 36, 110, 0), noteOff (2, 60, 0)}},
    };

    for (const auto& c : cases)
    {
        // The old driver still refers to the old processor, so it goes first.
        driver.reset();
        processor = makeProcessor();
        start (scenarioProject ({{"BD", 0, 36, "x...............", {}}}));
        // A held audition of note 60 on channel 2. Nothing in the test lets go of it, so its
        // note-off can only come from the preparation.
        processor->auditionQueue.pushHold (60, 2);
        ASSERT_EQ (runBlock (0.0), (Events{noteOn (gmChannel, 36, 110, 0), noteOn (2, 60, 100, 0)})) << c.name;

        if (c.releaseFirst)
            processor->releaseResources();
        processor->prepareToPlay (rate, block);
        // The playhead is already cleared by the preparation, before another block has run.
        EXPECT_EQ (playhead().sectionIndex, -1) << c.name;
        // The host starts again from the top of the bar.
        EXPECT_EQ (runBlock (0.0, c.nextBlockPlays), c.expected) << c.name;
    }
}

TEST_F (Sequencer, MutingARowSwitchesItsNoteOffAtTheNextBlock)
{
    start (scenarioProject ({{"BD", 0, 36, "x...............", {}}}));
    runBlock (0.0);
    setParameter (*processor, ParameterIds::mutes[0], 1.0f);
    // The position follows on exactly from the first block, so no jump can be the cause of the
    // note-off: it comes from the mute.
    EXPECT_EQ (runBlock (block / 24000.0), (Events{noteOff (gmChannel, 36, 0)}));
}

TEST_F (Sequencer, HostNotesPassThroughAndAreSeenBeforeTheSequencersOwn)
{
    start (scenarioProject ({{"BD", 0, 36, "x...............", {}}}));
    const auto token = beginNoteCapture (processor->noteCaptureState);

    // This test calls processBlock itself, so that it can hand in MIDI from the host, and
    // therefore has to set the position the driver would otherwise fill in.
    driver->position.setIsPlaying (true);
    driver->position.setPpqPosition (0.0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8)90), 7);
    // There are no channels, but the buffer still tells the processor how many samples the block
    // has.
    juce::AudioBuffer<float> audio (0, block);
    processor->processBlock (audio, midi);

    EXPECT_EQ (eventsOf (midi), (Events{noteOn (gmChannel, 36, 110, 0), noteOn (1, 50, 90, 7)}));
    // The capture has to report the host's note 50 and not the sequencer's 36, though 36 comes
    // earlier in the same buffer. The activity display keeps to the host's notes in the same way.
    EXPECT_EQ (pollCapturedNote (processor->noteCaptureState, token), 50);
    EXPECT_TRUE (processor->hostMidiNoteActivity.makeSnapshot().held[50]);
    EXPECT_FALSE (processor->hostMidiNoteActivity.makeSnapshot().held[36]);
}

TEST (SequencerOverrides, FixedAnswersToTheHost)
{
    auto processor = makeProcessor();
    EXPECT_EQ (processor->getName(), "Vexla Control");
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "Default");
    EXPECT_EQ (processor->getProgramName (5), "Default");
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_TRUE (processor->producesMidi());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);

    // Outside the VST3 and standalone wrappers it is a MIDI effect that takes no audio.
    EXPECT_TRUE (processor->isMidiEffect());
    // An empty layout has no buses at all; a single stereo output is enough for the layout to be
    // refused.
    juce::AudioProcessor::BusesLayout none, stereoOut;
    stereoOut.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor->isBusesLayoutSupported (none));
    EXPECT_FALSE (processor->isBusesLayoutSupported (stereoOut));
}

TEST (SequencerOverrides, VstThreeAndStandaloneAreNoMidiEffectsAndTakeAnyLayout)
{
    for (auto wrapper : {juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone})
    {
        // JUCE hands this type to the next processor constructed, so it has to be set before
        // makeProcessor(). It is put back right afterwards so that processors built by later tests
        // do not inherit it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        auto processor = makeProcessor();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        EXPECT_FALSE (processor->isMidiEffect());
        juce::AudioProcessor::BusesLayout stereoOut;
        stereoOut.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (processor->isBusesLayoutSupported (stereoOut));
    }
}

// One thread publishes as fast as it can while another reads. A read may fail while a value is
// being written, which is allowed; a read that succeeds must not mix two values.
TEST (SequencerSnapshots, ReadersSeeWholeValuesWhileTheWriterPublishes)
{
    PublishedSnapshot<SectionPlayheadSnapshot> snapshot;
    SectionPlayheadSnapshot initial;
    ASSERT_TRUE (snapshot.read (initial));
    EXPECT_EQ (initial.sectionIndex, -1);
    EXPECT_EQ (snapshot.sequenceCounter.load(), 0u);

    std::atomic<bool> done{false};
    std::thread writer ([&]
                        {
                            for (int i = 1; i <= 200000; ++i)
                            {
                                // The four fields are all made from the same i, so a value put
                                // together from two writes would show up as fields that disagree.
                                SectionPlayheadSnapshot value;
                                value.sectionIndex = i;
                                value.patternIndex = i;
                                value.offsetInPattern = i;
                                value.hostTimeMs = -i;
                                snapshot.publish (value);
                            }
                            done = true; });

    while (!done)
    {
        SectionPlayheadSnapshot value;
        // The initial value has a section index of -1 and does not follow the writer's pattern, so
        // it is left out of the comparison.
        if (snapshot.read (value) && value.sectionIndex > 0)
        {
            ASSERT_EQ (value.patternIndex, value.sectionIndex);
            ASSERT_EQ (value.offsetInPattern, (double)value.sectionIndex);
            ASSERT_EQ (value.hostTimeMs, -(double)value.sectionIndex);
        }
    }
    writer.join();

    SectionPlayheadSnapshot last;
    ASSERT_TRUE (snapshot.read (last));
    EXPECT_EQ (last.sectionIndex, 200000);
    // The counter goes up by two for each published value: 200000 values make 400000.
    EXPECT_EQ (snapshot.sequenceCounter.load(), 400000u);
}

TEST_F (Sequencer, SteadyBlocksNeitherAllocateNorTakeBlockingLocks)
{
    start (busySong());
    setParameter (*processor, ParameterIds::humanize, 0.6f);
    setParameter (*processor, ParameterIds::drift, 0.4f);
    setParameter (*processor, ParameterIds::chaos, 0.5f);

    juce::AudioBuffer<float> audio (0, block);
    juce::MidiBuffer midi;
    // Room for the output is reserved up front, so that adding events in the measured blocks does
    // not make the buffer grow.
    midi.ensureSize (65536);
    driver->position.setIsPlaying (true);

    // Another thread holds the editor's selection lock all along: a block that waited for it
    // would never finish.
    juce::WaitableEvent held, release;
    // The lock is held until the test signals release, or for ten seconds at most.
    std::thread editor ([&]
                        {
                            const juce::ScopedLock hold (processor->selectionLock);
                            held.signal();
                            release.wait (10000); });
    // Waits until the lock is really taken; otherwise the first blocks could run before there is
    // anything to wait for.
    held.wait();

    const auto blockBeats = block / 24000.0;
    // Kept outside the lambda so that the position runs on from one call to the next, without a
    // jump.
    int blockIndex = 0;
    const auto runBlocks = [&] (int count)
    {
        for (int i = 0; i < count; ++i, ++blockIndex)
        {
            driver->position.setPpqPosition (blockIndex * blockBeats);
            // Clearing keeps the reserved storage, and done before the block rather than after it,
            // it leaves the block's output for the caller to count.
            midi.clear();
            // i starts at 0 in each call, so a call for a single block queues an audition every
            // time.
            if (i % 7 == 0)
                processor->auditionQueue.pushOneShot (40 + i % 20, 3); // queued on this thread, for simplicity
            processor->processBlock (audio, midi);
        }
    };

    runBlocks (4); // loads the pattern
    int notes = 0;
    {
        // Both counters live in this inner scope, so the setup above and the reloads below are not
        // counted.
        AllocationCounter allocations;
        LockCounter locks;
        for (int i = 0; i < 1000; ++i)
        {
            runBlocks (1);
            notes += midi.getNumEvents();
        }
        EXPECT_EQ (allocations.allocations(), 0u);
        EXPECT_EQ (allocations.frees(), 0u);
        if (LockCounter::isAvailable())
        {
            EXPECT_EQ (locks.locks(), 0u);
        }
    }
    // Shows that the measured blocks did real work: zero allocations would mean little if nothing
    // had been played.
    EXPECT_GT (notes, 1000);

    // Loading the audio engine with the playing pattern may allocate, but takes no blocking lock
    // either.
    {
        LockCounter locks;
        for (int i = 0; i < 8; ++i)
        {
            // Marks no pattern as loaded, which makes the next block load it again.
            processor->loadedPatternIndex = -1;
            runBlocks (1);
        }
        if (LockCounter::isAvailable())
        {
            EXPECT_EQ (locks.locks(), 0u);
        }
    }

    // The signal has to come before the join, since the other thread is waiting for it.
    release.signal();
    editor.join();
}

// Checks the counter itself, so that the zeros it reports elsewhere mean something: a spin lock
// leaves it at 0, and a critical section adds one.
TEST (LockCounter, SeesCriticalSectionsButNotSpinLocks)
{
    if (!LockCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    juce::CriticalSection section;
    juce::SpinLock spin;
    LockCounter counter;
    {
        const juce::SpinLock::ScopedLockType hold (spin);
    }
    EXPECT_EQ (counter.locks(), 0u);
    {
        const juce::ScopedLock hold (section);
    }
    EXPECT_EQ (counter.locks(), 1u);
}

namespace
{
/** A kick on every beat of the first pattern, a snare on every beat of the second. */
const char* const twoPatternChain = R"({"activeSectionIndex": 0, "sectionPlaybackMode": "loopSection", "sections": [
    {"name": "Chain", "speed": 2, "humanize": 0, "drift": 0, "chaos": 0, "sequence": [
        {"name": "Kick", "instruments": {"BD": "x...x...x...x..."}},
        {"name": "Snare", "instruments": {"SN": "x...x...x...x..."}}]}]})";

/** One hit per beat, the note given per beat: each switches off the one before it. */
Events beatHits (const std::vector<int>& notes, double sampleRate)
{
    Events events;
    for (size_t beat = 0; beat < notes.size(); ++beat)
    {
        // Beat 3 at 44100 Hz falls on sample 66150. The release goes in before the strike on the
        // same sample, because the lists are compared in order.
        const auto position = (int)std::llround ((double)beat * sampleRate / 2.0);
        if (beat > 0)
            events.push_back (noteOff (gmChannel, notes[beat - 1], position));
        events.push_back (noteOn (gmChannel, notes[beat], 110, position));
    }
    return events;
}

struct PatternBoundaries : ::testing::TestWithParam<RateAndBlock>
{
    std::unique_ptr<VexlaAudioProcessor> processor = makeProcessor();
};
} // namespace

// The two patterns last 4 beats each, so 16 beats play the chain twice, with notes 36 and 38
// changing places every 4 beats. In blocks of 20000 samples at 48000 Hz the first change, at
// sample 96000, lies 16000 samples into the fifth block, so a pattern has to be able to change in
// mid-block.
TEST_P (PatternBoundaries, TheNextPatternPlaysItsOwnFirstStepWhateverTheBlockSize)
{
    const auto [sampleRate, blockSize] = GetParam();
    applyProject (*processor, parse (twoPatternChain));
    BlockDriver driver (*processor, sampleRate, blockSize);
    driver.play (0.0, (int)samplesOf (16.0, sampleRate), blockSize);

    std::vector<int> notes;
    for (int beat = 0; beat < 16; ++beat)
        notes.push_back ((beat / 4) % 2 == 0 ? 36 : 38);
    EXPECT_EQ (driver.events, beatHits (notes, sampleRate));
}

TEST_P (PatternBoundaries, AutoAdvanceStartsEachSectionOnItsFirstSample)
{
    const auto [sampleRate, blockSize] = GetParam();
    applyProject (*processor, parse (twoSections));
    const int lastStep = processor->sectionParameter->getNumSteps() - 1;
    processor->sectionParameter->setValueNotifyingHost (1.0f); // "Auto-Advance"
    // Three steps, one for each section and one for Auto-Advance, so the value 1.0 set above
    // selects the last of them.
    ASSERT_EQ (lastStep, 2);

    BlockDriver driver (*processor, sampleRate, blockSize);
    driver.play (0.0, (int)samplesOf (28.0, sampleRate), blockSize);

    std::vector<int> notes;
    // Beats 0 to 15 belong to the first section and 16 to 23 to the second; the last four are the
    // first section again, which shows that the song wraps around.
    for (int beat = 0; beat < 28; ++beat)
        notes.push_back (beat >= 16 && beat < 24 ? 38 : 36);
    EXPECT_EQ (driver.events, beatHits (notes, sampleRate));
}

TEST_P (PatternBoundaries, BlocksOfVaryingSizeKeepTheSectionsPlace)
{
    // A short block after a long one is no jump: the chain plays on where it was.
    const auto sampleRate = GetParam().sampleRate;
    applyProject (*processor, parse (twoPatternChain));
    // Prepared for the largest block in the list below. After 20000 samples at 48000 Hz the host
    // has moved 0.83 beat, far more than a quarter beat or two blocks of 100, so the distance has
    // to be judged by the length of the block before and not of the current one.
    BlockDriver driver (*processor, sampleRate, 20000);
    driver.playVarying (0.0, (int)samplesOf (16.0, sampleRate), {20000, 100, 7000, 1, 512, 13});

    std::vector<int> notes;
    for (int beat = 0; beat < 16; ++beat)
        notes.push_back ((beat / 4) % 2 == 0 ? 36 : 38);
    EXPECT_EQ (driver.events, beatHits (notes, sampleRate));
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, PatternBoundaries,
                          ::testing::Values (RateAndBlock{44100.0, 100}, RateAndBlock{44100.0, 512}, RateAndBlock{48000.0, 7},
                                             RateAndBlock{48000.0, 512}, RateAndBlock{48000.0, 4096}, RateAndBlock{48000.0, 20000},
                                             RateAndBlock{96000.0, 1000}));

// The driver belongs to the audio thread until the join; its events are read after that.
TEST (SequencerThreads, ProcessBlockPlaysWhileTheEditorEdits)
{
    // The audio thread plays on while the message thread replaces the song, moves the Section
    // parameter, queues sections and asks for reloads. No note may be left hanging: after a
    // final stop every note-on has had its note-off.
    auto processor = makeProcessor();
    applyProject (*processor, busySong());
    BlockDriver driver (*processor, 48000.0, 256);

    std::atomic<bool> done{false};
    std::thread audio ([&]
                       {
                           double ppq = 0.0;
                           while (!done)
                           {
                               driver.runBlock (true, ppq, 256);
                               ppq += 256.0 / 24000.0;
                           }
                           // One stopped block after the loop gives the processor the chance to
                           // release whatever still sounds.
                           driver.runBlock (false, ppq, 256); });

    const std::array<juce::var, 3> songs{busySong(), parse (twoSections), parse (twoPatternChain)};
    for (int i = 0; i < 60; ++i)
    {
        applyProject (*processor, songs[(size_t)i % songs.size()]);
        processor->sectionParameter->setValueNotifyingHost ((float)(i % 3) / 2.0f);
        processor->pendingSectionIndex = i % 2;
        processor->loadedPatternIndex = -1;
        // Shifts the pitch while notes may be sounding. A note-off worked out from the new offset
        // would miss a note struck under the old one.
        processor->editEngine.octaveOffset = i % 3 - 1;
        juce::Thread::sleep (2);
    }
    done = true;
    audio.join();

    // Adds one for each note-on and takes one away for each note-off. A sum over all notes could
    // hide a wrong pair, so the processor's own record of sounding notes is checked as well.
    int balance = 0;
    for (const auto& e : driver.events)
        balance += (e.status & 0xF0) == 0x90 ? 1 : (e.status & 0xF0) == 0x80 ? -1
                                                                             : 0;
    EXPECT_EQ (balance, 0);
    EXPECT_TRUE (processor->soundingNotes->isEmpty());
}

TEST (SequencerVariations, HumanizeDriftAndChaosPlayTheSameHitsWhateverTheBlockSize)
{
    // Which hits sound, and how loud, does not depend on the block size (where they land is
    // checked on its own by the exact-timing tests).
    const auto noteOnsAt = [] (int blockSize)
    {
        auto processor = makeProcessor();
        applyProject (*processor, busySong());
        setParameter (*processor, ParameterIds::humanize, 0.8f);
        setParameter (*processor, ParameterIds::drift, 0.7f);
        setParameter (*processor, ParameterIds::chaos, 0.6f);
        BlockDriver driver (*processor, 48000.0, blockSize);
        driver.play (0.0, (int)samplesOf (16.0, 48000.0), blockSize);

        // Status, note and velocity, without the position. Sorting lets runs be compared even if
        // hits come out in a different order.
        std::vector<std::tuple<int, int, int>> hits;
        for (const auto& e : driver.events)
            if ((e.status & 0xF0) == 0x90)
                hits.emplace_back (e.status, e.data1, e.data2);
        std::sort (hits.begin(), hits.end());
        return hits;
    };

    // Blocks of one second, or two beats, serve as the reference. The count below keeps the
    // comparison from passing on empty lists.
    const auto reference = noteOnsAt (48000);
    EXPECT_GT (reference.size(), 100u);
    for (int blockSize : {64, 333, 512, 4096})
        EXPECT_EQ (noteOnsAt (blockSize), reference) << blockSize << " samples";
}
