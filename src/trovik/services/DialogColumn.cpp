/*
 * Hands out rows from top to bottom, so the call order is the layout order. With a budget of 50,
 * two take (30) calls give 30 and then 20 pixels, and later rows get height 0.
 */
#include "trovik/services/DialogColumn.h"

namespace trovik
{
DialogColumn::DialogColumn (int left, int top, int columnWidth, int heightBudget)
    : x (left), width (columnWidth), y (top), remaining (juce::jmax (heightBudget, 0))
{
}

juce::Rectangle<int> DialogColumn::take (int wantedHeight)
{
    const int taken = juce::jmin (remaining, wantedHeight);
    remaining -= taken;
    const juce::Rectangle<int> item (x, y, width, taken);
    y += taken;
    return item;
}
} // namespace trovik
