#pragma once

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
#include <optional>
#include <set>
#include <vector>

namespace vexla::test
{
using Events = std::vector<MidiEvent>;

/** What a host hands the plug-in of its transport. */
enum class Reporting
{
    /** Every block, the exact beat: what our own VST3 host does, the reference. */
    exactEveryBlock,
    /** Every block, the beat rounded to 1/1920 beat and the exact sample position (Ardour's
        VST3). */
    roundedBeatEveryBlock,
    /** Only in the first block after a start, stop, relocation or change of the tempo it sends
        (LV2), with time:beat. */
    onChangeWithBeat,
    /** The same, with the bar and the beat in the bar counted as LV2 defines them, no time:beat
        (jalv under a timebase master). */
    onChangeWithBarAndBarBeat,
    /** The same, with no musical position at all: sample position and tempo (jalv with no
        timebase master). */
    onChangeWithoutBeat,
    /** Every block, the bar and the beat in the bar counted as Ardour counts them, the part of
        the beat rounded to 1/1920 quarter note (Ardour's LV2). */
    everyBlockWithArdoursBarAndBarBeat,
};

inline bool reportsOnChange (Reporting reporting)
{
    return reporting == Reporting::onChangeWithBeat || reporting == Reporting::onChangeWithBarAndBarBeat || reporting == Reporting::onChangeWithoutBeat;
}

inline bool isLv2 (Reporting reporting)
{
    return reportsOnChange (reporting) || reporting == Reporting::everyBlockWithArdoursBarAndBarBeat;
}

inline const char* nameOf (Reporting reporting)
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
        case Reporting::everyBlockWithArdoursBarAndBarBeat:
            return "position every block, with Ardour's bar and beat in the bar";
    }
    return "";
}

/** A tempo that moves in a straight line from one value to another over a number of samples,
    then holds: in time, or over the beats as Ardour ramps it (the same change for every beat,
    so it grows in proportion to itself in time); a steady tempo is a ramp of no length. */
struct TempoCourse
{
    double fromBpm = 120.0, toBpm = 120.0;
    double length = 0.0;
    bool overBeats = false;

    /** How fast an Ardour ramp's tempo grows in proportion to itself, per sample. */
    double growth() const { return std::log (toBpm / fromBpm) / length; }
    bool ramps() const { return length > 0.0 && fromBpm != toBpm; }

    double tempoAt (double sample) const
    {
        if (sample >= length)
            return toBpm;
        return overBeats && ramps() ? fromBpm * std::exp (growth() * sample) : fromBpm + (toBpm - fromBpm) * sample / length;
    }

    /** Quarter notes played in the first `sample` samples. */
    double beatsIn (double sample, double sampleRate) const
    {
        const double ramped = std::clamp (sample, 0.0, length);
        double rampBeats = 0.0;
        if (overBeats && ramps())
            rampBeats = fromBpm * std::expm1 (growth() * ramped) / growth();
        else if (length > 0.0)
            rampBeats = fromBpm * ramped + (toBpm - fromBpm) * ramped * ramped / (2.0 * length);
        return (rampBeats + (sample - ramped) * toBpm) / (60.0 * sampleRate);
    }

    /** The sample at which `beats` quarter notes have played; before the course, at its first
        tempo. */
    double sampleOf (double beats, double sampleRate) const
    {
        if (beats <= 0.0)
            return beats * 60.0 * sampleRate / fromBpm;
        double low = 0.0, high = 1.0;
        while (beatsIn (high, sampleRate) < beats)
            high *= 2.0;
        for (int i = 0; i < 200 && high - low > 1.0e-9; ++i)
        {
            const double middle = 0.5 * (low + high);
            (beatsIn (middle, sampleRate) < beats ? low : high) = middle;
        }
        return 0.5 * (low + high);
    }
};

/** A meter of the host's meter map, from the beat (in quarter notes) where it starts, at the bar
    it starts, counted from 0 over every meter before it. */
struct HostMeter
{
    int numerator = 4, denominator = 4;
    double startBeat = 0.0;
    double startBar = 0.0;

    double quartersPerBar() const { return numerator * 4.0 / denominator; }
    double barAt (double beat) const { return startBar + std::floor ((beat - startBeat) / quartersPerBar() + 1.0e-9); }
    double barStartBeat (double bar) const { return startBeat + (bar - startBar) * quartersPerBar(); }
};

