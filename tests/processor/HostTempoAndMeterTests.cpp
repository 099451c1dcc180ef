#include "processor/ScriptedHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

using namespace vexla::test;

namespace
{
constexpr int kick = 36, hat = 42;

/** A hat on every step and a kick on every beat: each sixteenth shows where the beat stands. */
const std::vector<ScenarioRow> sixteenths{{"BD", 0, kick, "x...x...x...x...", {}}, {"CH", 4, hat, "xxxxxxxxxxxxxxxx", {}}};

/** Each sixteenth from the first up to the last but one before the clock's sample `end` struck
    once, within one tick (1/1920 beat at the tempo there) of where the host plays it. */
::testing::AssertionResult everySixteenthOnTheHostsBeat (const ScriptedHost& host, const Events& events, double end)
{
    int steps = 0;
    while (host.clockSampleOf ((steps + 2) / 4.0) < end)
        ++steps;
    const double cutOff = host.clockSampleOf ((steps - 0.5) / 4.0);
    auto played = noteOnPositions (events, hat);
    played.erase (std::remove_if (played.begin(), played.end(), [cutOff] (int sample)
                                  { return sample >= cutOff; }),
                  played.end());

    for (int step = 0; step < steps; ++step)
    {
        const double beat = step / 4.0;
        const double expected = host.clockSampleOf (beat);
        if (step >= (int)played.size())
            return ::testing::AssertionFailure() << "beat " << beat << " (sample " << expected << ") is never struck";
        const double tick = 60.0 * ScriptedHost::sampleRate / (host.tempoAtBeat (beat) * 1920.0);
        if (std::abs (played[(size_t)step] - expected) > tick)
            return ::testing::AssertionFailure() << "beat " << beat << " is struck at " << played[(size_t)step] << ", "
                                                 << (played[(size_t)step] - expected) / tick << " ticks from the host's " << expected;
    }
    if ((int)played.size() > steps)
        return ::testing::AssertionFailure() << "a hit at " << played[(size_t)steps] << " that the host has no beat for";
    return ::testing::AssertionSuccess();
}

/** Every note-off of a note comes with the note's next strike: nothing was cut short. */
::testing::AssertionResult nothingCutShort (const Events& events)
{
    for (const auto& off : events)
        if (!isNoteOn (off) && std::none_of (events.begin(), events.end(), [&] (const MidiEvent& on)
                                              { return isNoteOn (on) && on.data1 == off.data1 && on.samplePosition == off.samplePosition; }))
            return ::testing::AssertionFailure() << off << " ends a note before its next strike";
    return ::testing::AssertionSuccess();
}
/** A meter from the start and another from the bar line `samplesBefore` samples in, two seconds
    played in it, then a stop and a play at the same place. */
std::function<void (ScriptedHost&)> meterChangeThenAStopAndAPlay (std::pair<int, int> first, std::pair<int, int> second, int samplesBefore)
{
    return [=] (ScriptedHost& host)
    {
        host.setMeter (first.first, first.second);
        host.start();
        host.run (samplesBefore, varyingBlocks);
        host.setMeter (second.first, second.second);
        host.run (2 * 48000, varyingBlocks);
        host.stop();
        host.run (24000, varyingBlocks);
        host.start();
        host.run (3 * 48000, varyingBlocks);
    };
}
} // namespace

TEST (HostTransport, EveryHitOfATempoRampLandsOnTheHostsBeat)
{
    // A second at the first tempo, then a ramp over eight seconds and a second at the last. A
    // host reports each block's starting tempo, or (both formats in Ardour) the ramp's starting
    // tempo all through it, with its exact or its rounded beat.
    struct Ramp
    {
        const char* name;
        double from, to;
    };
    struct Host
    {
        Reporting reporting;
        bool reportsRampStartTempo;
    };
    const Host hosts[] = {
        {Reporting::exactEveryBlock, false},
        {Reporting::exactEveryBlock, true},
        {Reporting::roundedBeatEveryBlock, false},
        {Reporting::roundedBeatEveryBlock, true},
        {Reporting::everyBlockWithArdoursBarAndBarBeat, false},
        {Reporting::everyBlockWithArdoursBarAndBarBeat, true},
        // A host that sends its position on change sends it every block of a ramp it reports.
        {Reporting::onChangeWithBeat, false},
        {Reporting::onChangeWithBarAndBarBeat, false},
    };
    for (const auto& ramp : {Ramp{"120 to 180 BPM", 120.0, 180.0}, Ramp{"160 to 90 BPM", 160.0, 90.0}})
    {
        for (const auto& h : hosts)
        {
            for (const auto& blocks : {std::vector<int>{1024}, varyingBlocks})
            {
                auto processor = processorFor (h.reporting, sixteenths);
                ScriptedHost host (*processor, h.reporting);
                host.setReportsRampStartTempo (h.reportsRampStartTempo);
                host.setTempo (ramp.from);
                host.start();
                host.run (48000, blocks);
                host.rampTempo (ramp.to, 8 * 48000);
                host.run (9 * 48000, blocks);

                const auto what = std::string (ramp.name) + ", " + nameOf (h.reporting) + (h.reportsRampStartTempo ? ", reporting the ramp's starting tempo" : "")
                                  + (blocks.size() == 1 ? ", blocks of 1024" : ", varying blocks");
                EXPECT_TRUE (everySixteenthOnTheHostsBeat (host, host.events, (double)host.now())) << what;
                EXPECT_TRUE (noNoteStruckWhileSounding (host.events)) << what;
                EXPECT_TRUE (nothingCutShort (host.events)) << what;
            }
        }
    }
}

