#pragma once

#include <JuceHeader.h>

/** The step grid's hover texts: the chance of the step under the pointer, and the one-line
    summary of the gestures that the editor shows while the pointer is over the grid and the
    grid has no text of its own. */
namespace GridHintText
{
/** "Chance: 50% | Alt-drag: chance (5% steps)". */
juce::String chanceHover (int chance);

/** "Alt-drag Chance (5%) | Click Normal · Ctrl Calm · ..." */
juce::String gestureSummary();
} // namespace GridHintText
