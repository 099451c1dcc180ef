#include "processor/ScriptedHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace vexla::test;

namespace
{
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
    const NamedScript cases[] = {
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
