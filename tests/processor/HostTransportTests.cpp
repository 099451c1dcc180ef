#include "processor/Lv2TimePosition.h"
#include "processor/ParameterLayout.h"
#include "processor/ProcessorControl.h"
#include "processor/ProcessorFixture.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/MidiEvents.h"
#include "support/PlaybackScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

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
    /** Only in the first block after a start, stop, relocation or tempo change (LV2), with
        time:beat. */
    onChangeWithBeat,
    /** The same, with the bar and the beat in the bar, no time:beat (Ardour; jalv under a
        timebase master). */
    onChangeWithBarAndBarBeat,
    /** The same, with no musical position at all: sample position and tempo (jalv with no
        timebase master). */
    onChangeWithoutBeat,
};

bool reportsOnChange (Reporting reporting)
{
    return reporting == Reporting::onChangeWithBeat || reporting == Reporting::onChangeWithBarAndBarBeat || reporting == Reporting::onChangeWithoutBeat;
}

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
        case Reporting::onChangeWithBarAndBarBeat:
            return "position on change, with bar and beat in the bar";
        case Reporting::onChangeWithoutBeat:
            return "position on change, without beat";
    }
    return "";
}

/** A host's transport and its play head: it rolls by the samples played, changes tempo with the
    beat going on (as a DAW's tempo map), and relocates to a sample position whose beat is that
    position at the tempo (as a JACK timebase master counts) or to a given beat. It runs a
    processor block by block, bypassed or not, and collects what it writes on one running sample
    clock. An LV2 host's position passes through what the LV2 plug-in's play head makes of it. */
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
        if (reportsOnChange (reporting) && !changed)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setTimeInSamples (frame);
        info.setTimeSignature (TimeSignature{4, 4});
        const auto bar = std::floor (beat / 4.0);
        info.setBarCount ((std::int64_t)bar);
        if (reporting == Reporting::exactEveryBlock)
            info.setPpqPosition (beat);
        else if (reporting == Reporting::roundedBeatEveryBlock)
            info.setPpqPosition (std::round (beat * 1920.0) / 1920.0);
        else if (const auto quarters = quarterNotePosition (lv2Keys (bar)))
            info.setPpqPosition (*quarters);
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
        relocate (newFrame, (double)newFrame * bpm / (60.0 * sampleRate));
    }
    void relocate (std::int64_t newFrame, double newBeat)
    {
        change ([this, newFrame, newBeat]
                {
                    frame = newFrame;
                    beat = newBeat; });
    }
    /** Not a change of the transport: LV2 hosts send no position for it. */
    void setBypassed (bool shouldBeBypassed) { bypassed = shouldBeBypassed; }
    /** The running sample clock: where the next block's events will stand. */
    std::int64_t now() const { return clock; }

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
            if (bypassed)
                processor.processBlockBypassed (audio, midi);
            else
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

    /** The musical keys an LV2 host of this reporting sends in its time:Position. */
    Lv2TimePosition lv2Keys (double bar) const
    {
        Lv2TimePosition keys;
        if (reporting == Reporting::onChangeWithoutBeat)
            return keys;
        keys.beatsPerBar = 4.0;
        keys.beatUnit = 4.0;
        keys.bar = bar;
        keys.barBeat = beat - 4.0 * bar;
        if (reporting == Reporting::onChangeWithBeat)
            keys.beat = beat;
        return keys;
    }

    VexlaAudioProcessor& processor;
    const Reporting reporting;
    bool playing = false, changed = true, bypassed = false;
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
    const bool lv2 = reportsOnChange (reporting);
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

/** Every note struck while it still sounded, for a readable failure. */
::testing::AssertionResult noNoteStruckWhileSounding (const Events& events)
{
    std::set<std::pair<int, int>> sounding;
    for (const auto& e : events)
    {
        const auto key = std::pair{e.status & 0x0F, e.data1};
        if (!isNoteOn (e))
            sounding.erase (key);
        else if (!sounding.insert (key).second)
            return ::testing::AssertionFailure() << e << " strikes a note that still sounds";
    }
    return ::testing::AssertionSuccess();
}

/** A stretch of the running sample clock: from its first sample up to, not including, its end. */
struct Span
{
    std::int64_t begin = 0, end = 0;
    bool holds (std::int64_t sample) const { return sample >= begin && sample < end; }
};

