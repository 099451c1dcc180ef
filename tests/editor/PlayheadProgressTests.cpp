/*
 * Checks how the playhead position is computed from a published snapshot and the current time. A
 * builder gives a baseline snapshot, a helper alters a copy of it, and a table runs the variants
 * through PlayheadProgress::compute and compares chip, section and both fractions. The chip half
 * and the section half can fail independently: an index of -1 with progress 0 marks the half that
 * has nothing to show.
 */
#include "editor/PlayheadProgress.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The present time is an argument of compute, so a fixed value makes the age of a snapshot exact.
constexpr double now = 10000.0;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

/** Section 1, chip 2; two beats a second, blocks of 0.1 s, published at now - ageMs. */
SectionPlayheadSnapshot snapshot (double ageMs, double offsetInPattern = 1.0, double offsetInSection = 5.0)
{
    // With the default offsets the chip stands at 1 / 4 = 0.25 and the section at 5 / 16 before
    // any extrapolation.
    SectionPlayheadSnapshot s;
    s.sectionIndex = 1;
    s.patternIndex = 2;
    s.offsetInPattern = offsetInPattern;
    s.patternLength = 4.0;
    s.offsetInSection = offsetInSection;
    s.sectionLength = 16.0;
    s.beatsPerSecond = 2.0;
    s.blockSeconds = 0.1;
    s.hostTimeMs = now - ageMs;
    return s;
}

// Takes the snapshot by value, so the change stays in this copy.
template <typename Change>
SectionPlayheadSnapshot changed (SectionPlayheadSnapshot s, Change change)
{
    change (s);
    return s;
}
} // namespace

TEST (PlayheadProgress, TableOfSnapshots)
{
    struct Case
    {
        const char* name;
        std::optional<SectionPlayheadSnapshot> snapshot;
        // Compared with the snapshot's section, 1: on a mismatch the chip is dropped but the
        // section is still reported.
        int currentSection;
        PlayheadProgress expected;
    };
    // Age in seconds times 2 beats per second is added to both offsets before the division: 100 ms
    // adds 0.2 beats, so 1.2 / 4 = 0.3. A NaN block length leaves just the 50 ms allowance, 0.1
    // beats, so 1.1 / 4 = 0.275. Fractions are held in 0..1: 9 / 4 gives 1 and -3 / 4 gives 0.
    const Case cases[] = {
        {"fresh", snapshot (0.0), 1, {2, 0.25f, 1, 5.0f / 16.0f}},
        {"100 ms later: 0.2 beats on", snapshot (100.0), 1, {2, 0.3f, 1, 5.2f / 16.0f}},
        // Two blocks plus 50 ms: 0.25 s, 0.5 beats at most.
        {"stale publication stops extrapolating", snapshot (5000.0), 1, {2, 0.375f, 1, 5.5f / 16.0f}},
        {"published in the future", snapshot (-500.0), 1, {2, 0.25f, 1, 5.0f / 16.0f}},
        {"past the end", snapshot (0.0, 9.0, 40.0), 1, {2, 1.0f, 1, 1.0f}},
        {"negative offsets", snapshot (0.0, -3.0, -3.0), 1, {2, 0.0f, 1, 0.0f}},
        {"stopped or failed read", std::nullopt, 1, {}},
        {"non-finite time", changed (snapshot (0.0), [] (auto& s)
                                     { s.hostTimeMs = nan; }),
         1,
         {}},
        {"infinite time", changed (snapshot (0.0), [] (auto& s)
                                   { s.hostTimeMs = inf; }),
         1,
         {}},
        {"another section than the row shows", snapshot (0.0), 0, {-1, 0.0f, 1, 5.0f / 16.0f}},
        {"no chip", changed (snapshot (0.0), [] (auto& s)
                             { s.patternIndex = -1; }),
         1,
         {-1, 0.0f, 1, 5.0f / 16.0f}},
        {"no section", changed (snapshot (0.0), [] (auto& s)
                                { s.sectionIndex = -1; }),
         -1,
         {}},
        {"zero pattern length", changed (snapshot (0.0), [] (auto& s)
                                         { s.patternLength = 0.0; }),
         1,
         {-1, 0.0f, 1, 5.0f / 16.0f}},
        {"infinite section offset", changed (snapshot (0.0), [] (auto& s)
                                             { s.offsetInSection = inf; }),
         1,
         {2, 0.25f, -1, 0.0f}},
        {"NaN tempo", changed (snapshot (100.0), [] (auto& s)
                               { s.beatsPerSecond = nan; }),
         1,
         {}},
        {"NaN block length extrapolates 50 ms", changed (snapshot (5000.0), [] (auto& s)
                                                         { s.blockSeconds = nan; }),
         1,
         {2, 0.275f, 1, 5.1f / 16.0f}},
        {"negative tempo does not move", changed (snapshot (100.0), [] (auto& s)
                                                  { s.beatsPerSecond = -2.0; }),
         1,
         {2, 0.25f, 1, 5.0f / 16.0f}},
    };
    for (const auto& c : cases)
    {
        // The last argument is the number of section tabs; with 4 of them, section index 1 has a
        // tab.
        const auto result = PlayheadProgress::compute (c.snapshot, now, c.currentSection, 4);
        EXPECT_EQ (result.chip, c.expected.chip) << c.name;
        EXPECT_NEAR (result.chipProgress, c.expected.chipProgress, 1.0e-5) << c.name;
        EXPECT_EQ (result.section, c.expected.section) << c.name;
        EXPECT_NEAR (result.sectionProgress, c.expected.sectionProgress, 1.0e-5) << c.name;
    }
}

TEST (PlayheadProgress, SectionBeyondTheStripHasNoTab)
{
    // With a single tab, index 1 falls outside the strip, yet the chip of that section is still
    // shown.
    const auto result = PlayheadProgress::compute (snapshot (0.0), now, 1, 1);
    EXPECT_EQ (result.section, -1);
    EXPECT_EQ (result.chip, 2);
}
