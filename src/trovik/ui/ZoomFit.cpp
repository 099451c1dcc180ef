/*
 * Picks the first zoom of an editor window from the room on its display. The pointer from
 * chooseDisplay leads to availableSize, whose width and height are what firstScale compares with
 * the scaled logical size. No state is kept between calls.
 */
#include "trovik/ui/ZoomFit.h"

namespace trovik::ZoomFit
{
// When low lies above high the result is high, because that test runs last.
double clampToRange (double x, double low, double high)
{
    if (x < low)
        x = low;
    if (x > high)
        x = high;
    return x;
}

double firstScale (const EditorScalingConfig& config, int availableWidth, int availableHeight,
                   int logicalWidth, int logicalHeight)
{
    const auto fits = [&] (double factor)
    {
        return availableWidth >= factor * logicalWidth && availableHeight >= factor * logicalHeight;
    };

    const auto preferred = clampToRange (config.defaultScale, config.minimumScale, config.maximumScale);
    // A size of zero or less counts as nothing measured and gives the preferred scale, not the
    // smallest one.
    if (availableWidth <= 0 || availableHeight <= 0 || fits (preferred))
        return preferred;

    // Runs from the largest step down, so the first match is the largest that fits. With a default
    // of 1.5, limits 0.75 to 2.0, a logical size of 1000 x 600 and room for 1200 x 800, 1.5 needs
    // a width of 1500 and 1.25 needs 1250, so 1.15 (1150 x 690) is returned.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
    {
        const auto factor = step->factor;
        if (factor < preferred && factor >= config.minimumScale && factor <= config.maximumScale && fits (factor))
            return factor;
    }
    // Returned even when the window does not fit at this scale either.
    return config.minimumScale;
}

namespace
{
juce::int64 overlapArea (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const auto overlap = a.getIntersection (b);
    return (juce::int64)overlap.getWidth() * overlap.getHeight();
}
} // namespace

const juce::Displays::Display* chooseDisplay (const juce::Array<juce::Displays::Display>& displays,
                                              std::optional<juce::Rectangle<int>> windowBounds,
                                              juce::Point<int> mouse)
{
    const juce::Displays::Display* chosen = nullptr;

    if (windowBounds.has_value())
    {
        // Starting below zero lets a display without overlap be chosen: a window that touches none
        // gets the last one in the list.
        juce::int64 largest = -1;
        for (const auto& display : displays)
        {
            const auto area = overlapArea (display.totalArea, *windowBounds);
            if (area >= largest)
            {
                largest = area;
                chosen = &display;
            }
        }
    }
    else
    {
        for (const auto& display : displays)
        {
            if (display.totalArea.contains (mouse))
            {
                chosen = &display;
                break;
            }
        }

        if (chosen == nullptr)
        {
            double nearest = std::numeric_limits<double>::max();
            for (const auto& display : displays)
            {
                // Distance is measured to the display's centre, not to its closest edge.
                const auto distance = display.totalArea.toDouble().getCentre().getDistanceFrom (mouse.toDouble());
                if (distance <= nearest)
                {
                    nearest = distance;
                    chosen = &display;
                }
            }
        }
    }

    if (chosen == nullptr)
        for (const auto& display : displays)
            if (display.isMain)
                return &display;

    return chosen;
}

juce::Point<int> availableSize (const juce::Displays::Display& display)
{
    return {display.userArea.getWidth() - 32, display.userArea.getHeight() - 72};
}
} // namespace trovik::ZoomFit
