#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** Stacks a dialog's body items downward at one x and width; each item takes at most what is
    left of the body's height, so a short card squeezes the last items first. */
class DialogColumn
{
public:
    DialogColumn (int x, int top, int width, int heightBudget);

    /** The next item's rectangle: the wanted height, or what is left when that is less. */
    juce::Rectangle<int> take (int wantedHeight);

private:
    const int x, width;
    int y, remaining;
};
} // namespace trovik
