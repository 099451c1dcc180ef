#pragma once

#include "editing/SectionStripGeometry.h"

#include <JuceHeader.h>

/** Where the ghost of a pattern chip dragged over the section strip goes: onto the tab or into the
    gap a drop would use, else under the pointer; always inside the song area. All rectangles are in
    the editor content's coordinates. */
namespace DragGhostPlacement
{
struct Inputs
{
    juce::Point<int> pointer;
    /** 0 none, 1 over a tab, 2 in an insertion gap, as the strip's drop target says. */
    int targetKind = 0;
    int targetTab = -1;
    int insertIndex = -1;

    /** The strip's bounds and tab layout; an empty rectangle when there is no strip. */
    juce::Rectangle<int> stripBounds;
    SectionStripGeometry::TabLayout stripLayout;
    int songRowHeight = 0;

    /** The band of the strip and the song row; empty until the editor has laid it out. */
    juce::Rectangle<int> songArea;
    juce::Rectangle<int> contentBounds;
};

/** The ghost's bounds. */
juce::Rectangle<int> place (const Inputs& inputs);
} // namespace DragGhostPlacement
