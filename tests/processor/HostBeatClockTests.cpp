#include "processor/HostBeatClock.h"
#include "processor/HostTicks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace
{
/** A host's tempo map: a steady tempo, then a ramp whose tempo runs in a straight line over the
    beats (as Ardour ramps it) or over time, then the last tempo held. */
struct RampedMap
{
    enum class Shape
    {
        overBeats,
        overTime
    };

    double sampleRate = 48000.0;
    double fromBpm = 120.0, toBpm = 180.0;
    double rampStart = 48000.0; ///< sample
    double rampSeconds = 4.0;
    Shape shape = Shape::overBeats;

    double rampEnd() const { return rampStart + rampSeconds * sampleRate; }
    /** Beats a minute per beat (over beats) or per second (over time). */
    double slope() const { return shape == Shape::overBeats ? 60.0 * std::log (toBpm / fromBpm) / rampSeconds : (toBpm - fromBpm) / rampSeconds; }

    double beatAt (double sample) const
    {
        const double before = std::min (sample, rampStart) * fromBpm / (60.0 * sampleRate);
        if (sample <= rampStart)
            return before;
        const double t = (std::min (sample, rampEnd()) - rampStart) / sampleRate;
        double ramp = 0.0;
        if (fromBpm == toBpm)
            ramp = t * fromBpm / 60.0;
        else if (shape == Shape::overBeats)
            ramp = fromBpm / slope() * std::expm1 (slope() * t / 60.0);
        else
            ramp = (fromBpm * t + 0.5 * slope() * t * t) / 60.0;
        const double after = std::max (0.0, sample - rampEnd()) * toBpm / (60.0 * sampleRate);
        return before + ramp + after;
    }

    /** What both formats in Ardour report: the ramp's starting tempo all through it. */
    double reportedTempoAt (double sample) const { return sample < rampEnd() ? fromBpm : toBpm; }
    double tempoAt (double sample) const
    {
        if (sample <= rampStart)
            return fromBpm;
        if (sample >= rampEnd())
            return toBpm;
        const double t = (sample - rampStart) / sampleRate;
        return shape == Shape::overBeats ? fromBpm * std::exp (slope() * t / 60.0) : fromBpm + slope() * t;
    }
};

/** The farthest, in ticks, the clock may lie from the host's beat once the first blocks have
    shown it the ramp: the host's rounding of each beat it sends, spread over the blocks the
    course reaches ahead, and over the blocks a gentle ramp takes to leave that rounding. */
constexpr double maxTicksOnceKnown = 5.0;

/** How far the clock missed the host's beat, in ticks: at most where it can know, and at most
    over the allowance in the blocks where nothing can tell it yet. */
struct Outcome
{
    double worstTicks = 0.0;
    double worstOverAllowance = 0.0;
    int jumps = 0;
    std::string where;
};

/** Plays a map in blocks of one length from `startSample`, the host's beat rounded to a tick,
    and measures each block's beat against the host's at several points of it. In the first three
    blocks of playback, of the ramp and after it, a miss may reach how far the ramp moves the
    host's beat over them from the tempo the host reports, and what the clock may miss later. */
Outcome play (const RampedMap& map, int blockLength, double startSample, double seconds)
{
    HostBeatClock clock;
    Outcome outcome;
    const auto start = (std::int64_t)startSample;
    const auto end = start + (std::int64_t) (seconds * map.sampleRate);
    const auto early = [&] (std::int64_t frame, double event)
    { return event > (double)frame - 3.0 * blockLength && event <= (double)frame + blockLength; };
    for (auto frame = start; frame < end; frame += blockLength)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (frame);
        info.setBpm (map.reportedTempoAt ((double)frame));
        info.setPpqPosition (std::round (map.beatAt ((double)frame) * hostTicksPerBeat) / hostTicksPerBeat);
        const auto beats = clock.beatsForBlock (info, *info.getBpm(), map.sampleRate, blockLength);
        if (!beats.hasValue() || (frame != start && !beats->continues))
        {
            ++outcome.jumps;
            continue;
        }

        const bool unknowable = frame < start + 3 * blockLength || early (frame, map.rampStart) || early (frame, map.rampEnd());
        const double from = (double)std::max (start, frame - 2 * blockLength), to = (double)frame + blockLength;
        const double allowance = std::abs ((map.beatAt (to) - map.beatAt (from)) - (to - from) * map.reportedTempoAt (from) / (60.0 * map.sampleRate)) * hostTicksPerBeat + maxTicksOnceKnown;
        for (int i = 0; i <= 8; ++i)
        {
            const double u = blockLength * i / 8.0;
            const double miss = std::abs (beats->beatAt (u, map.sampleRate) - map.beatAt ((double)frame + u)) * hostTicksPerBeat;
            if (unknowable)
                outcome.worstOverAllowance = std::max (outcome.worstOverAllowance, miss - allowance);
            else if (miss > outcome.worstTicks)
            {
                outcome.worstTicks = miss;
                std::ostringstream text;
                text << "sample " << (double)frame + u << ", " << ((double)frame - map.rampStart) / blockLength << " blocks from the ramp's start";
                outcome.where = text.str();
            }
        }
    }
    return outcome;
}

} // namespace

