/*
 * Paints the song row from the component's current state, without changing it. paint limits
 * drawing to the part seen through the viewport, then layers the background, the chips, the
 * insertion marker, the add slot and, on top, the chip being dragged. Each chip's state is
 * gathered in a ChipLook, so paintChip serves both the chips in place and the floating one.
 * Positions come from the same geometry constants that hit testing uses, so what is drawn and what
 * is clicked agree.
 */
#include "editing/SongAreaGeometry.h"
#include "editing/SongAreaPainting.h"
#include "editing/SongRowComponent.h"
#include "editing/SongRowGeometry.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

#include <algorithm>

namespace
{
namespace theme = trovik::theme;
using SongAreaPainting::atAlpha;
using SongAreaPainting::timesOpacity;

juce::Colour role (int colourRole) { return theme::roleColour (colourRole); }
juce::Colour accent() { return juce::Colour (theme::getState().accentColour); }

juce::String chipLabel (const Vexla::PatternData& pattern, int index)
{
    // A name made of blanks counts as empty: the chip at index 2 then reads "Slot 3".
    const auto trimmed = juce::String::fromUTF8 (pattern.name.c_str()).trim();
    return trimmed.isNotEmpty() ? trimmed : "Slot " + juce::String (index + 1);
}
} // namespace

void SongRowComponent::paint (juce::Graphics& g)
{
    auto visible = getLocalBounds();
    if (auto* viewport = enclosingViewport())
    {
        auto* viewed = viewport->getViewedComponent();
        // The view area is in the viewed component's coordinates. They are the row's own when the
        // row is what the viewport shows; if the row sits deeper inside, the area has to be
        // converted first.
        const auto viewArea = viewed == this || viewed == nullptr ? viewport->getViewArea() : getLocalArea (viewed, viewport->getViewArea());
        visible = visible.getIntersection (viewArea);
    }
    if (visible.isEmpty())
        return;

    // The rounded clip follows the visible part, so the corners stay at the edges of the view
    // while the row scrolls beneath them.
    juce::Path clip;
    clip.addRoundedRectangle (visible.toFloat(), 5.0f);
    g.reduceClipRegion (clip);
    g.setColour (role (theme::role::mantle));
    g.fillRect (visible);

    const auto count = getChainLength();
    const auto height = (float)getHeight();
    for (int i = 0; i < count; ++i)
    {
        ChipLook look;
        // The chip being dragged stays in its place as a faint ghost until the drop.
        look.opacity = dragging && i == dragSourceChip ? 0.26f : 1.0f;
        look.playing = i == playingChip;
        look.selected = i == selectedChip;
        // The binary search needs editedChips in ascending order; unsorted indices would make some
        // marks go missing.
        look.edited = std::binary_search (editedChips.begin(), editedChips.end(), i);
        look.hovered = i == hoverIndex && !dragging;
        paintChip (g, i, {(float)i * SongAreaGeometry::itemPitch, 0.0f, (float)SongAreaGeometry::itemWidth, juce::jmax (0.0f, height)}, look);
    }

    if (dragging && count > 0 && dropSlot >= 0)
    {
        const auto x = SongRowGeometry::insertionMarkerX (dropSlot, count);
        SongAreaPainting::paintInsertionMarker (g, SongAreaGeometry::insertionMarkerLeft (x, (float)getWidth()), height, accent());
    }

    if (count < SongRowGeometry::maxChips)
        paintAddSlot (g);

    // Drawn last so that it covers chips, marker and add slot. It is left out while the drag is
    // over the section strip, though the faded source chip remains.
    if (dragging && !dragOverSectionStrip && isChip (dragSourceChip))
    {
        ChipLook floating;
        floating.opacity = 0.86f;
        floating.selected = true;
        const auto x = SongAreaGeometry::floatingItemLeft (dragPosition.x, (float)SongAreaGeometry::itemWidth, (float)getWidth());
        paintChip (g, dragSourceChip, {x, 0.0f, (float)SongAreaGeometry::itemWidth, height}, floating);
    }
}

void SongRowComponent::paintAddSlot (juce::Graphics& g) const
{
    const auto count = getChainLength();
    const auto x = (float)(count * SongAreaGeometry::itemPitch);
    const auto height = (float)getHeight();
    const auto hovered = hoverIndex == count;
    const auto surface1 = role (theme::role::surface1);
    // The half pixel inset puts the 1 px outline on whole pixels, where it stays sharp.
    const juce::Rectangle<float> inner (x + 0.5f, 0.5f, (float)SongRowGeometry::addSlotWidth - 1.0f, juce::jmax (0.0f, height - 1.0f));

    g.setColour (surface1);
    g.fillRoundedRectangle (x, 0.0f, (float)SongRowGeometry::addSlotWidth, height, 4.0f);
    if (hovered)
    {
        g.setColour (accent().withAlpha ((juce::uint8)0x1a));
        g.fillRoundedRectangle (inner, 4.0f);
    }
    g.setColour (accent().withAlpha ((juce::uint8) (hovered ? 0x99 : 0x33)));
    g.drawRoundedRectangle (inner, 4.0f, 1.0f);

    auto plus = theme::adjustForContrast (accent(), surface1, 4.5f);
    if (!hovered)
        plus = theme::ensureMinimumContrast (plus, surface1, 0.7f);
    g.setColour (plus);
    // The offset 13 is half of the slot's width of 26. At height 30, cy is 15 and the horizontal
    // bar runs from 14 to 15.5; rounding the centre keeps the bars equally sharp at odd heights.
    const auto cx = (float)juce::roundToInt (x + 13.0f);
    const auto cy = (float)juce::roundToInt (height / 2.0f);
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (cx - 4.0f, cy - 1.0f, cx + 4.0f, cy + 0.5f));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (cx - 1.0f, cy - 4.0f, cx + 0.5f, cy + 4.0f));
}

