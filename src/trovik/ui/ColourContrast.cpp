/*
 * Measures how well colours stand apart and shifts them until they do. Luminance feeds the
 * contrast ratio, and the adjusting functions try small steps of blending or opacity, returning
 * the first colour that reaches their target. If none does, they fall back to an extreme, the best
 * candidate or full opacity, so callers get a colour but not a guarantee. A separate path through
 * Lab gives a perceptual distance.
 */
#include "trovik/ui/ColourContrast.h"

#include <cmath>

namespace trovik::theme
{
namespace
{
constexpr float visibleTarget = 3.25f;

// Undoes the sRGB curve for one channel. The callers' thresholds, 0.04045 and 0.03928, agree for
// 8-bit input: 10 / 255 is below both and 11 / 255 above both.
double linearChannel (juce::uint8 channel, double threshold)
{
    const auto v = channel / 255.0;
    return v <= threshold ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
}

// Clamps before converting, because a value outside 0 to 1 could wrap round in a byte.
juce::uint8 alphaByte (float alpha)
{
    if (alpha <= 0.0f)
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return (juce::uint8)juce::roundToInt (alpha * 255.0f);
}

float weakestContrast (juce::Colour c, const juce::Colour* backgrounds, int count)
{
    // 21 is the largest possible ratio, white against black, so the first background can lower it;
    // with a count of 0 it is returned as it is.
    auto weakest = 21.0f;
    for (int i = 0; i < count; ++i)
        weakest = juce::jmin (weakest, contrastRatio (c, backgrounds[i]));
    return weakest;
}

struct Lab
{
    double l, a, b;
};

Lab toLab (juce::Colour colour)
{
    constexpr auto threshold = 0.04045;
    const auto r = linearChannel (colour.getRed(), threshold);
    const auto g = linearChannel (colour.getGreen(), threshold);
    const auto b = linearChannel (colour.getBlue(), threshold);

    const auto f = [] (double t)
    { return t > 0.008856 ? std::cbrt (t) : 7.787 * t + 16.0 / 116.0; };
    const auto fx = f ((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047);
    const auto fy = f ((0.2126 * r + 0.7152 * g + 0.0722 * b) / 1.0);
    const auto fz = f ((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}
} // namespace

float relativeLuminance (juce::Colour colour)
{
    constexpr auto threshold = 0.03928;
    return (float)(0.2126 * linearChannel (colour.getRed(), threshold) + 0.7152 * linearChannel (colour.getGreen(), threshold) + 0.0722 * linearChannel (colour.getBlue(), threshold));
}

// The lighter colour goes on top, so the argument order does not matter: equal colours give 1,
// black and white 1.05 / 0.05 = 21. Alpha is ignored.
float contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a);
    const auto lb = relativeLuminance (b);
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

// Straight-line distance in Lab: 0 for equal colours, about 100 between black and white.
float deltaE76 (juce::Colour a, juce::Colour b)
{
    const auto first = toLab (a);
    const auto second = toLab (b);
    const auto dl = first.l - second.l;
    const auto da = first.a - second.a;
    const auto db = first.b - second.b;
    return (float)std::sqrt (dl * dl + da * da + db * db);
}

// The target takes on the input's alpha, so the blend changes the hue and lightness but not the
// opacity.
juce::Colour blendToward (juce::Colour c, juce::Colour target, float proportion)
{
    return c.interpolatedWith (target.withAlpha (c.getAlpha()), proportion);
}

juce::Colour adjustForContrast (juce::Colour c, juce::Colour background, float minRatio)
{
    // The small allowance accepts near misses: a requested 4.5 becomes 4.485.
    const auto target = minRatio - 0.015f;
    if (contrastRatio (c, background) >= target)
        return c;

    // Whichever of black and white contrasts more sets the direction. That one reaches at least
    // about 4.58 on an opaque background, so a request of 4.5 can be met while a higher one may
    // not be.
    const auto extreme = (contrastRatio (white, background) >= contrastRatio (black, background) ? white : black)
                             .withAlpha (c.getAlpha());

    // Every step blends from the unchanged input, so rounding never accumulates.
    for (int k = 1; k < 40; ++k)
    {
        const auto candidate = c.interpolatedWith (extreme, (float)k * 0.025f);
        if (contrastRatio (candidate, background) >= target)
            return candidate;
    }

    return extreme;
}

// Judges a colour by its worst background. Both directions are tried at each step, since moving
// away from one background may approach another; the smallest sufficient blend wins, with black
// tried first. If none suffices, the candidate with the highest worst-case contrast is returned.
juce::Colour adjustForContrastAgainstAll (juce::Colour c, const juce::Colour* backgrounds, int count)
{
    auto best = c;
    auto bestContrast = weakestContrast (c, backgrounds, count);
    if (bestContrast >= readableContrastTarget)
        return c;

    for (int k = 1; k <= 40; ++k)
    {
        const auto proportion = (float)k * 0.025f;
        for (auto extreme : {black, white})
        {
            const auto candidate = c.interpolatedWith (extreme.withAlpha (c.getAlpha()), proportion);
            const auto contrast = weakestContrast (candidate, backgrounds, count);
            if (contrast >= readableContrastTarget)
                return candidate;
            if (contrast > bestContrast)
            {
                best = candidate;
                bestContrast = contrast;
            }
        }
    }

    return best;
}

juce::Colour ensureMinimumContrast (juce::Colour c, juce::Colour background, float startAlpha)
{
    return lowestAlphaReaching (c, background, startAlpha, visibleTarget);
}

// Replaces the input's own alpha, rising from startAlpha in steps of 0.02, and measures the colour
// as it looks over the background. A start of 1 or more skips the loop and gives the opaque
// colour.
juce::Colour lowestAlphaReaching (juce::Colour c, juce::Colour background, float startAlpha, float minRatio)
{
    for (auto alpha = startAlpha; alpha < 1.0f; alpha += 0.02f)
    {
        const auto candidate = c.withAlpha (alphaByte (alpha));
        // A fully transparent background has nothing to blend with, so the candidate is measured
        // by itself.
        const auto shown = background.getAlpha() >= 1 ? background.overlaidWith (candidate) : candidate;
        if (contrastRatio (shown, background) >= minRatio)
            return candidate;
    }

    return c.withAlpha ((juce::uint8)255);
}
} // namespace trovik::theme