Events noteOnsOutside (const Events& events, const std::vector<Span>& spans)
{
    Events kept;
    for (const auto& e : events)
        if (isNoteOn (e) && std::none_of (spans.begin(), spans.end(), [&] (const Span& span)
                                          { return span.holds (e.samplePosition); }))
            kept.push_back (e);
    return kept;
}

/** The note-offs that end, at `sample`, every note the events left sounding before it. */
Events noteOffsForNotesSoundingAt (const Events& events, std::int64_t sample)
{
    std::vector<std::pair<int, int>> sounding;
    for (const auto& e : events)
    {
        if (e.samplePosition >= sample)
            break;
        const auto key = std::pair{e.status & 0x0F, e.data1};
        sounding.erase (std::remove (sounding.begin(), sounding.end(), key), sounding.end());
        if (isNoteOn (e))
            sounding.push_back (key);
    }
    Events offs;
    for (const auto& [channel, note] : sounding)
        offs.push_back (noteOff (channel + 1, note, (int)sample));
    return offs;
}

/** A transport script that bypasses the plug-in now and then; the same script with the bypass
    left out gives the playback to compare with. It keeps the stretches it bypassed. */
struct BypassingScript
{
    ScriptedHost& host;
    bool bypassing;
    std::vector<Span> spans;

    void bypass()
    {
        host.setBypassed (bypassing);
        spans.push_back ({host.now(), std::numeric_limits<std::int64_t>::max()});
    }
    void endBypass()
    {
        host.setBypassed (false);
        spans.back().end = host.now();
    }
};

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

    for (auto reporting : {Reporting::roundedBeatEveryBlock, Reporting::onChangeWithBeat, Reporting::onChangeWithBarAndBarBeat, Reporting::onChangeWithoutBeat})
        EXPECT_TRUE (samePlayback (playScript (reporting, script), reference)) << nameOf (reporting);
}

TEST (HostTransport, ARoundedBeatIsFollowedOnlyWhereRoundingCannotExplainIt)
{
    // A relocation of four ticks (0.0021 beat), and tempo changes: the hits after each stand
    // where an exact host puts them. A tempo change whose beat the host rounds down onto the
    // kick just played (5 samples back, under half a tick) carries the beat on instead of
    // sending that kick again.
    struct Case
    {
        const char* name;
        int samplesBefore;
        std::function<void (ScriptedHost&)> change;
    };
    const Case cases[] = {
        {"four-tick relocation", 96000, [] (ScriptedHost& host)
         { host.relocate (96000 + 50); }},
        {"tempo change to 121 BPM", 96000, [] (ScriptedHost& host)
         { host.setTempo (121.0); }},
        {"tempo change to 121 BPM 5 samples after a kick", 96005, [] (ScriptedHost& host)
         { host.setTempo (121.0); }},
    };

    for (const auto& c : cases)
    {
        const auto script = [&c] (ScriptedHost& host)
        {
            host.start();
            host.run (c.samplesBefore, varyingBlocks);
            c.change (host);
            host.run (3 * 48000, varyingBlocks);
        };
        EXPECT_TRUE (samePlayback (playScript (Reporting::roundedBeatEveryBlock, script), playScript (Reporting::exactEveryBlock, script))) << c.name;
    }
}

TEST (HostTransport, APositionCarriedForwardNeitherAllocatesNorLocksHeardOrBypassed)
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

    // Bypassed, the sequencer runs on unheard: no more than when heard.
    host.setBypassed (true);
    host.run (5 * 48000, {512});
    EXPECT_EQ (host.allocationsInBlocks, 0u);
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

