#include "processor/HostTicks.h"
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

/** What a check of the hits allows, in ticks, for a hit the host plays at a given sample. */
using TicksAllowed = std::function<double (double)>;

/** Each sixteenth from the first the host plays at or after the clock's first sample up to the
    last but one before the clock's sample `end` struck once, within one tick (1/1920 beat at the
    tempo there) of where the host plays it, or within what `ticksAllowed` gives for the host's
    sample of it. */
::testing::AssertionResult everySixteenthOnTheHostsBeat (const ScriptedHost& host, const Events& events, double end,
                                                         const TicksAllowed& ticksAllowed = [] (double) { return 1.0; })
{
    // A transport that started inside a ramp played no step before it.
    int first = 0;
    while (host.clockSampleOf (first / 4.0) < -0.5)
        ++first;
    int steps = first;
    while (host.clockSampleOf ((steps + 2) / 4.0) < end)
        ++steps;
    const double cutOff = host.clockSampleOf ((steps - 0.5) / 4.0);
    auto played = noteOnPositions (events, hat);
    played.erase (std::remove_if (played.begin(), played.end(), [cutOff] (int sample)
                                  { return sample >= cutOff; }),
                  played.end());

    for (int step = first; step < steps; ++step)
    {
        const double beat = step / 4.0;
        const double expected = host.clockSampleOf (beat);
        const auto index = (size_t)(step - first);
        if (index >= played.size())
            return ::testing::AssertionFailure() << "beat " << beat << " (sample " << expected << ") is never struck";
        const double tick = 60.0 * ScriptedHost::sampleRate / (host.tempoAtBeat (beat) * 1920.0);
        if (std::abs (played[index] - expected) > tick * ticksAllowed (expected))
            return ::testing::AssertionFailure() << "beat " << beat << " is struck at " << played[index] << ", "
                                                 << (played[index] - expected) / tick << " ticks from the host's " << expected;
    }
    if (played.size() > (size_t)(steps - first))
        return ::testing::AssertionFailure() << "a hit at " << played[(size_t)(steps - first)] << " that the host has no beat for";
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

TEST (HostTransport, EveryHitOfARampReportedByItsStartingTempoLandsNearTheHostsBeatInLongBlocks)
{
    // Ardour's ramps (the same tempo step for every beat) reported by their starting tempo, the
    // beat rounded to a tick, in both formats, from before the ramp and from inside it. Nothing
    // tells where the host's beat goes in the first blocks of playback, of the ramp and after it:
    // there a hit may lie as far off as the ramp moves the beat over them; elsewhere within two
    // ticks. No hit is missing, struck twice or cut short, and no block is taken for a jump.
    struct Ramp
    {
        double from, to, seconds;
    };
    for (auto reporting : {Reporting::roundedBeatEveryBlock, Reporting::everyBlockWithArdoursBarAndBarBeat})
        for (int block : {2048, 4096, 8192})
            for (const auto& ramp : {Ramp{120, 240, 4}, Ramp{160, 90, 4}})
                for (bool startInside : {false, true})
                {
                    auto processor = processorFor (reporting, sixteenths);
                    ScriptedHost host (*processor, reporting);
                    host.setReportsRampStartTempo (true);
                    host.setTempo (ramp.from);
                    const double rampSamples = ramp.seconds * 48000, skipped = startInside ? 60000 : 0;
                    if (startInside)
                    {
                        host.rampTempo (ramp.to, rampSamples, true);
                        host.skip ((std::int64_t)skipped);
                        host.start();
                    }
                    else
                    {
                        host.start();
                        host.run (12 * block, {block});
                        host.rampTempo (ramp.to, rampSamples, true);
                    }
                    // Where playback or the ramp began, and where the ramp ends.
                    const double changes[] = {(double)host.now(), (double)host.now() + rampSamples - skipped};
                    host.run ((int)rampSamples + 48000, {block});

                    const double windowTicks = 3.0 * block / 48000.0 * std::abs (ramp.to - ramp.from) / 60.0 * hostTicksPerBeat;
                    const auto allowed = [&] (double sample)
                    {
                        for (double change : changes)
                            if (sample >= change && sample < change + 3.0 * block)
                                return windowTicks;
                        return 2.0;
                    };
                    const auto what = std::string (nameOf (reporting)) + ", blocks of " + std::to_string (block) + ", " + std::to_string ((int)ramp.from) + " to " + std::to_string ((int)ramp.to) + (startInside ? ", started inside" : "");
                    EXPECT_TRUE (everySixteenthOnTheHostsBeat (host, host.events, (double)host.now(), allowed)) << what;
                    EXPECT_TRUE (noNoteStruckWhileSounding (host.events)) << what;
                    EXPECT_TRUE (nothingCutShort (host.events)) << what;
                }
}

TEST (HostTransport, TempoChangesInConsecutiveBlocksOfAnyLengthPlayEachStepOnce)
{
    // Tempo automation that steps every block, and hosts whose block lengths vary: the tempo a
    // block plays at is the one reported for it, nothing divides by zero, and each host step is
    // struck once on its beat. Blocks of no samples send nothing and move nothing.
    struct Step
    {
        double bpm;
        int samples;
        int blockLength;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"120, then 100 for a 16-sample block, then 140 in 2048-sample blocks", {{120, 4096, 2048}, {100, 16, 16}, {140, 4 * 48000, 2048}}},
        {"120, then 130, then 110 in equal 512-sample blocks", {{120, 4096, 512}, {130, 512, 512}, {110, 4 * 48000, 512}}},
        {"120, then 60 for one sample, then 200 in 4096-sample blocks", {{120, 8192, 4096}, {60, 1, 1}, {200, 4 * 48000, 4096}}},
        {"120, then a block of no samples, then 90", {{120, 4096, 1024}, {120, 0, 0}, {90, 4 * 48000, 1024}}},
    };
    for (const auto& c : cases)
        for (auto reporting : {Reporting::exactEveryBlock, Reporting::roundedBeatEveryBlock, Reporting::everyBlockWithArdoursBarAndBarBeat, Reporting::onChangeWithBeat})
        {
            auto processor = processorFor (reporting, sixteenths);
            ScriptedHost host (*processor, reporting);
            host.setTempo (c.steps.front().bpm);
            host.start();
            // Where the host plays each sixteenth, tempo step by tempo step.
            std::vector<double> expected;
            double beat = 0.0, sample = 0.0;
            for (const auto& step : c.steps)
            {
                host.setTempo (step.bpm);
                if (step.blockLength == 0)
                    host.runEmptyBlock();
                else
                    host.run (step.samples, {step.blockLength});
                const double samplesPerBeat = 60.0 * ScriptedHost::sampleRate / step.bpm;
                for (double next = std::ceil (beat * 4.0 - 1.0e-9) / 4.0; next < beat + step.samples / samplesPerBeat - 1.0e-9; next += 0.25)
                    expected.push_back (sample + (next - beat) * samplesPerBeat);
                beat += step.samples / samplesPerBeat;
                sample += step.samples;
            }
            const auto what = std::string (c.name) + ", " + nameOf (reporting);
            const auto played = noteOnPositions (host.events, hat);
            ASSERT_EQ (played.size(), expected.size()) << what;
            // Within a tick at the slowest tempo: rounding hosts send their beat rounded to one.
            const double tick = 60.0 * ScriptedHost::sampleRate / (60.0 * hostTicksPerBeat);
            for (size_t i = 0; i < played.size(); ++i)
                EXPECT_LE (std::abs (played[i] - expected[i]), tick) << what << ", sixteenth " << i;
            EXPECT_TRUE (noNoteStruckWhileSounding (host.events)) << what;
        }
}

