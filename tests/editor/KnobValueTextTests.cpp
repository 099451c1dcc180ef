/*
 * Checks the texts that the knob labels show by comparing tables of input values with the strings
 * returned. The humanize and percent functions share a helper because both take a pointer to an
 * atomic that may be null, while speed and octave take plain numbers and loop over their own
 * tables.
 */
#include "editor/KnobValueText.h"

#include <gtest/gtest.h>

namespace
{
/** Each raw value through the label function, and the missing raw value last. */
void expectRawValueTexts (juce::String (*text) (const std::atomic<float>*),
                          std::initializer_list<std::pair<float, const char*>> cases,
                          const char* missingText)
{
    for (const auto& [value, expected] : cases)
    {
        const std::atomic<float> raw{value};
        EXPECT_EQ (text (&raw), expected) << value;
    }
    EXPECT_EQ (text (nullptr), missingText);
}

TEST (KnobValueText, HumanizeNamesItsBands)
{
    // An edge value belongs to the upper band: 0.149 is still Robot while 0.15 is Tight, and 0.849
    // is Loose while 0.85 is Drunk.
    expectRawValueTexts (KnobValueText::humanize,
                         {{0.0f, "Robot"}, {0.149f, "Robot"}, {0.15f, "Tight"}, {0.4f, "Human"}, {0.6f, "Loose"}, {0.849f, "Loose"}, {0.85f, "Drunk"}, {1.0f, "Drunk"}},
                         "Robot");
}

TEST (KnobValueText, PercentRoundsHalvesToEven)
{
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties and go to their even
    // neighbours, 12 and 38.
    expectRawValueTexts (KnobValueText::percent,
                         {{0.0f, "0%"}, {0.125f, "12%"}, {0.375f, "38%"}, {0.5f, "50%"}, {0.006f, "1%"}, {1.0f, "100%"}},
                         "0%");
}

TEST (KnobValueText, SpeedRoundsHalvesAwayFromZeroIntoTheTable)
{
    // 0.5 and 2.5 go up to entries 1 and 3, where rounding to even would give 0 and 2. Values
    // outside the table are held at its ends, and NaN gives the first entry.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "1/8"},
        {0.4f, "1/8"},
        {0.5f, "1/8T"},
        {1.5f, "1/16"},
        {2.5f, "1/16T"},
        {4.0f, "1/32"},
        {9.0f, "1/32"},
        {-3.0f, "1/8"},
        {std::numeric_limits<float>::quiet_NaN(), "1/8"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (KnobValueText::speed (value), text) << value;
}

TEST (KnobValueText, OctaveShowsItsSign)
{
    const std::pair<int, const char*> cases[] = {{0, "Oct: +0"}, {2, "Oct: +2"}, {3, "Oct: +3"}, {-1, "Oct: -1"}, {-4, "Oct: -4"}};
    for (const auto& [offset, text] : cases)
        EXPECT_EQ (KnobValueText::octave (offset), text) << offset;
}
} // namespace