/** A host's transport and its play head: it rolls by the samples played, changes tempo with the
    beat going on (as a DAW's tempo map) or ramps it, changes meter at a bar line, and relocates
    to a sample position whose beat is that position at the tempo (as a JACK timebase master
    counts) or to a given beat. It runs a processor block by block, bypassed or not, and collects
    what it writes on one running sample clock. An LV2 host's position passes through what the
    LV2 plug-in's play head makes of it. */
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
        if (reportsOnChange (reporting) && !changed && sentTempo() == lastSentTempo)
            return {};
        lastSentTempo = sentTempo();

        const auto beat = beatNow();
        const auto& meter = meterAt (beat);
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (frame);
        info.setTimeSignature (TimeSignature{meter.numerator, meter.denominator});
        const auto bar = meter.barAt (beat);
        info.setBarCount ((std::int64_t)bar);
        if (!isLv2 (reporting))
        {
            info.setBpm (reportedTempo());
            info.setPpqPosition (reporting == Reporting::exactEveryBlock ? beat : std::round (beat * 1920.0) / 1920.0);
            return info;
        }

        const auto counting = reporting == Reporting::everyBlockWithArdoursBarAndBarBeat ? Lv2BeatCounting::quarterNoteFractionAndTempo : Lv2BeatCounting::inBeatUnits;
        info.setBpm (*quarterNoteTempo (sentTempo(), (double)meter.denominator, counting));
        if (const auto quarters = quarterNotePosition (lv2Keys (beat, meter, bar), counting))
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
                { startCourse (TempoCourse{newBpm, newBpm, 0.0}, frame, beatNow()); });
    }
    /** From the current tempo to newBpm over `samples` samples of playing: in a straight line
        in time, or over the beats (as Ardour ramps). */
    void rampTempo (double newBpm, double samples, bool overBeats = false)
    {
        change ([this, newBpm, samples, overBeats]
                { startCourse (TempoCourse{tempoNow(), newBpm, samples, overBeats}, frame, beatNow()); });
    }
    /** Moves the transport on by `samples` samples without playing them, as a start inside a
        ramp drawn from here finds it. */
    void skip (std::int64_t samples)
    {
        change ([this, samples]
                { frame += samples; });
    }
    /** Whether the host reports a ramp's starting tempo all through it (Ardour), rather than
        each block's starting tempo. */
    void setReportsRampStartTempo (bool reportsStart) { reportsRampStartTempo = reportsStart; }
    /** A new meter from the beat given, or the current one, which must be a bar line of the
        meter before it. Not a change of the transport: an LV2 host that sends its position on
        change sends it only where its tempo, counted in the new beat unit, changes with it. */
    void setMeter (int numerator, int denominator, std::optional<double> fromBeat = {})
    {
        const auto beat = fromBeat.value_or (beatNow());
        HostMeter meter{numerator, denominator, beat, meterAt (beat).barAt (beat)};
        meters.erase (std::remove_if (meters.begin(), meters.end(), [&] (const HostMeter& m)
                                      { return m.startBeat >= beat - 1.0e-9; }),
                      meters.end());
        meters.push_back (meter);
    }
    void relocate (std::int64_t newFrame)
    {
        relocate (newFrame, (double)newFrame * tempoNow() / (60.0 * sampleRate));
    }
    void relocate (std::int64_t newFrame, double newBeat)
    {
        change ([this, newFrame, newBeat]
                {
                    const auto tempo = tempoNow();
                    frame = newFrame;
                    startCourse (TempoCourse{tempo, tempo, 0.0}, newFrame, newBeat); });
    }
    /** Not a change of the transport: LV2 hosts send no position for it. */
    void setBypassed (bool shouldBeBypassed) { bypassed = shouldBeBypassed; }
    /** The running sample clock: where the next block's events will stand. */
    std::int64_t now() const { return clock; }
    /** The running sample clock's sample at which the current tempo course plays `beat`, the
        transport rolling on from now. */
    double clockSampleOf (double beat) const
    {
        return (double)(clock - frame + courseStartFrame) + course.sampleOf (beat - courseStartBeat, sampleRate);
    }
    double tempoAtBeat (double beat) const { return course.tempoAt (course.sampleOf (beat - courseStartBeat, sampleRate)); }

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

    /** A block of no samples, as the VST3 and LV2 wrappers pass them. */
    void runEmptyBlock() { runBlock (0); }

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

    void startCourse (const TempoCourse& newCourse, std::int64_t startFrame, double startBeat)
    {
        course = newCourse;
        courseStartFrame = startFrame;
        courseStartBeat = startBeat;
    }

    double beatNow() const { return courseStartBeat + course.beatsIn ((double)(frame - courseStartFrame), sampleRate); }
    double tempoNow() const { return course.tempoAt ((double)(frame - courseStartFrame)); }
    double reportedTempo() const
    {
        const bool inRamp = (double)(frame - courseStartFrame) < course.length;
        return reportsRampStartTempo && inRamp ? course.fromBpm : tempoNow();
    }

    const HostMeter& meterAt (double beat) const
    {
        const HostMeter* found = &meters.front();
        for (const auto& meter : meters)
            if (meter.startBeat <= beat + 1.0e-9)
                found = &meter;
        return *found;
    }

    /** The tempo an LV2 host sends: Ardour in quarter notes, LV2's definition in the beat unit. */
    double sentTempo() const
    {
        const auto quarters = reportedTempo();
        if (!reportsOnChange (reporting))
            return quarters;
        return quarters * meterAt (beatNow()).denominator / 4.0;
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
            frame += numSamples;
    }

    /** The musical keys an LV2 host of this reporting sends in its time:Position. */
    Lv2TimePosition lv2Keys (double beat, const HostMeter& meter, double bar) const
    {
        Lv2TimePosition keys;
        if (reporting == Reporting::onChangeWithoutBeat)
            return keys;
        keys.beatsPerBar = meter.numerator;
        keys.beatUnit = meter.denominator;
        keys.bar = bar;
        const double beatUnits = (beat - meter.barStartBeat (bar)) * meter.denominator / 4.0;
        if (reporting == Reporting::everyBlockWithArdoursBarAndBarBeat)
        {
            // Whole beats of the unit, then the quarter notes since, in ticks of 1/1920.
            const double whole = std::floor (beatUnits + 1.0e-9);
            keys.barBeat = whole + std::round ((beatUnits - whole) * 4.0 / meter.denominator * 1920.0) / 1920.0;
        }
        else
        {
            keys.barBeat = beatUnits;
        }
        if (reporting == Reporting::onChangeWithBeat)
            keys.beat = beat * meter.denominator / 4.0;
        return keys;
    }

    VexlaAudioProcessor& processor;
    const Reporting reporting;
    bool playing = false, changed = true, bypassed = false, reportsRampStartTempo = false;
    mutable double lastSentTempo = 0.0;
    TempoCourse course;
    std::int64_t courseStartFrame = 0;
    double courseStartBeat = 0.0;
    std::vector<HostMeter> meters{HostMeter{}};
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

