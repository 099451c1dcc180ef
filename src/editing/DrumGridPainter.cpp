/*
 * Copies grid rows out of the edit engine and draws them from that copy. GridRowState::read
 * collects the live row, the base row and the step marks, the marks packed into bit masks. paint
 * then takes a finished GridPaintState, computes the cell edges once and shares them among three
 * passes: backgrounds, lines, and steps on top. Within a cell, later drawing covers earlier
 * drawing, so the order of the passes and of the calls in paintSteps decides what stays visible.
 * The caller must supply arrays that hold at least state.columns steps, since the passes index
 * them by column without a check.
 */
#include "editing/DrumGridPainter.h"

#include "editing/SubHitBadge.h"
#include "engine/PatternEngine.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

#include <cmath>

namespace
{
using namespace trovik::theme;

constexpr float corner = 4.0f;
constexpr int accentFrom = 120;
constexpr int normalFrom = 100;
/** The hover number shows only in columns wider than this. */
constexpr float numberMinColumnWidth = 15.0f;
constexpr float numberMaxFontHeight = 15.0f;
/** Text contrast of the hover number over an active step; 3 less a rounding tolerance. */
constexpr float numberContrast = 2.985f;
constexpr float numberStartAlpha = 0.6f;

juce::Colour role (int colourRole, juce::uint8 alpha) { return roleColour (colourRole).withAlpha (alpha); }
juce::Colour lavender() { return roleColour (mapRoleForAppearance (role::lavender)); }

juce::uint8 scaledAlpha (juce::Colour c, float factor)
{
    return (juce::uint8)juce::jmin (255, juce::roundToInt ((float)c.getAlpha() * factor));
}

// step must lie in 0..31; a shift outside the width of the mask is undefined.
bool hasBit (std::uint32_t bits, int step) { return ((bits >> step) & 1u) != 0; }

// Packs the marks of one row into a mask: steps 0 and 3 give binary 1001, or 9. Steps outside the
// pattern are dropped before the shift, and a row without marks gives 0.
std::uint32_t stepBits (const PatternEngine::StepMarks& marks, Vexla::Instrument row)
{
    std::uint32_t bits = 0;
    if (const auto found = marks.find (row); found != marks.end())
        for (const auto step : found->second)
            if (step >= 0 && step < Vexla::RowPattern::maxSteps)
                bits |= 1u << step;
    return bits;
}

/** A rectangle shrunk by inset on every side, never below zero size. */
juce::Rectangle<float> insetCell (juce::Rectangle<float> cell, float inset)
{
    return {cell.getX() + inset, cell.getY() + inset, juce::jmax (cell.getWidth() - 2.0f * inset, 0.0f), juce::jmax (cell.getHeight() - 2.0f * inset, 0.0f)};
}

// Holds one more edge than there are columns or rows. Neighbouring cells share an edge value, so
// rounding leaves neither gaps nor overlaps between them.
struct Cells
{
    std::vector<float> x, y;

