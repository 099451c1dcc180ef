#pragma once

#include <JuceHeader.h>

namespace trovik::theme
{
/** The contrast a readable colour must reach: 4.5, less a small tolerance for rounding. */
constexpr float readableContrastTarget = 4.485f;

inline const juce::Colour white (0xffffffff);
inline const juce::Colour black (0xff000000);
inline const juce::Colour transparentBlack (0x00000000);

/** WCAG 2 relative luminance of a colour's RGB (alpha ignored). */
float relativeLuminance (juce::Colour colour);

/** WCAG 2 contrast ratio, 1 to 21 (alpha ignored). */
float contrastRatio (juce::Colour a, juce::Colour b);

/** CIE76 colour difference in Lab under D65 (alpha ignored). */
float deltaE76 (juce::Colour a, juce::Colour b);

/** c toward target by proportion, keeping c's alpha. */
juce::Colour blendToward (juce::Colour c, juce::Colour target, float proportion);

/** c, or c moved step by step toward white or black (whichever contrasts more with the
    background) until it reaches about minRatio; keeps c's alpha. */
juce::Colour adjustForContrast (juce::Colour c, juce::Colour background, float minRatio);

/** c moved toward black or white until its weakest contrast over all backgrounds reaches 4.485,
    or the candidate that came closest; keeps c's alpha. */
juce::Colour adjustForContrastAgainstAll (juce::Colour c, const juce::Colour* backgrounds, int count);

/** c's RGB with the smallest alpha from startAlpha upward (0.02 steps) at which it shows with
    contrast 3.25 over the background; opaque when none does. */
juce::Colour ensureMinimumContrast (juce::Colour c, juce::Colour background, float startAlpha);

/** c's RGB with the smallest alpha from startAlpha upward (0.02 steps, below 1) at which it shows
    with contrast minRatio over the background; opaque when none does. */
juce::Colour lowestAlphaReaching (juce::Colour c, juce::Colour background, float startAlpha, float minRatio);
} // namespace trovik::theme
