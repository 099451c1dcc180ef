#pragma once

/** Least-squares courses through a host's beat positions, for HostBeatTrend. A course's tempo
    changes in proportion to itself (as Ardour ramps it: the same number of beats a minute for
    every beat), which a steady tempo, and over a short stretch a tempo line, are too. Plain
    values, no allocation. */

/** The most positions a fit takes. */
inline constexpr int maxCoursePoints = 32;

/** A position: seconds from the newest (0 or less), its beat as the fit takes it, its weight. */
struct CoursePoint
{
    double x = 0.0, y = 0.0, weight = 0.0;
};

/** The beats a tempo of one beat a second at x = 0 plays from 0 to x (seconds) while it changes
    by the factor e^(rate x). */
double beatsOfUnitTempo (double rate, double x) noexcept;

/** The beats a ramp beginning `u` seconds ago, from a steady tempo of `beatsPerSecond`, has
    played beyond that tempo's. */
double rampLead (double beatsPerSecond, double rate, double u) noexcept;

/** A course: y = beat + beatsPerSecond * beatsOfUnitTempo (rate, x), and the weighted sum of its
    squared misses. */
struct RateFit
{
    double rate = 0.0, beat = 0.0, beatsPerSecond = 0.0, misses = 0.0;
    bool valid = false;
};

/** The steady course (rate 0) that misses the points least. At most maxCoursePoints points, here
    and below. */
RateFit fitSteadyCourse (const CoursePoint* points, int count) noexcept;

/** The course of any rate that misses the points least, from the rate of a parabola through
    them. */
RateFit fitChangingCourse (const CoursePoint* points, int count) noexcept;

/** A ramp from a steady tempo: where it began (seconds from the newest position), how fast its
    tempo grows in proportion to itself, and the weighted sum of the squared misses. */
struct RampOnset
{
    double start = 0.0, rate = 0.0, misses = 0.0;
    bool valid = false;
};

/** The ramp from a steady tempo of `beatsPerSecond` that fits the points best, their y being
    each position's lead over that tempo, its start searched from `earliest` (seconds, negative)
    up to the newest position. */
RampOnset fitRampFromSteadyTempo (const CoursePoint* points, int count, double beatsPerSecond, double earliest) noexcept;
