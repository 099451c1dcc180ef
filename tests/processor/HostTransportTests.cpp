#include "processor/ParameterLayout.h"
#include "processor/ProcessorControl.h"
#include "processor/ProcessorFixture.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/MidiEvents.h"
#include "support/PlaybackScenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vexla::test;
using Events = std::vector<MidiEvent>;

namespace
{
/** What a host hands the plug-in of its transport. */
enum class Reporting
{
    /** Every block, the exact beat: what our own VST3 host does, the reference. */
    exactEveryBlock,
    /** Every block, the beat rounded to 1/1920 beat and the exact sample position. */
    roundedBeatEveryBlock,
    /** Only in the first block after a start, stop, relocation or tempo change (LV2). */
    onChangeWithBeat,
    /** The same, with no beat at all: sample position, tempo, bar and time signature (jalv). */
    onChangeWithoutBeat,
};

const char* nameOf (Reporting reporting)
{
    switch (reporting)
    {
        case Reporting::exactEveryBlock:
            return "exact beat every block";
        case Reporting::roundedBeatEveryBlock:
            return "rounded beat every block";
        case Reporting::onChangeWithBeat:
            return "position on change, with beat";
        case Reporting::onChangeWithoutBeat:
            return "position on change, without beat";
    }
    return "";
}

/** A host's transport and its play head: it rolls by the samples played, changes tempo with the
    beat going on, and relocates to a sample position whose beat is that position at the tempo
    (as a JACK timebase master counts). It runs a processor block by block and collects what it
    writes on one running sample clock. */
class ScriptedHost : public juce::AudioPlayHead
{
public:
    ScriptedHost (VexlaAudioProcessor& p, Reporting r) : processor (p), reporting (r)
    {
        processor.setPlayHead (this);
        processor.setRateAndBufferSizeDetails (sampleRate, 2048);
        processor.prepareToPlay (sampleRate, 2048);
        audio.setSize (2, 2048);
        midi.ensureSize (65536);
    }

    ~ScriptedHost() override
    {
        processor.releaseResources();
        processor.setPlayHead (nullptr);
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        const bool onChange = reporting == Reporting::onChangeWithBeat || reporting == Reporting::onChangeWithoutBeat;
        if (onChange && !changed)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setTimeInSamples (frame);
        info.setTimeSignature (TimeSignature{4, 4});
        info.setBarCount ((std::int64_t)std::floor (beat / 4.0));
        if (reporting == Reporting::roundedBeatEveryBlock)
            info.setPpqPosition (std::round (beat * 1920.0) / 1920.0);
        else if (reporting != Reporting::onChangeWithoutBeat)
            info.setPpqPosition (beat);
        return info;
    }

    void start()
    {
        change ([this]
                { playing = true; });
    }
    void stop()
    {
        change ([this]
                { playing = false; });
    }
    void setTempo (double newBpm)
    {
        change ([this, newBpm]
                { bpm = newBpm; });
    }
    void relocate (std::int64_t newFrame)
    {
        change ([this, newFrame]
                {
                    frame = newFrame;
                    beat = (double)newFrame * bpm / (60.0 * sampleRate); });
    }

    /** numSamples samples in blocks of the given sizes, taken in turn. */
    void run (int numSamples, const std::vector<int>& blockSizes)
    {
        for (int done = 0; done < numSamples; ++nextSize)
        {
            const int size = std::min (blockSizes[nextSize % blockSizes.size()], numSamples - done);
            runBlock (size);
            done += size;
        }
    }

    static constexpr double sampleRate = 48000.0;
    Events events;
    /** Heap calls and locks inside processBlock since the last reset. */
    std::size_t allocationsInBlocks = 0, locksInBlocks = 0;

private:
    template <typename Change>
    void change (Change&& apply)
    {
        apply();
        changed = true;
    }

    void runBlock (int numSamples)
    {
        midi.clear();
        audio.setSize (2, numSamples, false, false, true);
        {
            const AllocationCounter counter;
            const LockCounter locks;
            processor.processBlock (audio, midi);
            allocationsInBlocks += counter.allocations() + counter.frees();
            locksInBlocks += locks.locks();
        }
        changed = false;
        for (auto e : eventsOf (midi))
        {
            e.samplePosition += (int)clock;
            events.push_back (e);
        }
        clock += numSamples;
        if (playing)
        {
            frame += numSamples;
            beat += numSamples * bpm / (60.0 * sampleRate);
        }
    }