TEST (HostTransport, AMeterChangePlayedThroughPlaysInEveryFormatWhatAnExactHostPlays)
{
    // An LV2 host counts its bar and the beat in it in the current meter only; the VST3 host of
    // Ardour gives its own quarter count, as an exact host does. Each change falls on a bar line.
    const NamedScript cases[] = {
        {"3/4 from bar 3, within a block", [] (ScriptedHost& host)
         {
             host.setMeter (3, 4, 8.0);
             host.start();
             host.run (10 * 48000, varyingBlocks);
         }},
        {"6/8 from bar 3, within a block", [] (ScriptedHost& host)
         {
             host.setMeter (6, 8, 8.0);
             host.start();
             host.run (10 * 48000, varyingBlocks);
         }},
        {"6/8 from bar 3, on a block boundary", [] (ScriptedHost& host)
         {
             host.start();
             host.run (192000, varyingBlocks);
             host.setMeter (6, 8);
             host.run (6 * 48000, varyingBlocks);
         }},
        {"7/8 from the start", [] (ScriptedHost& host)
         {
             host.setMeter (7, 8);
             host.start();
             host.run (6 * 48000, varyingBlocks);
         }},
        {"3/2 from the start, then 2/2 from bar 3, a stop and a play at the same place", meterChangeThenAStopAndAPlay ({3, 2}, {2, 2}, 288000)},
        {"6/8 from the start, then 3/4 from bar 3, a stop and a play at the same place", meterChangeThenAStopAndAPlay ({6, 8}, {3, 4}, 144000)},
        {"3/4 from bar 3, then a tempo change", [] (ScriptedHost& host)
         {
             host.start();
             host.run (192000, varyingBlocks);
             host.setMeter (3, 4);
             host.run (2 * 48000, varyingBlocks);
             host.setTempo (90.0);
             host.run (3 * 48000, varyingBlocks);
         }},
        {"a stop at bar 3, 6/8 from there, a play", [] (ScriptedHost& host)
         {
             host.start();
             host.run (192000, varyingBlocks);
             host.stop();
             host.run (24000, varyingBlocks);
             host.setMeter (6, 8);
             host.run (24000, varyingBlocks);
             host.start();
             host.run (3 * 48000, varyingBlocks);
         }},
    };

    for (const auto& c : cases)
    {
        const auto reference = playScript (Reporting::exactEveryBlock, c.script);
        ASSERT_GE (noteOnPositions (reference, 36).size(), 10u) << c.name;
        for (auto reporting : {Reporting::roundedBeatEveryBlock, Reporting::onChangeWithBeat, Reporting::onChangeWithBarAndBarBeat, Reporting::everyBlockWithArdoursBarAndBarBeat})
            EXPECT_TRUE (samePlayback (playScript (reporting, c.script), reference)) << c.name << ", " << nameOf (reporting);
    }
}

TEST (HostTransport, AfterARelocationPastAMeterChangeAnLv2HostsBarsCountFromTheStartInTheCurrentMeter)
{
    // 3/4 from bar 3 (beat 8). Bar 5 starts on beat 14, which an LV2 host sends as bar 4 of
    // three beats: beat 12 in its count. Each relocation there plays from beat 12, whether the
    // change was played through before it or not.
    const auto script = [] (double relocatedBeat)
    {
        return [relocatedBeat] (ScriptedHost& host)
        {
            host.start();
            host.run (192000, varyingBlocks);
            host.setMeter (3, 4);
            host.run (48000, varyingBlocks);
            host.relocate (336000, relocatedBeat);
            host.run (2 * 48000, varyingBlocks);
            host.stop();
            host.relocate (0, 0.0);
            host.run (24000, varyingBlocks);
            host.relocate (336000, relocatedBeat);
            host.start();
            host.run (2 * 48000, varyingBlocks);
        };
    };
    const auto reference = playScript (Reporting::exactEveryBlock, script (12.0));
    for (auto reporting : {Reporting::onChangeWithBarAndBarBeat, Reporting::everyBlockWithArdoursBarAndBarBeat})
        EXPECT_TRUE (samePlayback (playScript (reporting, script (14.0)), reference)) << nameOf (reporting);
}