TEST (HostTransport, TheHostsMusicalPositionHoldsWhereItsTempoMapChanges)
{
    // A DAW's beat goes on through a tempo change, so after one the frame at the tempo is no
    // longer the beat: only the host's own beat position (LV2's time:beat, or its bar and beat in
    // the bar) places the hits where the host counts them.
    struct Case
    {
        const char* name;
        std::function<void (ScriptedHost&)> script;
    };
    const Case cases[] = {
        {"a tempo change while rolling, a stop and a start at the same frame", [] (ScriptedHost& host)
         {
             host.start();
             host.run (5 * 48000, varyingBlocks);
             host.setTempo (90.0);
             host.run (3 * 48000, varyingBlocks);
             host.stop();
             host.run (24000, varyingBlocks);
             host.start();
             host.run (3 * 48000, varyingBlocks);
         }},
        {"a start past a change to 90 BPM at beat 9", [] (ScriptedHost& host)
         {
             host.setTempo (90.0);
             host.relocate (300000, 9.0 + (300000 - 216000) / 32000.0);
             host.start();
             host.run (4 * 48000, varyingBlocks);
         }},
        {"a relocation after a change to 90 BPM at beat 10", [] (ScriptedHost& host)
         {
             host.start();
             host.run (5 * 48000, varyingBlocks);
             host.setTempo (90.0);
             host.run (3 * 48000, varyingBlocks);
             host.relocate (264000, 10.75);
             host.run (3 * 48000, varyingBlocks);
         }},
    };

    for (const auto& c : cases)
    {
        const auto reference = playScript (Reporting::exactEveryBlock, c.script);
        ASSERT_GE (noteOnPositions (reference, 36).size(), 6u) << c.name;
        for (auto reporting : {Reporting::onChangeWithBeat, Reporting::onChangeWithBarAndBarBeat})
            EXPECT_TRUE (samePlayback (playScript (reporting, c.script), reference)) << c.name << ", " << nameOf (reporting);
        // A host that sends no musical position leaves only the frame at the tempo.
        EXPECT_FALSE (samePlayback (playScript (Reporting::onChangeWithoutBeat, c.script), reference)) << c.name;
    }
}

TEST (HostTransport, ABypassedStretchFollowsTheHostAndSoundsNothing)
{
    // The host bypasses the plug-in while it plays. The notes sounding then end at the bypass's
    // first sample; nothing sounds while it lasts, whatever the transport does meanwhile; after
    // it, every hit lands where it would have without the bypass.
    struct Case
    {
        const char* name;
        std::function<void (BypassingScript&)> script;
    };
    const Case cases[] = {
        {"rolling through", [] (BypassingScript& s)
         {
             s.host.start();
             s.host.run (2 * 48000 + 1000, varyingBlocks);
             s.bypass();
             s.host.run (62000, varyingBlocks);
             s.endBypass();
             s.host.run (3 * 48000, varyingBlocks);
         }},
        {"a stop in it, ended while stopped, then a start", [] (BypassingScript& s)
         {
             s.host.start();
             s.host.run (2 * 48000 + 1000, varyingBlocks);
             s.bypass();
             s.host.run (20000, varyingBlocks);
             s.host.stop();
             s.host.run (20000, varyingBlocks);
             s.endBypass();
             s.host.run (2 * 48000, varyingBlocks);
             s.host.start();
             s.host.run (2 * 48000, varyingBlocks);
         }},
        {"a relocation in it", [] (BypassingScript& s)
         {
             s.host.start();
             s.host.run (2 * 48000 + 1000, varyingBlocks);
             s.bypass();
             s.host.run (20000, varyingBlocks);
             s.host.relocate (256000);
             s.host.run (30000, varyingBlocks);
             s.endBypass();
             s.host.run (3 * 48000, varyingBlocks);
         }},
    };

    const auto run = [] (Reporting reporting, const Case& c, bool bypassing)
    {
        std::vector<Span> spans;
        const auto events = playScript (reporting, [&] (ScriptedHost& host)
                                        {
                                            BypassingScript script{host, bypassing, {}};
                                            c.script (script);
                                            spans = script.spans; });
        return std::pair{events, spans};
    };

    for (const auto& c : cases)
    {
        const auto [reference, spans] = run (Reporting::exactEveryBlock, c, false);
        for (auto reporting : {Reporting::exactEveryBlock, Reporting::roundedBeatEveryBlock, Reporting::onChangeWithBarAndBarBeat, Reporting::onChangeWithoutBeat})
        {
            const auto [played, bypassed] = run (reporting, c, true);
            const auto what = std::string (c.name) + ", " + nameOf (reporting);
            EXPECT_TRUE (samePlayback (noteOnsOutside (played, bypassed), noteOnsOutside (reference, spans))) << what;
            EXPECT_TRUE (noNoteStruckWhileSounding (played)) << what;
            for (const auto& span : bypassed)
            {
                Events inSpan;
                std::copy_if (played.begin(), played.end(), std::back_inserter (inSpan), [&] (const MidiEvent& e)
                              { return span.holds (e.samplePosition); });
                const auto ended = noteOffsForNotesSoundingAt (played, span.begin);
                EXPECT_FALSE (ended.empty()) << what;
                EXPECT_EQ (inSpan, ended) << what;
            }
        }
    }
}