TEST (HostTransport, BlocksOfNoSamplesChangeNothingThatIsPlayed)
{
    // The VST3 and LV2 wrappers pass blocks of no samples: among others, before a tempo change.
    const auto script = [] (bool withEmptyBlocks)
    {
        return [withEmptyBlocks] (ScriptedHost& host)
        {
            const auto blocks = withEmptyBlocks ? std::vector<int>{512, 0, 77, 0, 0, 1024} : std::vector<int>{512, 77, 1024};
            host.start();
            host.run (48000, blocks);
            host.setTempo (97.0);
            if (withEmptyBlocks)
                host.runEmptyBlock();
            host.run (2 * 48000, blocks);
        };
    };
    for (auto reporting : {Reporting::exactEveryBlock, Reporting::roundedBeatEveryBlock, Reporting::onChangeWithBeat, Reporting::onChangeWithBarAndBarBeat})
        EXPECT_TRUE (samePlayback (playScript (reporting, script (true)), playScript (reporting, script (false)))) << nameOf (reporting);
}

TEST (HostTransport, FollowingARampReportedByItsStartingTempoNeitherAllocatesNorLocks)
{
    // The course fits and the block's steady slices run on the audio thread.
    for (int block : {256, 4096})
    {
        auto processor = processorFor (Reporting::everyBlockWithArdoursBarAndBarBeat, sixteenths);
        ScriptedHost host (*processor, Reporting::everyBlockWithArdoursBarAndBarBeat);
        host.setReportsRampStartTempo (true);
        host.start();
        host.run (48000, {block});
        host.allocationsInBlocks = host.locksInBlocks = 0;

        host.rampTempo (200.0, 3 * 48000, true);
        host.run (4 * 48000, {block});
        EXPECT_EQ (host.allocationsInBlocks, 0u) << block;
        if (LockCounter::isAvailable())
        {
            EXPECT_EQ (host.locksInBlocks, 0u) << block;
        }
    }
}
