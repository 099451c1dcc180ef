/*
 * Checks how the position and tempo keys an LV2 host sends become quarter notes, counted either as
 * LV2 does or as Ardour does. Three tests are tables: a loop feeds each row to the conversion and
 * compares the result with the expected value, or with an empty optional where the keys do not
 * suffice. The last test covers how the list of features a host offers selects the counting that
 * both conversions take.
 */
#include "processor/Lv2TimePosition.h"

#include <gtest/gtest.h>

#include <limits>

TEST (Lv2TimePosition, TheHostsKeysGiveItsPositionInQuarterNotes)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto none = std::optional<double>();
    struct Case
    {
        const char* name;
        // Filled in the order beat, bar, beat in the bar, beats per bar, beat unit. A key the host
        // did not send is an empty optional, which differs from a key sent as 0.
        Lv2TimePosition keys;
        std::optional<double> expected;
    };
    // A bar holds beatsPerBar beats and a beat is 4 / beatUnit quarters, so the 6/8 row gives (1 *
    // 6 + 3) * 4 / 8 = 4.5. These values are exact in binary, which is why the loop can use
    // EXPECT_EQ.
    const Case cases[] = {
        {"bar and beat in a 4/4 bar", {none, 2.0, 1.5, 4.0, 4.0}, 9.5},
        {"bar and beat in a 6/8 bar count eighths", {none, 1.0, 3.0, 6.0, 8.0}, 4.5},
        {"bar and beat in a 3/2 bar count halves", {none, 1.0, 0.5, 3.0, 2.0}, 7.0},
        {"no beat unit counts quarters", {none, 2.0, 1.0, 4.0, none}, 9.0},
        {"the beat wins over the bar", {10.0, 0.0, 0.0, 4.0, 4.0}, 10.0},
        {"the beat counts in the beat unit", {10.0, none, none, none, 8.0}, 5.0},
        {"a bar without the beat in it", {none, 2.0, none, 4.0, 4.0}, none},
        {"a beat in the bar without the bar", {none, none, 1.0, 4.0, 4.0}, none},
        {"bar and beat without beats per bar", {none, 2.0, 1.0, none, 4.0}, none},
        {"a bar of no beats", {none, 2.0, 1.0, 0.0, 4.0}, none},
        {"a beat unit of 0", {10.0, 2.0, 1.0, 4.0, 0.0}, none},
        {"a beat in the bar that is not a number", {none, 2.0, nan, 4.0, 4.0}, none},
        {"a beat that is not a number falls back on the bar", {nan, 2.0, 1.0, 4.0, 4.0}, 9.0},
        {"no musical keys", {}, none},
    };

    for (const auto& c : cases)
        EXPECT_EQ (quarterNotePosition (c.keys), c.expected) << c.name;
}

TEST (Lv2TimePosition, ArdoursBeatInTheBarCountsWholeBeatsOfTheUnitAndQuarterNotesSince)
{
    // As Ardour 7.3 sends them at 120 quarter notes a minute, 48 kHz.
    const auto none = std::optional<double>();
    struct Case
    {
        const char* name;
        Lv2TimePosition keys;
        double expected;
    };
    // Whole beats are scaled by the unit but the fraction is added as it stands. In the 7/8 row
    // the first bar is 3.5 quarters, six whole eighths are 3.0 and the 0.25 stays 0.25, giving
    // 6.75; LV2's counting would give 6.625.
    const Case cases[] = {
        {"4/4 counts as LV2 does", {none, 1.0, 3.423958, 4.0, 4.0}, 7.423958},
        {"6/8, 12,288 samples in: the second eighth and 23 ticks", {none, 0.0, 1.0 + 23.0 / 1920.0, 6.0, 8.0}, 0.5 + 23.0 / 1920.0},
        {"7/8, second bar", {none, 1.0, 6.0 + 0.25, 7.0, 8.0}, 3.5 + 3.0 + 0.25},
        {"5/16", {none, 1.0, 3.0 + 5.0 / 1920.0, 5.0, 16.0}, 1.25 + 0.75 + 5.0 / 1920.0},
    };
    for (const auto& c : cases)
    {
        const auto quarters = quarterNotePosition (c.keys, Lv2BeatCounting::quarterNoteFractionAndTempo);
        ASSERT_TRUE (quarters.has_value()) << c.name;
        EXPECT_NEAR (*quarters, c.expected, 1.0e-9) << c.name;
    }
}

TEST (Lv2TimePosition, TheTempoIsCountedInQuarterNotes)
{
    const auto none = std::optional<double>();
    struct Case
    {
        const char* name;
        std::optional<double> beatsPerMinute, beatUnit;
        Lv2BeatCounting counting;
        std::optional<double> expected;
    };
    // Only inBeatUnits scales the tempo: 240 eighths a minute * 4 / 8 = 120 quarters. A unit of 0
    // falls back on quarters here, while the position has no value for it.
    const Case cases[] = {
        {"eighths a minute in 6/8, as LV2 counts", 240.0, 8.0, Lv2BeatCounting::inBeatUnits, 120.0},
        {"halves a minute in 3/2, as LV2 counts", 60.0, 2.0, Lv2BeatCounting::inBeatUnits, 120.0},
        {"quarters in 6/8, as Ardour counts", 120.0, 8.0, Lv2BeatCounting::quarterNoteFractionAndTempo, 120.0},
        {"no beat unit counts quarters", 100.0, none, Lv2BeatCounting::inBeatUnits, 100.0},
        {"a beat unit of 0 counts quarters", 100.0, 0.0, Lv2BeatCounting::inBeatUnits, 100.0},
        {"no tempo", none, 4.0, Lv2BeatCounting::inBeatUnits, none},
    };
    for (const auto& c : cases)
        EXPECT_EQ (quarterNoteTempo (c.beatsPerMinute, c.beatUnit, c.counting), c.expected) << c.name;
}

TEST (Lv2TimePosition, OnlyHostsThatOfferArdoursExtensionsCountAsArdourDoes)
{
    const char* jalv[] = {"http://lv2plug.in/ns/ext/urid#map", "http://lv2plug.in/ns/ext/options#options"};
    // The null entry lies within the count of 3 passed below.
    const char* ardour[] = {"http://lv2plug.in/ns/ext/urid#map", "http://ardour.org/lv2/midnam#update", nullptr};
    EXPECT_EQ (lv2BeatCountingOf (jalv, 2), Lv2BeatCounting::inBeatUnits);
    EXPECT_EQ (lv2BeatCountingOf (ardour, 3), Lv2BeatCounting::quarterNoteFractionAndTempo);
    EXPECT_EQ (lv2BeatCountingOf (nullptr, 0), Lv2BeatCounting::inBeatUnits);
}
