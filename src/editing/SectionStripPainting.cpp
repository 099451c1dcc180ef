/*
 * Draws the strip from the stored song copy and the hover, drag, drop and playback state, changing
 * none of it. paint() computes one layout and draws back to front: background, tabs, insertion
 * marker, buttons, and last the tab being dragged. For each tab it condenses the state into a
 * TabLook, and paintTab() works from that and the playing progress. Text colours are adjusted
 * against the tinted backgrounds they can sit on, so the tints that are drawn and those used for
 * contrast have to be changed together.
 */
#include "editing/SectionStripComponent.h"
#include "editing/SongAreaGeometry.h"
#include "editing/SongAreaPainting.h"
#include "engine/SongTimeline.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace
{
namespace theme = trovik::theme;
using SongAreaPainting::atAlpha;
using SongAreaPainting::timesOpacity;

juce::Colour role (int colourRole) { return theme::roleColour (colourRole); }
juce::Colour accent() { return juce::Colour (theme::getState().accentColour); }

juce::Colour tabFillColour (bool current)
{
    // The current tab's fill is mostly transparent (0x1f of 255, about 12%), so what lies beneath
    // counts towards its final colour.
    return current ? role (theme::role::mauve).withAlpha ((juce::uint8)0x1f) : role (theme::role::surface1);
}

/** What the strip shows under its tabs: surface0 over mantle. */
juce::Colour stripBaseColour()
{
    return role (theme::role::mantle).overlaidWith (role (theme::role::surface0));
}

juce::String tabLabel (const SongMode::Section& section, int index)
{
    const auto trimmed = section.name.trim();
    // A name that is empty or only spaces shows the one-based position, such as "Section 3" for
    // index 2.
    return trimmed.isNotEmpty() ? trimmed : "Section " + juce::String (index + 1);
}
} // namespace

void SectionStripComponent::paint (juce::Graphics& g)
{
    const auto layout = computeLayout();
    const auto width = (float)getWidth();
    const auto height = (float)getHeight();

    g.setColour (role (theme::role::mantle));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 5.0f);

    const auto current = currentSection();
    for (int slot = 0; slot < layout.visibleCount(); ++slot)
    {
        const auto section = layout.visibleSections[(size_t)slot];
        TabLook look;
        look.current = section == current;
        look.playing = section == playingSection;
        // The dragged tab stays faded in its slot while a nearly opaque copy follows the pointer.
        look.opacity = dragging && section == pressedSection ? 0.26f : 1.0f;
        // The hover code stays on the pressed tab during a drag, so highlights are switched off
        // then; otherwise the faded tab would look hovered.
        look.highlighted = !dragging && (hoverCode == section || (externalDrop.kind == 1 && externalDrop.sectionIndex == section));
        paintTab (g, section, {layout.slotX (slot), 0.0f, layout.tabWidth, height}, look);
    }

    paintInsertionMarker (g, layout);

    if (layout.hasOverflow)
        paintButton (g, {layout.overflowX(), 0.0f, (float)SectionStripGeometry::overflowButtonWidth, height},
                     "+" + juce::String ((int)hiddenSectionIndices (layout).size()), hoverCode == SectionStripGeometry::overflowButtonHit);

    // A chip dropped behind the last section also lights the "+" button, whether the pointer is on
    // the button or past the last section's tab centre.
    const auto dropAtEnd = !dragging && externalDrop.kind == 2 && externalDrop.insertIndex >= getSectionCount();
    paintButton (g, {layout.addButtonX(), 0.0f, (float)SectionStripGeometry::addButtonWidth, height},
                 "+", hoverCode == SectionStripGeometry::addButtonHit || dropAtEnd);

    // Drawn last so it covers tabs, marker and buttons. The check matters because paintTab()
    // indexes the sections without testing. The copy always has the current tab's look and shows
    // no progress.
    if (dragging && isSection (pressedSection))
    {
        TabLook floating;
        floating.current = true;
        floating.opacity = 0.86f;
        const auto x = SongAreaGeometry::floatingItemLeft (dragPosition.x, layout.tabWidth, width);
        paintTab (g, pressedSection, {x, 0.0f, layout.tabWidth, height}, floating);
    }
}

void SectionStripComponent::paintInsertionMarker (juce::Graphics& g, const TabLayout& layout) const
{
    // The strip's own drag takes precedence over a chip dragged from outside; -1 means no marker.
    const auto insertIndex = dragging ? dropIndex : (externalDrop.kind == 2 ? externalDrop.insertIndex : -1);
    if (insertIndex < 0 || layout.visibleCount() == 0)
        return;

    const auto x = SectionStripGeometry::insertionMarkerX (layout, insertIndex);
    const auto lavender = role (theme::mapRoleForAppearance (theme::role::lavender));
    SongAreaPainting::paintInsertionMarker (g, SongAreaGeometry::insertionMarkerLeft (x, (float)getWidth()), (float)getHeight(), lavender);
}

