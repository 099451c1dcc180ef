#include "editing/SubHitBadge.h"

#include <gtest/gtest.h>

namespace
{
// The inner rectangle of a 16-column cell of a 733 x 241 grid: 46 x 40 less 2 on each side.
const juce::Rectangle<float> wideStep (2.0f, 2.0f, 42.0f, 36.0f);

TEST (SubHitBadge, UpToFourHitsThatFitShowAsTicks)
{
    const auto badge = SubHitBadge::layout (wideStep, 3);
    EXPECT_TRUE (badge.label.isEmpty());
    ASSERT_EQ (badge.ticks.size(), 3u);

    EXPECT_FLOAT_EQ (badge.height, 6.0f); // 36 x 0.16 = 5.76, at least 6
    EXPECT_EQ (badge.outer, juce::Rectangle<float> (6.0f, 32.0f, 34.0f, 6.0f));
    EXPECT_EQ (badge.inner, juce::Rectangle<float> (7.0f, 33.0f, 32.0f, 4.0f));

    // Width (32 - 4) / 3, two apart, the group centred in the inner badge.
    const auto width = 28.0f / 3.0f;
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ (badge.ticks[i].getWidth(), width);
        EXPECT_FLOAT_EQ (badge.ticks[i].getX(), 7.0f + (float)i * (width + 2.0f));
        EXPECT_FLOAT_EQ (badge.ticks[i].getY(), 34.0f);
        EXPECT_FLOAT_EQ (badge.ticks[i].getHeight(), 2.0f);
    }
}

TEST (SubHitBadge, MoreThanFourOrTooNarrowShowsTheCount)
{
    const struct
    {
        juce::Rectangle<float> step;
        int hits;
        juce::String label;
        float height;
        size_t ticks;
    } cases[] = {
        {wideStep, 2, "", 6.0f, 2},
        {wideStep, 4, "", 6.0f, 4},
        {wideStep, 5, "x5", 9.0f, 0}, // 36 x 0.2 = 7.2, at least 9
        {wideStep, 9, "x9", 9.0f, 0},
        {{0.0f, 0.0f, 42.0f, 80.0f}, 5, "x5", 13.0f, 0}, // 16 capped at 13
        {{0.0f, 0.0f, 18.0f, 36.0f}, 3, "x3", 6.0f, 0},  // inner width 8: room for 1 tick
        {{0.0f, 0.0f, 18.0f, 36.0f}, 2, "x2", 6.0f, 0},
        {{0.0f, 0.0f, 20.0f, 36.0f}, 2, "", 6.0f, 2},  // inner width 10: room for 2
        {{0.0f, 0.0f, 4.0f, 36.0f}, 2, "x2", 6.0f, 0}, // no inner width at all
    };
    for (const auto& c : cases)
    {
        const auto badge = SubHitBadge::layout (c.step, c.hits);
        EXPECT_EQ (badge.label, c.label) << c.hits << " hits in " << c.step.toString();
        EXPECT_FLOAT_EQ (badge.height, c.height) << c.hits << " hits in " << c.step.toString();
        EXPECT_EQ (badge.ticks.size(), c.ticks) << c.hits << " hits in " << c.step.toString();
        if (c.label.isNotEmpty())
        {
            EXPECT_FLOAT_EQ (badge.labelFontHeight, juce::jmin (c.height, 11.0f));
        }
    }
}
} // namespace
