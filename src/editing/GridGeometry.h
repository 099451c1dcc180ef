#pragma once

#include "engine/Instrument.h"

#include <JuceHeader.h>

#include <array>
#include <vector>

/** The step grid's geometry as plain arithmetic: cell edges, the column count, hit testing, the
    chance bubble's target and where the playhead stands in a row. */
namespace GridGeometry
{
inline constexpr int rowCount = Vexla::instrumentCount;
inline constexpr int minColumns = 16;
inline constexpr int maxColumns = 32;
/** Columns per beat: the beat lines fall on every fourth column edge. */
inline constexpr int stepsPerBeat = 4;

/** The step length of each of the six live rows; 16 for a row the engine does not hold. */
using RowLengths = std::array<int, rowCount>;

/** Edge i of count cells over size: i * size / count in float, rounded to the nearest whole
    number (halves away from zero). count must be at least 1. */
float cellEdge (int i, int count, float size);

/** The count + 1 edges (cellEdge) splitting size into count cells; empty for a count below 1. */
std::vector<float> cellEdges (int count, float size);

/** max(16, the longest row), at most 32: every row shows this many columns. */
int columnCount (const RowLengths& lengths);

/** A cell of the grid; valid is false when the point lies on no cell. */
struct GridCell
{
    int row = -1;
    int step = -1;
    bool valid = false;

    bool operator== (const GridCell& other) const { return row == other.row && step == other.step && valid == other.valid; }
};

/** The column at x: x / (width / columns) truncated toward zero; -1 when that is no column. */
int columnAt (float x, float width, int columns);

/** The cell under a point of a grid of the given size and column count: the row by the row
    height H / 6, the step by the column width W / columns, both truncated toward zero. */
GridCell hitTestCell (juce::Point<float> position, float width, float height, int columns);

/** The rectangle the chance bubble points at: the cell from rounded edges, inset by 2 on every
    side; a cell narrower or lower than 5 gives a width or height of 0. */
juce::Rectangle<int> chanceBubbleTarget (int row, int step, int columns, int width, int height);

/** The bubble goes below its target when the target's top lies within this distance of the top
    of the bubble's parent, else above it. */
inline constexpr int bubbleBelowWithin = 44;
inline bool chanceBubbleGoesBelow (int targetTopInParent) { return targetTopInParent < bubbleBelowWithin; }

/** The playhead step of each row; -1 none. */
using PlayheadSteps = std::array<int, rowCount>;

/** The area a repaint of one cell covers: the cell grown by 1 px, rounded outward to whole
    pixels and clipped to the grid; empty for a step outside [0, columns) or a row outside the grid. */
juce::Rectangle<int> cellRepaintArea (int row, int step, int columns, int width, int height);

/** The areas to repaint when the playhead moves from oldSteps to newSteps: for each row whose step
    changed, the old cell's and then the new one's cellRepaintArea (each only when it lies in
    [0, columns)). */
std::vector<juce::Rectangle<int>> playheadRepaintAreas (const PlayheadSteps& oldSteps, const PlayheadSteps& newSteps, int columns, int width, int height);

/** The step a row of this length marks at the position in beats: each row wraps on its own
    length (a 20-step row repeats every 5 beats); -1 for a position that is not finite or a
    length below 1. */
int playheadStep (double positionBeats, int length);
} // namespace GridGeometry
