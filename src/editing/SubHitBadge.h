#pragma once

#include <JuceHeader.h>

#include <vector>

/** Where the ratchet badge of a step with two or more sub-hits goes inside the step's inner
    rectangle, and whether it shows ticks (one per hit, up to four that fit) or "x" and the count. */
struct SubHitBadge
{
    /** Badge height: larger when the count is written out. */
    float height = 0.0f;
    /** The badge background and, 1 px inside it, the tinted inner badge. */
    juce::Rectangle<float> outer, inner;
    /** One rectangle per hit; empty when the badge shows the count as text. */
    std::vector<juce::Rectangle<float>> ticks;
    /** The text shown instead of ticks ("x5"); empty when ticks show. */
    juce::String label;
    float labelFontHeight = 0.0f;

    static constexpr float outerCorner = 3.0f;
    static constexpr float innerCorner = 2.0f;
    static constexpr float tickCorner = 2.0f;

    /** The badge for hitCount (at least 2) sub-hits in a step's inner rectangle. */
    static SubHitBadge layout (juce::Rectangle<float> stepInner, int hitCount);
};
