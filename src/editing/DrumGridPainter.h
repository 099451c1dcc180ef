#pragma once

#include "editing/GridGeometry.h"
#include "engine/RowPattern.h"

#include <JuceHeader.h>

#include <array>
#include <cstdint>

class PatternEngine;

/** What the grid shows of one row, copied out of the edit engine. */
struct GridRowState
{
    Vexla::RowPattern live;
    Vexla::RowPattern base;
    /** Bit s set: the user changed step s. */
    std::uint32_t edited = 0;
    /** Bit s set: the Chaotic Fill changed step s while it is on. */
    std::uint32_t fillChanged = 0;

    /** Copies a row: the live row, then the base row and the step marks under one short hold of
        the engine's lock (nothing is drawn meanwhile). */
    static GridRowState read (PatternEngine& engine, int row);
};

/** Everything one paint of the grid needs, so that painting takes no lock. */
struct GridPaintState
{
    int width = 0;
    int height = 0;
    int columns = GridGeometry::minColumns;
    std::array<GridRowState, GridGeometry::rowCount> rows;
    int hoverRow = -1, hoverStep = -1;
    std::array<int, GridGeometry::rowCount> playheadSteps{-1, -1, -1, -1, -1, -1};
};

/** Draws the grid in the current theme: cell backgrounds, lines, steps with their chance bars,
    edit marks, ratchet badges, removed base hits, hover, difference dots and the playhead. */
namespace DrumGridPainter
{
void paint (juce::Graphics& g, const GridPaintState& state);

/** The colour of a step of velocity 1..127: mauve from 120 (accent), the distinct highlight
    from 100 (normal), teal below (calm). */
juce::Colour stepColour (int velocity);

/** The hover number's colour over a step painted in stepFill: readable text over the fill
    composited on mantle, at the lowest alpha from 0.6 that still shows with contrast 3. */
juce::Colour stepNumberColour (juce::Colour stepFill);
} // namespace DrumGridPainter
