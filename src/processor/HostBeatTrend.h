#pragma once

#include "processor/TempoCourseFits.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

/** The beat positions a host reported at the starts of the latest blocks of one unbroken
    stretch, and the smooth course through them: where the beat stands now and how its tempo
    runs over the next block. For a host whose tempo does not tell where its beat goes (both
    formats in Ardour report a tempo ramp's starting tempo all through it), while its positions,
    rounded to a tick, come every block.

    The course is a tempo that changes in proportion to itself (as Ardour ramps it: the same
    number of beats a minute for every beat), which a steady tempo and a tempo line, over a short
    stretch, are too: fitted by least squares through the latest `capacity` positions, the older
    weighing a little less, so it follows a ramp over long blocks as closely as over short ones
    and averages the host's rounding out. Audio thread only; plain values, no allocation. */
class HostBeatTrend
{
public:
    static constexpr int capacity = maxCoursePoints;

    /** Forgets every position: the transport jumped, stopped or changed tempo. */
    void clear() noexcept
    {
        count = 0;
        hasSteadyTempo = false;
    }

    /** The positions so far kept a steady tempo, on the line through `beat` at `sample` at
        `beatsPerMinute`, up to where a ramp of that starting tempo began: while it is young, the
        course is the ramp from that line that fits the positions best. */
    void leftSteadyTempo (std::int64_t sample, double beat, double beatsPerMinute) noexcept
    {
        steadyTempo = {sample, beat, beatsPerMinute};
        hasSteadyTempo = true;
        sinceSteadyTempo = 1;
    }

    /** The host's beat at sample `sample` of the clock's own running count. */
    void add (std::int64_t sample, double beat) noexcept;

    /** Forgets all but the newest `newestCount` positions: the course changed before them. */
    void keepNewest (int newestCount) noexcept { count = std::min (count, newestCount); }

    int size() const noexcept { return count; }

    struct Course
    {
        double beat = 0.0;              ///< at the newest position's sample
        double beatsPerMinute = 0.0;    ///< there
        double endBeatsPerMinute = 0.0; ///< numSamples later, for a tempo running in a straight line between the two that ends on the course's beat
    };

    /** The course at the newest position, over the next numSamples at the sample rate: with a
        steady tempo where the positions reach back a block, with a changing one where they
        reach back two. Empty where they do not reach back far enough or give no forward
        course. */
    std::optional<Course> courseAt (int numSamples, double sampleRate) const noexcept;

private:
    struct Point
    {
        std::int64_t sample = 0;
        double beat = 0.0;
    };

    struct SteadyTempo
    {
        std::int64_t sample = 0;
        double beat = 0.0, beatsPerMinute = 0.0;
    };

    const Point& point (int age) const noexcept { return points[(size_t)((newest - age + capacity) % capacity)]; }
    std::optional<Course> rampFromSteadyTempo (int numSamples, double sampleRate) const noexcept;

    std::array<Point, capacity> points{};
    SteadyTempo steadyTempo;
    bool hasSteadyTempo = false;
    /** The positions from the last one on the steady tempo's line. */
    int sinceSteadyTempo = 0;
    int newest = -1;
    int count = 0;
};
