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
        Lv2TimePosition keys;
        std::optional<double> expected;
    };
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
