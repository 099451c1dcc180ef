#include "trovik/ui/ZoomFit.h"

#include <gtest/gtest.h>

namespace
{
const trovik::EditorScalingConfig editorConfig{960, 518, 0.5, 2.0, 1.0, false, 0, 0, 0, 0};

juce::Displays::Display display (juce::Rectangle<int> area, bool isMain = false)
{
    juce::Displays::Display result{};
    result.totalArea = area;
    result.userArea = area.withTrimmedTop (30);
    result.isMain = isMain;
    result.scale = 1.0;
    return result;
}
} // namespace

TEST (ZoomFit, FirstZoomIsTheLargestStepUpToTheDefaultThatFits)
{
    struct Case
    {
        int width, height;
        double expected;
    };
    const Case cases[] = {
        {900, 500, 0.9},  // 960 x 518 does not fit, 864 x 466.2 does
        {960, 518, 1.0},  // exactly fits
        {959, 2000, 0.9}, // too narrow alone
        {2000, 517, 0.9}, // too low alone
        {720, 389, 0.75}, // 720 x 388.5
        {719, 389, 0.5},  // nothing fits: the minimum
        {700, 400, 0.5},
        {0, 0, 1.0}, // no display: the default
        {1200, -5, 1.0},
        {4000, 3000, 1.0}, // room for 2.0, but never above the default
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        EXPECT_EQ (trovik::ZoomFit::firstScale (editorConfig, c.width, c.height, 960, 518), c.expected);
    }

    // 900 x 500 left: the editor opens at 864 x 466.
    const auto fitted = trovik::ZoomFit::firstScale (editorConfig, 900, 500, 960, 518);
    EXPECT_EQ (juce::roundToInt (fitted * 960), 864);
    EXPECT_EQ ((int)std::lround (fitted * 518), 466);
}

TEST (ZoomFit, FirstZoomKeepsToTheConfiguredRange)
{
    auto config = editorConfig;
    config.defaultScale = 3.0; // clamped to the maximum first
    EXPECT_EQ (trovik::ZoomFit::firstScale (config, 4000, 3000, 960, 518), 2.0);
    EXPECT_EQ (trovik::ZoomFit::firstScale (config, 1700, 1000, 960, 518), 1.75);

    config = editorConfig;
    config.minimumScale = 0.95; // 0.9 and 0.75 are outside the range
    EXPECT_EQ (trovik::ZoomFit::firstScale (config, 900, 500, 960, 518), 0.95);
}

TEST (ZoomFit, DisplayWithTheLargestOverlapHoldsTheWindow)
{
    const juce::Array<juce::Displays::Display> displays{display ({0, 0, 1000, 800}, true),
                                                        display ({1000, 0, 1000, 800}),
                                                        display ({2000, 0, 1000, 800})};

    EXPECT_EQ (trovik::ZoomFit::chooseDisplay (displays, juce::Rectangle<int> (900, 0, 300, 100), {}), &displays.getReference (1));
    // Equal overlaps: the later display; no overlap at all: the last one.
    EXPECT_EQ (trovik::ZoomFit::chooseDisplay (displays, juce::Rectangle<int> (900, 0, 200, 100), {}), &displays.getReference (1));
    EXPECT_EQ (trovik::ZoomFit::chooseDisplay (displays, juce::Rectangle<int> (-900, 0, 200, 100), {}), &displays.getReference (2));
}

TEST (ZoomFit, WithoutAWindowTheMouseChoosesTheDisplay)
{
    const juce::Array<juce::Displays::Display> displays{display ({0, 0, 1000, 800}, true),
                                                        display ({1000, 0, 1000, 800}),
                                                        display ({0, 800, 1000, 800})};

    EXPECT_EQ (trovik::ZoomFit::chooseDisplay (displays, std::nullopt, {1500, 10}), &displays.getReference (1));
    // Outside every display: the nearest centre (500,400), (1500,400), (500,1200).
    EXPECT_EQ (trovik::ZoomFit::chooseDisplay (displays, std::nullopt, {3000, 400}), &displays.getReference (1));
    // Equally near two centres: the later display.
    EXPECT_EQ (trovik::ZoomFit::chooseDisplay (displays, std::nullopt, {-400, 800}), &displays.getReference (2));

    EXPECT_EQ (trovik::ZoomFit::chooseDisplay ({}, std::nullopt, {}), nullptr);
    EXPECT_EQ (trovik::ZoomFit::availableSize (displays.getReference (0)), juce::Point<int> (1000 - 32, 770 - 72));
}
