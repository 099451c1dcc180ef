#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

/** The beat positions a host reported at the starts of the latest blocks of one unbroken
    stretch, and the smooth course through them: where the beat stands now and how fast it
    moves over the next block. For a host whose tempo does not tell where its beat goes (both
    formats in Ardour report a tempo ramp's starting tempo all through it), while its positions,
    rounded to a tick, come every block.

    A least-squares parabola through the latest `capacity` positions, the older weighing less
    (by e^(-age / 0.15 s)): it follows a ramp, and averages the host's rounding out. Audio thread
    only; plain values, no allocation. */
class HostBeatTrend
{
public:
    static constexpr int capacity = 32;

    /** Forgets every position: the transport jumped, stopped or changed tempo. */
    void clear() noexcept { count = 0; }

    /** The host's beat at sample `sample` of the clock's own running count. */
    void add (std::int64_t sample, double beat) noexcept;

    /** Forgets all but the newest `newestCount` positions: the course changed before them. */
    void keepNewest (int newestCount) noexcept { count = std::min (count, newestCount); }

    int size() const noexcept { return count; }

    struct Course
    {
        double beat = 0.0;           ///< at the newest position's sample
        double beatsPerMinute = 0.0; ///< the mean over the next numSamples
    };

    /** The course at the newest position, over the next numSamples at the sample rate: a
        straight line, or with four positions or more reaching back far enough, the parabola.
        Empty where the positions do not reach back far enough or give no forward course. */
    std::optional<Course> courseAt (int numSamples, double sampleRate) const noexcept;

private:
    struct Point
    {
        std::int64_t sample = 0;
        double beat = 0.0;
    };

    std::array<Point, capacity> points{};
    int newest = -1;
    int count = 0;
};