    VexlaAudioProcessor& processor;
    const Reporting reporting;
    bool playing = false, changed = true;
    double bpm = 120.0, beat = 0.0;
    std::int64_t frame = 0, clock = 0;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    size_t nextSize = 0;
};

/** Makes processors as the given plug-in format's wrapper does. */
struct WrapperTypeScope
{
    explicit WrapperTypeScope (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
    ~WrapperTypeScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

/** A processor of the format that goes with the reporting, playing the chance groove. */
std::unique_ptr<VexlaAudioProcessor> processorFor (Reporting reporting)
{
    const bool lv2 = reporting == Reporting::onChangeWithBeat || reporting == Reporting::onChangeWithoutBeat;
    const WrapperTypeScope format (lv2 ? juce::AudioProcessor::wrapperType_LV2 : juce::AudioProcessor::wrapperType_VST3);
    auto processor = makeProcessor();
    applyProject (*processor, scenarioProject (chanceGroove()));
    for (auto id : {ParameterIds::humanize, ParameterIds::drift, ParameterIds::chaos})
        setParameter (*processor, id, 0.0f);
    return processor;
}

/** The same transport script played through a host that reports the given way. */
Events playScript (Reporting reporting, const std::function<void (ScriptedHost&)>& script)
{
    auto processor = processorFor (reporting);
    ScriptedHost host (*processor, reporting);
    script (host);
    return host.events;
}

const std::vector<int> varyingBlocks{256, 1024, 77, 500, 3, 2048, 1000, 64};

/** Where two runs part, for a readable failure. */
::testing::AssertionResult samePlayback (const Events& played, const Events& expected)
{
    for (size_t i = 0; i < std::min (played.size(), expected.size()); ++i)
        if (played[i] != expected[i])
            return ::testing::AssertionFailure() << "event " << i << ": " << played[i] << " where an exact host gives " << expected[i];
    if (played.size() != expected.size())
        return ::testing::AssertionFailure() << played.size() << " events where an exact host gives " << expected.size();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST (HostTransport, OnlyTheLv2FormatCarriesTheHostsPositionForward)
{
    for (const auto& [type, carries] : {std::pair{juce::AudioProcessor::wrapperType_LV2, true}, std::pair{juce::AudioProcessor::wrapperType_VST3, false},
                                        std::pair{juce::AudioProcessor::wrapperType_Standalone, false}})
    {
        const WrapperTypeScope format (type);
        EXPECT_EQ (makeProcessor()->hostBeatClock.carriesPositionForward, carries) << (int)type;
    }
}

TEST (HostTransport, EveryHostPlaysEachHitOnTheSampleAnExactHostGives)
{
    // Start, steady play over blocks of varying size, a tempo change while rolling, a
    // relocation to bar 3 at the new tempo (beat 8: 256,000 samples at 90 BPM), a stop, and a
    // start again from where it stopped. Each change falls on a whole beat, which a rounding host
    // reports exactly: it re-synchronises there.
    const auto script = [] (ScriptedHost& host)
    {
        host.start();
        host.run (5 * 48000, varyingBlocks);
        host.setTempo (90.0);
        host.run (3 * 48000, varyingBlocks);
        host.relocate (256000);
        host.run (4 * 48000, varyingBlocks);
        host.stop();
        host.run (48000, varyingBlocks);
        host.start();
        host.run (2 * 48000, varyingBlocks);
    };

    const auto reference = playScript (Reporting::exactEveryBlock, script);
    // Kicks 24,000 samples apart at 120 BPM from the start.
    const auto kicks = noteOnPositions (reference, 36);
    ASSERT_GE (kicks.size(), 10u);
    EXPECT_EQ (std::vector<int> (kicks.begin(), kicks.begin() + 5), (std::vector<int>{0, 24000, 48000, 72000, 96000}));

    for (auto reporting : {Reporting::roundedBeatEveryBlock, Reporting::onChangeWithBeat, Reporting::onChangeWithoutBeat})
        EXPECT_TRUE (samePlayback (playScript (reporting, script), reference)) << nameOf (reporting);
}

TEST (HostTransport, ARoundedBeatIsFollowedOnlyWhereRoundingCannotExplainIt)
{
    // A relocation of four ticks (0.0021 beat), and a tempo change: each re-synchronises in its
    // own block, so the hits after it stand where an exact host puts them.
    struct Case
    {
        const char* name;
        std::function<void (ScriptedHost&)> change;
    };
    const Case cases[] = {
        {"four-tick relocation", [] (ScriptedHost& host)
         { host.relocate (96000 + 50); }},
        {"tempo change to 121 BPM", [] (ScriptedHost& host)
         { host.setTempo (121.0); }},
    };

    for (const auto& c : cases)
    {
        const auto script = [&c] (ScriptedHost& host)
        {
            host.start();
            host.run (96000, varyingBlocks);
            c.change (host);
            host.run (3 * 48000, varyingBlocks);
        };
        EXPECT_TRUE (samePlayback (playScript (Reporting::roundedBeatEveryBlock, script), playScript (Reporting::exactEveryBlock, script))) << c.name;
    }
}

TEST (HostTransport, APositionCarriedForwardNeitherAllocatesNorLocks)
{
    auto processor = processorFor (Reporting::onChangeWithoutBeat);
    ScriptedHost host (*processor, Reporting::onChangeWithoutBeat);
    host.start();
    host.run (48000, {512});
    host.allocationsInBlocks = host.locksInBlocks = 0;

    host.run (10 * 48000, {512});
    EXPECT_EQ (host.allocationsInBlocks, 0u);
    if (LockCounter::isAvailable())
    {
        EXPECT_EQ (host.locksInBlocks, 0u);
    }
    EXPECT_EQ (noteOnPositions (host.events, 36).size(), 22u);
}

TEST (HostTransport, AStopInAnLv2HostEndsEverySoundingNoteInItsBlockAndNothingFollows)
{
    auto processor = processorFor (Reporting::onChangeWithoutBeat);
    applyProject (*processor, scenarioProject ({{"BD", 0, 36, "x...x...x...x...", {}}, {"SN", 1, 38, "....x.......x...", {}}}));
    ScriptedHost host (*processor, Reporting::onChangeWithoutBeat);
    host.start();
    host.run (30000, {256});
    const auto stoppedAt = (int)host.events.size();
    host.stop();
    host.run (256, {256});
    const Events stopBlock (host.events.begin() + stoppedAt, host.events.end());
    // Kick (beat 1) and snare (beat 2, at 24,000) sound when the transport stops at 30,000.
    EXPECT_EQ (stopBlock, (Events{noteOff (gmChannel, 36, 30000), noteOff (gmChannel, 38, 30000)}));

    host.run (48000, {256});
    EXPECT_EQ ((int)host.events.size(), stoppedAt + 2);
    EXPECT_TRUE (processor->soundingNotes->isEmpty());
}
