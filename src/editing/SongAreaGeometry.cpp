/*
 * Computes where insertion markers, dragged items and progress repaints land on a band, as plain
 * arithmetic with nothing stored between calls.
 */
#include "editing/SongAreaGeometry.h"

namespace SongAreaGeometry
{
float insertionMarkerLeft (float x, float width)
{
    // On a 600 px band, x = 600 gives 596.5, so a 3 px bar still ends inside at 599.5.
    return x < 2.0f ? 0.5f : juce::jmin (width - 2.0f, x) - 1.5f;
}

float floatingItemLeft (float centreX, float itemWidthToUse, float width)
{
    const auto left = centreX - itemWidthToUse / 2.0f;
    // When the band is narrower than the item, the inner maximum pins the left edge to 0.
    return left < 0.0f ? 0.0f : juce::jmin (left, juce::jmax (width - itemWidthToUse, 0.0f));
}

juce::Range<int> progressRepaintColumns (float left, float itemWidthToUse, float from, float to, int width)
{
    // The progress bar's playhead line reaches a few pixels past the fraction it marks.
    constexpr float margin = 8.0f;
    // Fractions 0.25 to 0.5 on a 124 px item at 128 give 151 to 198.
    const auto bandLeft = juce::jmax (juce::jmin (from, to) * itemWidthToUse + left - margin, left);
    const auto bandRight = juce::jmin (juce::jmax (from, to) * itemWidthToUse + left + margin, left + itemWidthToUse);
    // Negated so that a NaN difference also counts as empty.
    if (!(bandRight - bandLeft > 0.0f))
        return {};

    const auto first = juce::jmax (0, (int)std::floor (bandLeft));
    const auto last = juce::jmin (width, (int)std::ceil (bandRight));
    return last > first ? juce::Range<int> (first, last) : juce::Range<int>();
}
} // namespace SongAreaGeometry