/** A processor of the format that goes with the reporting, playing the rows (the chance groove
    unless given). */
inline std::unique_ptr<VexlaAudioProcessor> processorFor (Reporting reporting, const std::vector<ScenarioRow>& rows = chanceGroove())
{
    const WrapperTypeScope format (isLv2 (reporting) ? juce::AudioProcessor::wrapperType_LV2 : juce::AudioProcessor::wrapperType_VST3);
    auto processor = makeProcessor();
    applyProject (*processor, scenarioProject (rows));
    for (auto id : {ParameterIds::humanize, ParameterIds::drift, ParameterIds::chaos})
        setParameter (*processor, id, 0.0f);
    return processor;
}

/** The same transport script played through a host that reports the given way. */
inline Events playScript (Reporting reporting, const std::function<void (ScriptedHost&)>& script, const std::vector<ScenarioRow>& rows = chanceGroove())
{
    auto processor = processorFor (reporting, rows);
    ScriptedHost host (*processor, reporting);
    script (host);
    return host.events;
}

/** A row of a table of transport scripts. */
struct NamedScript
{
    const char* name;
    std::function<void (ScriptedHost&)> script;
};

inline const std::vector<int> varyingBlocks{256, 1024, 77, 500, 3, 2048, 1000, 64};

/** Where two runs part, for a readable failure. */
inline ::testing::AssertionResult samePlayback (const Events& played, const Events& expected)
{
    for (size_t i = 0; i < std::min (played.size(), expected.size()); ++i)
        if (played[i] != expected[i])
            return ::testing::AssertionFailure() << "event " << i << ": " << played[i] << " where an exact host gives " << expected[i];
    if (played.size() != expected.size())
        return ::testing::AssertionFailure() << played.size() << " events where an exact host gives " << expected.size();
    return ::testing::AssertionSuccess();
}

/** Every note struck while it still sounded, for a readable failure. */
inline ::testing::AssertionResult noNoteStruckWhileSounding (const Events& events)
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
} // namespace vexla::test
