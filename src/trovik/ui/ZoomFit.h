#pragma once

#include "trovik/ui/EditorScalingConfig.h"

#include <JuceHeader.h>

#include <array>
#include <optional>

/** The zoom steps the menus offer and the choice of a first zoom that fits the screen. */
namespace trovik::ZoomFit
{
struct Step
{
    int itemId;
    double factor;
};

/** The menu items, smallest first; each item's text is its percentage followed by "%". */
inline constexpr std::array<Step, 8> steps{{{1075, 0.75},
                                            {1090, 0.9},
                                            {1100, 1.0},
                                            {1115, 1.15},
                                            {1125, 1.25},
                                            {1150, 1.5},
                                            {1175, 1.75},
                                            {1200, 2.0}}};

/** x clamped to [low, high]: raised to low when below it, then lowered to high when above it. */
double clampToRange (double x, double low, double high);

/** The largest zoom up to the (clamped) default at which the logical size fits the available
    width and height; the clamped default when there is nothing to measure (no display). */
double firstScale (const EditorScalingConfig& config, int availableWidth, int availableHeight,
                   int logicalWidth, int logicalHeight);

/** The display that holds a window: the one with the largest overlap with windowBounds (later
    displays win ties), else the one under the mouse or nearest to it, else the main display. */
const juce::Displays::Display* chooseDisplay (const juce::Array<juce::Displays::Display>& displays,
                                              std::optional<juce::Rectangle<int>> windowBounds,
                                              juce::Point<int> mouse);

/** Room for a window on a display: its user area less 32 x 72 for frame and margins. */
juce::Point<int> availableSize (const juce::Displays::Display& display);
} // namespace trovik::ZoomFit
