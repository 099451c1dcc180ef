/*
 * Computes the badge at the bottom of a step as plain rectangles and text, without drawing. The
 * hit count sets the height first, then the width decides between ticks and a written count.
 */
#include "editing/SubHitBadge.h"

#include <cmath>

namespace
{
constexpr int maxTicks = 4;
constexpr float tickGap = 2.0f;
/** Room one tick needs at the least, its gap included: fewer fit than this allows, text shows. */
constexpr float tickPitch = 6.0f;
} // namespace

SubHitBadge SubHitBadge::layout (juce::Rectangle<float> stepInner, int hitCount)
{
    SubHitBadge badge;
    const auto k = hitCount;
    const auto writtenOut = k > maxTicks;
    badge.height = writtenOut ? juce::jlimit (9.0f, 13.0f, stepInner.getHeight() * 0.2f)
                              : juce::jlimit (6.0f, 9.0f, stepInner.getHeight() * 0.16f);

    const auto top = stepInner.getBottom() - badge.height;
    const auto innerWidth = juce::jmax (stepInner.getWidth() - 10.0f, 0.0f);
    const auto innerHeight = juce::jmax (badge.height - 2.0f, 0.0f);
    badge.outer = {stepInner.getX() + 4.0f, top, innerWidth + 2.0f, innerHeight + 2.0f};
    badge.inner = badge.outer.reduced (1.0f);

    // An inner width of 20 gives 22 / 6, so 3 ticks fit; they become (20 - 4) / 3 = 5.33 wide and
    // fill the 20 exactly.
    const auto fitting = juce::jmax (1, (int)std::trunc ((innerWidth + 2.0f) / tickPitch));
    if (!writtenOut && k <= fitting)
    {
        const auto tickWidth = juce::jlimit (4.0f, 10.0f, (innerWidth - tickGap * (float)(k - 1)) / (float)k);
        const auto groupWidth = tickWidth * (float)k + tickGap * (float)(k - 1);
        auto x = badge.inner.getCentreX() - groupWidth / 2.0f;
        for (int i = 0; i < k; ++i, x += tickWidth + tickGap)
            badge.ticks.emplace_back (x, badge.inner.getY() + 1.0f, tickWidth, innerHeight - 2.0f);
        return badge;
    }

    // Reached by counts above four and by smaller ones too wide for the step, which keep the lower
    // tick height.
    badge.label = "x" + juce::String (k);
    badge.labelFontHeight = juce::jmin (badge.height, 11.0f);
    return badge;
}