TEST (HostBeatClock, FollowsARampReportedByItsStartingTempoAtEveryBlockLength)
{
    // Ardour's ramps (the same tempo step for every beat), reported by their starting tempo, up
    // to 60 beats a minute per second at their fast end, beginning anywhere in a block; played
    // from before the ramp and from inside it.
    struct Ramp
    {
        double from, to, seconds;
    };
    const Ramp ramps[] = {{120, 240, 2.77}, {120, 140, 4}, {90, 180, 4}, {240, 120, 2.77}, {60, 120, 2.77}};
    std::ostringstream report;
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (int block : {64, 256, 1024, 2048, 4096, 8192})
            for (const auto& r : ramps)
                for (double phase : {0.0, 0.81})
                    for (bool startInside : {false, true})
                    {
                        RampedMap map;
                        map.sampleRate = rate;
                        map.fromBpm = r.from;
                        map.toBpm = r.to;
                        map.rampSeconds = r.seconds;
                        map.rampStart = rate + phase * block;
                        const double start = startInside ? map.rampStart + 0.4 * r.seconds * rate : 0.0;
                        const auto o = play (map, block, start, r.seconds + 2.5 - start / rate);
                        if (o.worstTicks > maxTicksOnceKnown || o.worstOverAllowance > 0.0 || o.jumps > 0)
                            report << rate << " Hz, blocks of " << block << ", " << r.from << " to " << r.to << " BPM in " << r.seconds << " s, ramp " << phase
                                   << " of a block in" << (startInside ? ", started inside" : "") << ": " << o.worstTicks << " ticks off at " << o.where << ", "
                                   << o.worstOverAllowance << " ticks over the allowance, " << o.jumps << " blocks taken for jumps\n";
                    }
    EXPECT_EQ (report.str(), "");
}

TEST (HostBeatClock, TempoChangesInConsecutiveBlocksPlayAtTheReportedTempos)
{
    // An exact host whose tempo steps at each block boundary: every block starts on its beat and
    // plays at a tempo between the ones reported for it and the block before; none is a jump.
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, int>> blocks; ///< tempo, length
    };
    const Case cases[] = {
        {"120, 100 for 16 samples, then 140", {{120, 2048}, {120, 2048}, {100, 16}, {140, 2048}, {140, 2048}}},
        {"120, 130, 110 in equal blocks", {{120, 512}, {120, 512}, {130, 512}, {110, 512}, {110, 512}}},
        {"120, 60 for one sample, then 200", {{120, 4096}, {120, 4096}, {60, 1}, {200, 4096}, {200, 4096}}},
        {"a new tempo every block", {{120, 256}, {125, 64}, {131, 1}, {90, 3000}, {150, 17}, {149, 2048}}},
    };
    for (const auto& c : cases)
    {
        HostBeatClock clock;
        const auto sentBy = [&clock] (const juce::AudioPlayHead::PositionInfo& info)
        { return *clock.positionForBlock (info); };
        double beat = 0.0, previousTempo = c.blocks.front().first;
        std::int64_t frame = 0;
        for (const auto& [tempo, length] : c.blocks)
        {
            juce::AudioPlayHead::PositionInfo info;
            info.setIsPlaying (true);
            info.setTimeInSamples (frame);
            info.setBpm (tempo);
            info.setPpqPosition (beat);
            const auto beats = clock.beatsForBlock (sentBy (info), tempo, 48000.0, length);
            ASSERT_TRUE (beats.hasValue()) << c.name;
            EXPECT_EQ (beats->continues, frame != 0) << c.name << ", sample " << frame;
            EXPECT_NEAR (beats->startBeat, beat, unroundedHostBeatNoise) << c.name << ", sample " << frame;
            EXPECT_EQ (beats->beatsPerMinuteChangePerSample, 0.0) << c.name;
            EXPECT_GE (beats->beatsPerMinute, std::min (tempo, previousTempo)) << c.name << ", sample " << frame;
            EXPECT_LE (beats->beatsPerMinute, std::max (tempo, previousTempo)) << c.name << ", sample " << frame;
            beat += length * tempo / (60.0 * 48000.0);
            frame += length;
            previousTempo = tempo;
        }
    }
}

TEST (HostBeatClock, ABlockOfNoSamplesIsNotPlayed)
{
    HostBeatClock clock;
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setTimeInSamples (0);
    info.setBpm (120.0);
    info.setPpqPosition (0.0);
    EXPECT_FALSE (clock.beatsForBlock (info, 120.0, 48000.0, 0).hasValue());
}
