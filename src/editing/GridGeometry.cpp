/*
 * Converts between pixels, grid cells and beats with pure functions that keep no state. Cell
 * boundaries are rounded to whole pixels for drawing and repainting, whereas hit testing divides
 * by the unrounded cell size, so the two can differ by a fraction of a pixel at an edge. Invalid
 * input gives -1, an invalid cell or an empty result.
 */
#include "editing/GridGeometry.h"

#include <algorithm>
#include <cmath>

namespace GridGeometry
{
namespace
{
/** x / unit truncated toward zero, or -1 when that is no index below limit (also for a unit of
    zero or a value too large for an int). */
int truncatedIndex (float x, float unit, int limit)
{
    // Written as a negation so that NaN is rejected along with zero and negative units.
    if (!(unit > 0.0f))
        return -1;
    const auto index = std::trunc (x / unit);
    // Checked as a float before the cast, since converting an oversized value to int is undefined.
    // A ratio of -0.25 truncates to -0.0 and passes as index 0, while -1.5 becomes -1 and is
    // rejected.
    if (!(index >= 0.0f && index < (float)limit))
        return -1;
    return (int)index;
}
} // namespace

float cellEdge (int i, int count, float size)
{
    // Rounding makes cell sizes uneven: 16 cells over 100 have edges 0, 6, 13, 19, so the widths
    // run 6, 7, 6.
    return std::round ((float)i * size / (float)count);
}

std::vector<float> cellEdges (int count, float size)
{
    std::vector<float> edges;
    if (count < 1)
        return edges;

    edges.reserve ((size_t)count + 1);
    for (int i = 0; i <= count; ++i)
        edges.push_back (cellEdge (i, count, size));
    return edges;
}

int columnCount (const RowLengths& lengths)
{
    const auto longest = *std::max_element (lengths.begin(), lengths.end());
    return juce::jlimit (minColumns, maxColumns, longest);
}

int columnAt (float x, float width, int columns)
{
    return columns > 0 ? truncatedIndex (x, width / (float)columns, columns) : -1;
}

GridCell hitTestCell (juce::Point<float> position, float width, float height, int columns)
{
    const auto row = truncatedIndex (position.y, height / (float)rowCount, rowCount);
    const auto step = columnAt (position.x, width, columns);
    if (row < 0 || step < 0)
        return {};
    return {row, step, true};
}

juce::Rectangle<int> chanceBubbleTarget (int row, int step, int columns, int width, int height)
{
    if (columns < 1)
        return {};

    const auto x0 = (int)cellEdge (step, columns, (float)width);
    const auto x1 = (int)cellEdge (step + 1, columns, (float)width);
    const auto y0 = (int)cellEdge (row, rowCount, (float)height);
    const auto y1 = (int)cellEdge (row + 1, rowCount, (float)height);
    // Prevents a negative size for tiny cells: 20 becomes 16, 5 becomes 1, and 4 or less becomes
    // 0.
    const auto insetSize = [] (int size)
    { return size < 5 ? 0 : size - 4; };
    return {x0 + 2, y0 + 2, insetSize (x1 - x0), insetSize (y1 - y0)};
}

juce::Rectangle<int> cellRepaintArea (int row, int step, int columns, int width, int height)
{
    if (step < 0 || step >= columns || row < 0 || row >= rowCount)
        return {};

    const auto cell = juce::Rectangle<float>::leftTopRightBottom (cellEdge (step, columns, (float)width), cellEdge (row, rowCount, (float)height),
                                                                  cellEdge (step + 1, columns, (float)width), cellEdge (row + 1, rowCount, (float)height));
    // The extra pixel takes in lines drawn on the cell's border. A cell spanning 0 to 20 grows to
    // -1 to 21 and is clipped to 0 to 21.
    return cell.expanded (1.0f).getSmallestIntegerContainer().getIntersection ({0, 0, width, height});
}

std::vector<juce::Rectangle<int>> playheadRepaintAreas (const PlayheadSteps& oldSteps, const PlayheadSteps& newSteps, int columns, int width, int height)
{
    std::vector<juce::Rectangle<int>> areas;
    if (columns < 1 || oldSteps == newSteps)
        return areas;

    const auto addCell = [&] (int row, int step)
    {
        if (const auto area = cellRepaintArea (row, step, columns, width, height); !area.isEmpty())
            areas.push_back (area);
    };

    for (int row = 0; row < rowCount; ++row)
    {
        // A step of -1 on either side yields an empty area, so starting or stopping repaints just
        // the one real cell.
        if (oldSteps[(size_t)row] != newSteps[(size_t)row])
        {
            addCell (row, oldSteps[(size_t)row]);
            addCell (row, newSteps[(size_t)row]);
        }
    }
    return areas;
}

int playheadStep (double positionBeats, int length)
{
    if (!std::isfinite (positionBeats) || length < 1)
        return -1;

    const auto rowBeats = length * 0.25;
    auto inRow = std::fmod (positionBeats, rowBeats);
    // fmod keeps the sign of the position, so negative positions are shifted into the row. For 20
    // steps (5 beats), -0.25 becomes 4.75 and marks step 19; 6.5 wraps to 1.5 and marks step 6.
    if (inRow < 0.0)
        inRow += rowBeats;
    // A tiny negative remainder can round up to exactly rowBeats when shifted, which would give
    // step length; the clamp holds it at the last step.
    return juce::jlimit (0, length - 1, (int)(inRow * stepsPerBeat));
}
} // namespace GridGeometry