void SectionStripComponent::paintTab (juce::Graphics& g, int index, juce::Rectangle<float> area, const TabLook& look) const
{
    const auto& section = project.sections[(size_t)index];
    const auto a = look.opacity;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Half a pixel in on each side, so a one pixel outline, centred on its path, fills whole
    // pixels and stays inside the tab.
    const juce::Rectangle<float> inner (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    const auto mauve = role (theme::role::mauve);

    g.setColour (timesOpacity (tabFillColour (look.current), a));
    g.fillRoundedRectangle (area, 4.0f);

    if (look.highlighted)
    {
        g.setColour (atAlpha (mauve, 0.08f, a));
        g.fillRoundedRectangle (inner, 4.0f);
    }

    if (look.current)
        g.setColour (atAlpha (mauve, 0.9f, a));
    else
        g.setColour (atAlpha (role (theme::role::overlay0), 0.7f, a));
    g.drawRoundedRectangle (inner, 4.0f, look.current ? 1.2f : 1.0f);

    if (look.playing)
    {
        const auto px = x + playingProgress * w;
        const auto fillWidth = juce::jmax (px - x, 0.0f) - 2.0f;
        if (fillWidth > 0.0f)
        {
            g.setColour (atAlpha (accent(), 0.14f, a));
            g.fillRoundedRectangle (x + 1.0f, y + 1.0f, fillWidth, juce::jmax (h - 2.0f, 0.0f), 4.0f);
        }
        // Keeps the two pixel line at least one pixel inside the tab's edges at progress 0 and 1.
        const auto lineX = px < x + 2.0f ? x + 2.0f : juce::jmin (x + w - 2.0f, px);
        g.setColour (atAlpha (accent(), 0.8f, a));
        g.fillRoundedRectangle (lineX - 1.0f, y + 3.0f, 2.0f, juce::jmax (h - 6.0f, 4.0f), 1.0f);
    }

    if (look.current)
    {
        g.setColour (timesOpacity (mauve, a));
        g.fillRoundedRectangle (x + 10.0f, y + h - 4.0f, juce::jmax (w - 20.0f, 0.0f), 2.0f, 1.0f);
    }

    const auto rx = juce::roundToInt (x), ry = juce::roundToInt (y), rw = juce::roundToInt (w), rh = juce::roundToInt (h);

    // The backgrounds the texts may sit on: the fill, then the hover tint, then the progress tint.
    const auto plain = stripBaseColour().overlaidWith (tabFillColour (look.current));
    // 0x14 is about 0.08 and 0x24 about 0.14, the alphas of the hover and progress tints drawn
    // above. Changing one without the other would judge contrast against a colour that is not on
    // screen.
    const auto hovered = plain.overlaidWith (mauve.withAlpha ((juce::uint8)0x14));
    const auto accentTint = accent().withAlpha ((juce::uint8)0x24);

    // The bar count is judged against the tab's present state, and the progress tint counts as
    // soon as the section plays, even before it reaches the number.
    auto barsBackground = look.highlighted ? hovered : plain;
    if (look.playing)
        barsBackground = barsBackground.overlaidWith (accentTint);
    g.setColour (timesOpacity (theme::adjustForContrast (role (theme::role::subtext0), barsBackground, 4.5f), a));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    // The count has a 24 px box at the right end, the divider lies just left of it, and the name
    // stops 4 px before the divider. These offsets belong together.
    g.drawFittedText (juce::String (SongTiming::barCount (section)), {rx + rw - 25, ry + 2, 24, juce::jmax (rh - 4, 0)},
                      juce::Justification::centred, 1);

    // The divider is inset 8 px at top and bottom, so a tab 16 px high or less has no room for it;
    // at 30 px it is 14 px long.
    if (h > 16.0f)
    {
        g.setColour (timesOpacity (role (theme::role::surface2), a));
        g.fillRect ((float)(rx + rw - 26), y + 8.0f, 1.0f, h - 16.0f);
    }

    const auto nameColour = look.current ? role (theme::role::text) : theme::readableTextOnSurface1();
    // All four backgrounds are passed whatever the present state, so the name keeps one colour
    // while the pointer hovers or progress passes beneath it.
    const auto readableName = SongAreaPainting::readableAgainstTints (
        nameColour, {plain, hovered, plain.overlaidWith (accentTint), hovered.overlaidWith (accentTint)});
    g.setColour (timesOpacity (readableName, a));
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    // The minimum scale of 1 stops JUCE from squeezing the letters; a name that is too long is cut
    // off with an ellipsis.
    g.drawFittedText (tabLabel (section, index), {rx + 7, ry + 2, juce::jmax (rw - 37, 0), juce::jmax (rh - 4, 0)},
                      juce::Justification::centredLeft, 1, 1.0f);
}

void SectionStripComponent::paintButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool highlighted) const
{
    const auto surface1 = role (theme::role::surface1);
    const auto glyph = theme::adjustForContrast (role (theme::role::mauve), surface1, 4.5f);
    const auto inner = area.reduced (0.5f);

    g.setColour (surface1);
    g.fillRoundedRectangle (area, 4.0f);

    if (highlighted)
    {
        g.setColour (glyph.withAlpha ((juce::uint8)0x1a));
        g.fillRoundedRectangle (inner, 4.0f);
        g.setColour (glyph.withAlpha ((juce::uint8)0xa6));
        g.drawRoundedRectangle (inner, 4.0f, 1.0f);
        // Each branch ends by setting the colour that drawFittedText() below uses, so this call
        // must stay last.
        g.setColour (glyph);
    }
    else
    {
        g.setColour (glyph.withAlpha ((juce::uint8)0x40));
        g.drawRoundedRectangle (inner, 4.0f, 1.0f);
        g.setColour (theme::ensureMinimumContrast (glyph, surface1, 0.68f));
    }

    const auto r = area.toNearestInt();
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawFittedText (text, {r.getX() + 3, r.getY() + 1, juce::jmax (r.getWidth() - 6, 0), juce::jmax (r.getHeight() - 2, 0)},
                      juce::Justification::centred, 1);
}