    juce::Rectangle<float> cell (int row, int column) const
    {
        return juce::Rectangle<float>::leftTopRightBottom (x[(size_t)column], y[(size_t)row], x[(size_t)column + 1], y[(size_t)row + 1]);
    }
};

void paintBackgrounds (juce::Graphics& g, const GridPaintState& state, const Cells& cells)
{
    for (int r = 0; r < GridGeometry::rowCount; ++r)
    {
        const auto length = state.rows[(size_t)r].live.length;
        for (int c = 0; c < state.columns; ++c)
        {
            const auto cell = cells.cell (r, c);
            g.setColour (role (c >= length ? role::crust : role::mantle, 0xd6));
            g.fillRect (cell);

            // A playhead step of -1 matches no column, so such a row gets no highlight.
            if (c < length && c == state.playheadSteps[(size_t)r])
            {
                g.setColour (role (role::surface0, 0xc7));
                g.fillRoundedRectangle (cell.reduced (1.0f), corner);
            }
        }
    }
}

void paintLines (juce::Graphics& g, const GridPaintState& state, const Cells& cells)
{
    // The outermost edges equal the width and height, one pixel past the drawable area. Clamping
    // to these values keeps the closing line visible: in a grid 400 wide, the edge at 400 is drawn
    // at 399.
    const auto lastX = juce::jmax (state.width, 1) - 1;
    const auto lastY = juce::jmax (state.height, 1) - 1;

    if (lastY > 0)
    {
        for (int i = 0; i <= state.columns; ++i)
        {
            // The two outer edges are excluded, so 16 columns get beat lines at edges 4, 8 and 12
            // only.
            const auto beatLine = i > 0 && i < state.columns && i % GridGeometry::stepsPerBeat == 0;
            g.setColour (beatLine ? role (role::overlay0, 0x6b) : role (role::surface1, 0x57));
            const auto x = juce::jlimit (0, lastX, (int)cells.x[(size_t)i]);
            g.fillRect (x, 0, 1, lastY);
        }
    }

    g.setColour (role (role::surface2, 0x57));
    for (int r = 1; r < GridGeometry::rowCount; ++r)
        g.fillRect (0, juce::jlimit (0, lastY, (int)cells.y[(size_t)r]), state.width + 1, 1);
}

void paintSubHitBadge (juce::Graphics& g, juce::Rectangle<float> inner, int hits, juce::Colour stepFill)
{
    const auto dark = getState().palette.isDark;
    const auto badge = SubHitBadge::layout (inner, hits);

    g.setColour (lavender().withAlpha ((juce::uint8)0xc7));
    g.drawRoundedRectangle (inner.reduced (0.5f), corner, 2.0f);

    const auto background = dark ? role (role::crust, 0x80) : roleColour (role::base);
    const auto tint = lavender().withAlpha ((juce::uint8) (dark ? 0x3d : 0x1a));
    // Stacks the layers in the order they are painted below (mantle, step, badge background,
    // tint), so contrast is measured against the colour that ends up behind the ticks or number. A
    // new layer in the badge must be added here too.
    const auto reference = roleColour (role::mantle).overlaidWith (stepFill).overlaidWith (background).overlaidWith (tint);
    const auto tickColour = adjustForContrast (lavender(), reference, dark ? 2.0f : 3.0f);
    const auto numberColour = dark ? tickColour : adjustForContrast (lavender(), reference, 4.5f);

    g.setColour (background);
    g.fillRoundedRectangle (badge.outer, SubHitBadge::outerCorner);
    g.setColour (tint);
    g.fillRoundedRectangle (badge.inner, SubHitBadge::innerCorner);

    // The layout decides between the two forms: an empty label means the hits are shown as ticks.
    if (badge.label.isEmpty())
    {
        g.setColour (tickColour);
        for (const auto& tick : badge.ticks)
            g.fillRoundedRectangle (tick, SubHitBadge::tickCorner);
        return;
    }

    g.setColour (numberColour);
    g.setFont (juce::Font (badge.labelFontHeight, juce::Font::bold));
    g.drawText (badge.label, badge.inner.toNearestInt(), juce::Justification::centred, false);
}

/** Draws an active step; returns the colour its bar was painted in. */
juce::Colour paintActiveStep (juce::Graphics& g, const GridRowState& row, int c, juce::Rectangle<float> cell, juce::Rectangle<float> inner)
{
    const auto s = (size_t)c;
    const auto fillChanged = hasBit (row.fillChanged, c);
    const auto edited = hasBit (row.edited, c);

    // All later shades of this step derive from this colour, including the slightly lower alpha
    // for a fill change, and it is returned so the hover number can be matched to it.
    auto colour = DrumGridPainter::stepColour (row.live.velocity[s]);
    if (fillChanged)
        colour = colour.withAlpha (scaledAlpha (colour, 0.9f));

    const auto chance = juce::jlimit (0, 100, row.live.chance[s]);
    {
        // The bar is a plain rectangle cut to the rounded step shape. The block ends the clip
        // before the outlines and badge are drawn, which would otherwise be cut as well. A chance
        // of 25 in an inner height of 20 fills the bottom 5 pixels.
        juce::Graphics::ScopedSaveState clip (g);
        juce::Path shape;
        shape.addRoundedRectangle (inner, corner);
        g.reduceClipRegion (shape);
        const auto barHeight = (float)chance * inner.getHeight() / 100.0f;
        g.setColour (colour);
        g.fillRect (inner.withTop (inner.getBottom() - barHeight));
    }

    // A partly filled step keeps its full outline; at chance 0, where the bar has no height, this
    // outline still marks the step as active.
    if (chance <= 99)
    {
        g.setColour (colour.withAlpha (scaledAlpha (colour, 0.65f)));
        g.drawRoundedRectangle (inner.reduced (0.5f), corner, 1.0f);
    }

    // One ring serves both marks, and a fill change wins over a user edit when a step has both.
    if (edited || fillChanged)
    {
        g.setColour ((fillChanged ? lavender() : roleColour (role::mauve)).withAlpha ((juce::uint8)0x9e));
        g.drawRoundedRectangle (insetCell (cell, 2.5f), corner, 1.2f);
    }

    // A step with no sub-hits or a single one gets no badge.
    if (const auto hits = (int)row.live.subHits[s].size(); hits >= 2)
        paintSubHitBadge (g, inner, hits, colour);

    return colour;
}

void paintHoverNumber (juce::Graphics& g, int c, juce::Rectangle<float> inner, float columnWidth, bool active, bool insideRow, juce::Colour fill)
{
    if (columnWidth <= numberMinColumnWidth)
        return;

    // fill carries a colour only for an active step; for other steps it is a default value and is
    // not read. Steps past the row's end get the fainter number.
    const auto colour = active ? DrumGridPainter::stepNumberColour (fill)
                               : lavender().withAlpha ((juce::uint8) (insideRow ? 0x85 : 0x57));
    g.setColour (colour);
    // The font follows the column width up to the cap: 20 pixels give a height of 14, and columns
    // wider than about 21.4 stay at 15.
    g.setFont (juce::Font (juce::jmin (0.7f * columnWidth, numberMaxFontHeight)));
    g.drawText (juce::String (c + 1), inner, juce::Justification::centred, false);
}

void paintDifferenceDot (juce::Graphics& g, juce::Rectangle<float> cell)
{
    // The faint halo and the dot share a centre 7.5 pixels in from the right and top edges, so
    // their offsets must change together.
    const auto right = cell.getRight();
    g.setColour (role (role::peach, 0x47));
    g.fillEllipse (right - 13.0f, cell.getY() + 2.0f, 11.0f, 11.0f);
    g.setColour (role (role::peach, 0xf2));
    g.fillEllipse (right - 11.0f, cell.getY() + 4.0f, 7.0f, 7.0f);
}

void paintSteps (juce::Graphics& g, const GridPaintState& state, const Cells& cells)
{
    // paint has already returned for fewer than one column, so this division is not by zero.
    const auto columnWidth = (float)state.width / (float)state.columns;
    const auto outlineMark = [&] (juce::Rectangle<float> cell, juce::uint8 alpha)
    {
        g.setColour (role (role::overlay0, alpha));
        g.drawRoundedRectangle (cell.reduced (3.0f), corner, 1.5f);
    };

    for (int r = 0; r < GridGeometry::rowCount; ++r)
    {
        const auto& row = state.rows[(size_t)r];
        const auto length = row.live.length;

        for (int c = 0; c < state.columns; ++c)
        {
            const auto s = (size_t)c;
            const auto cell = cells.cell (r, c);
            const auto inner = insetCell (cell, 2.0f);
            const auto velocity = row.live.velocity[s];
            const auto insideRow = c < length;
            const auto active = insideRow && velocity > 0;

            juce::Colour fill;
            if (active)
                fill = paintActiveStep (g, row, c, cell, inner);
            else if (!insideRow && velocity > 0)
            {
                // A velocity stored beyond the row's length is shown as a muted block instead of
                // an active step.
                g.setColour (role (role::overlay0, 0x52));
                g.fillRoundedRectangle (inner, corner);
            }
            else if (insideRow && c < row.base.length && row.base.velocity[s] > 0)
                outlineMark (cell, 0x8a);

            // The hover comes after the step so that its outline and number lie over the bar.
            if (r == state.hoverRow && c == state.hoverStep)
            {
                outlineMark (cell, 0x9e);
                paintHoverNumber (g, c, inner, columnWidth, active, insideRow, fill);
            }

            if (insideRow && !Vexla::sameStep (row.live, row.base, c))
                paintDifferenceDot (g, cell);

            if (insideRow && c == state.playheadSteps[(size_t)r])
            {
                g.setColour (juce::Colour (getState().accentColour).withAlpha ((juce::uint8)0xb8));
                g.drawRoundedRectangle (cell.reduced (1.0f), corner, 1.0f);
            }
        }
    }
}
} // namespace