void SongRowComponent::paintChip (juce::Graphics& g, int index, juce::Rectangle<float> area, const ChipLook& look) const
{
    // This opacity goes into each colour below, so a ghost or floating chip fades as a whole.
    const auto a = look.opacity;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const juce::Rectangle<float> inner (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));
    const auto mauve = role (theme::role::mauve);

    g.setColour (timesOpacity (role (theme::role::surface1), a));
    g.fillRoundedRectangle (area, 4.0f);

    if (look.hovered)
    {
        g.setColour (atAlpha (mauve, 0.05f, a));
        g.fillRoundedRectangle (inner, 4.0f);
    }

    if (look.selected)
    {
        g.setColour (atAlpha (mauve, 0.6f, a));
        g.drawRoundedRectangle (inner, 4.0f, 1.0f);
        g.setColour (atAlpha (mauve, 1.0f, a));
        g.fillRoundedRectangle (x + w / 2.0f - 12.0f, y + h - 4.0f, 24.0f, 2.0f, 1.0f);
    }
    else
    {
        g.setColour (atAlpha (role (theme::role::overlay0), 0.7f, a));
        g.drawRoundedRectangle (inner, 4.0f, 1.0f);
    }

    if (look.playing)
    {
        const auto px = x + w * playingProgress;
        // The fill is inset by 1 px on both sides. At half progress, a chip 100 wide would get a
        // fill 48 wide starting at x + 1; very near the start the width is not positive and
        // nothing is filled.
        const auto fillWidth = juce::jmax (0.0f, px - x) - 2.0f;
        if (fillWidth > 0.0f)
        {
            g.setColour (atAlpha (mauve, 0.16f, a));
            g.fillRoundedRectangle (juce::jmin (px, x) + 1.0f, y + 1.0f, fillWidth, juce::jmax (0.0f, h - 2.0f), 4.0f);
        }
        // The playhead's centre is held at least 2 px inside the chip, so its 2 px line stays
        // within the edges at progress 0 and 1.
        const auto mx = px < x + 2.0f ? x + 2.0f : juce::jmin (x + w - 2.0f, px);
        g.setColour (atAlpha (mauve, 0.32f, a));
        g.fillRoundedRectangle (mx - 4.0f, y + 3.0f, 8.0f, juce::jmax (0.0f, h - 6.0f), 2.0f);
        g.setColour (atAlpha (role (theme::role::text), 0.9f, a));
        g.fillRoundedRectangle (mx - 1.0f, y + 3.0f, 2.0f, h - 6.0f, 1.0f);
    }

    if (look.edited)
    {
        const auto peach = role (theme::role::peach);
        g.setColour (atAlpha (peach, 0.28f, a));
        // The 11 px halo and the 7 px dot share a centre, 7.5 px in from the right and the top.
        g.fillEllipse (x + w - 13.0f, y + 2.0f, 11.0f, 11.0f);
        g.setColour (atAlpha (peach, 0.95f, a));
        g.fillEllipse (x + w - 11.0f, y + 4.0f, 7.0f, 7.0f);
    }

    const auto rx = juce::roundToInt (x), ry = juce::roundToInt (y), rw = juce::roundToInt (w), rh = juce::roundToInt (h);
    // The tints above change what lies behind the name, so its colour is picked against the set of
    // possible chip backgrounds and not just the plain fill.
    const auto nameColour = SongAreaPainting::readableAgainstTints (theme::readableTextOnSurface1(), SongAreaPainting::chipBackgrounds());
    g.setColour (timesOpacity (nameColour, a));
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    // The text begins 7 px in and ends 30 px before the right edge, 4 px short of the divider. The
    // scale of 1.0 forbids squeezing, so a long name is cut with an ellipsis.
    g.drawFittedText (chipLabel (chain[(size_t)index], index), {rx + 7, ry + 2, juce::jmax (0, rw - 37), juce::jmax (0, rh - 4)},
                      juce::Justification::centredLeft, 1, 1.0f);

    // The divider keeps 8 px clear at both ends, which leaves it no length at 16 px or less.
    if (h > 16.0f)
    {
        g.setColour (timesOpacity (role (theme::role::surface2), a));
        g.fillRect ((float)(rx + rw - 26), y + 8.0f, 1.0f, h - 16.0f);
    }
}
