#pragma once

#include <JuceHeader.h>

/** The colour that identifies an instrument row in the kit editor (BD peach, SN blue, D1 and D2
    mauve, CH teal, OH yellow of the current theme), readable on the overlay's backgrounds. */
namespace RowAccentColour
{
/** The row's colour; a row outside 0..5 is clamped into it. */
juce::Colour forRow (int row);

/** What the row colour x is measured against: mantle under x at 0x21, the accent at 41 and x at
    0x2E, the fills of a selected row, a pressed row button and a selected chip. */
juce::Colour backdropFor (juce::Colour x);
} // namespace RowAccentColour