GridRowState GridRowState::read (PatternEngine& engine, int row)
{
    GridRowState state;
    // The live row is copied before the lock below is taken. juce::SpinLock is not re-entrant, so
    // code under that hold must not call anything that locks it again.
    state.live = engine.getRow (row);

    const auto key = static_cast<Vexla::Instrument> (row);
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    // A row absent from baseRows leaves state.base at its default.
    if (const auto base = engine.baseRows.find (key); base != engine.baseRows.end())
        state.base = base->second;
    state.edited = stepBits (engine.editedSteps, key);
    // With the fill off the mask stays 0, even if fillSteps still holds marks.
    if (engine.fillActive)
        state.fillChanged = stepBits (engine.fillSteps, key);
    return state;
}

namespace DrumGridPainter
{
juce::Colour stepColour (int velocity)
{
    // The higher threshold has to be tested first: 127 stops here, 110 at the next test, and 99
    // falls through to teal.
    if (velocity >= accentFrom)
        return roleColour (role::mauve);
    if (velocity >= normalFrom)
        return distinctHighlightColour();
    return roleColour (role::teal);
}

juce::Colour stepNumberColour (juce::Colour stepFill)
{
    // The step fill can be translucent, so it is composited on mantle to get the colour the text
    // is really read against.
    const auto background = roleColour (role::mantle).overlaidWith (stepFill);
    return lowestAlphaReaching (readableTextOn (background, 4.5f), background, numberStartAlpha, numberContrast);
}

void paint (juce::Graphics& g, const GridPaintState& state)
{
    g.fillAll (roleColour (role::mantle));
    // Without columns there are no edges to index and no column width, so only the background is
    // drawn.
    if (state.columns < 1)
        return;

    const Cells cells{GridGeometry::cellEdges (state.columns, (float)state.width), GridGeometry::cellEdges (GridGeometry::rowCount, (float)state.height)};
    paintBackgrounds (g, state, cells);
    paintLines (g, state, cells);
    paintSteps (g, state, cells);
}
} // namespace DrumGridPainter
