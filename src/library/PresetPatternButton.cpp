/*
 * Draws one card of the pattern list and sorts its mouse input into click, double click and
 * context menu. The owner sets the callbacks and the isSelected, isCurrent and showCategory flags
 * and repaints the card, which only reads those flags. Painting goes from the fill through the
 * outline and step strip to the badge and text, with positions for the strip and badge from
 * PresetBrowserGeometry. The fill is worked out first because the badge and the current card's
 * name adapt their text colour to it.
 */
#include "library/PresetBrowserGeometry.h"
#include "library/PresetSelectOverlay.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ViewportClip.h"

namespace
{
namespace theme = trovik::theme;

/** The right button, or Ctrl with the left one. */
bool isPopupMenuClick (const juce::ModifierKeys& mods)
{
    return mods.isRightButtonDown() || (mods.isCtrlDown() && mods.isLeftButtonDown());
}

juce::Colour accent()
{
    return juce::Colour (theme::getState().accentColour);
}

// Selected wins over current, and current over plain. Hovering changes only unselected cards,
// while pressing tints every card, on top of any hover tint.
juce::Colour cardFill (const PresetSelectOverlay::PatternButton& card, bool highlighted, bool down)
{
    const auto text = theme::roleColour (theme::role::text);
    auto fill = card.isSelected  ? theme::roleColour (theme::role::surface1)
                : card.isCurrent ? theme::roleColour (theme::role::surface0).overlaidWith (accent().withAlpha ((juce::uint8)0x1A))
                                 : theme::roleColour (theme::role::surface0);
    if (highlighted && !card.isSelected)
        fill = theme::blendToward (fill, text, 0.06f);
    if (down)
        fill = theme::blendToward (fill, text, 0.16f);
    return fill;
}

/** A lane's value at a step: kick, snare, or the louder of the two hats. */
int laneVelocity (const PresetSelectOverlay::PatternPreview& preview, int lane, int step)
{
    if (lane < 2)
        return preview.velocities[(size_t)lane][(size_t)step];
    // Rows 4 and 5 are the closed and open hat, which share the third lane.
    return juce::jmax (preview.velocities[4][(size_t)step], preview.velocities[5][(size_t)step]);
}

juce::Colour cellColour (int velocity, bool selected)
{
    // Silent steps get a colour too, so the strip shows the pattern's length as well as its hits.
    if (velocity <= 0)
        return selected ? theme::roleColour (theme::role::surface2).withAlpha ((juce::uint8)0x8C) : theme::roleColour (theme::role::surface1);
    // A selected card tells loudness apart by hue, from 100 and from 120; other cards use a single
    // hue at three strengths.
    if (selected)
        return velocity >= 120   ? theme::roleColour (theme::role::mauve)
               : velocity >= 100 ? theme::distinctHighlightColour()
                                 : theme::roleColour (theme::role::teal);

    const auto subtext0 = theme::roleColour (theme::role::subtext0);
    const auto factor = velocity >= 120 ? 1.0f : velocity >= 100 ? 0.72f
                                                                 : 0.45f;
    // Scales the colour's own alpha: from 255, a velocity of 100 to 119 gives 184 and a quieter
    // hit 115.
    return subtext0.withAlpha ((juce::uint8)juce::jmin (255, juce::roundToInt ((float)subtext0.getAlpha() * factor)));
}

void paintBadge (juce::Graphics& g, juce::Rectangle<int> badge, juce::Colour fill)
{
    const auto blue = theme::roleColour (theme::role::blue);
    const auto area = badge.toFloat();
    g.setColour (blue.withAlpha ((juce::uint8)0x29));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (blue.withAlpha ((juce::uint8)0xC7));
    g.drawRoundedRectangle (area, 4.0f, 1.1f);
    // The text colour is adjusted against the card's fill, since the badge's own tint is mostly
    // transparent.
    g.setColour (theme::adjustForContrast (blue, fill, 4.5f));
    g.setFont (juce::Font (8.5f, juce::Font::bold));
    g.drawFittedText ("USER", badge, juce::Justification::centred, 1);
}
} // namespace

PresetSelectOverlay::PatternButton::PatternButton (int index, const juce::String& patternName, const juce::String& patternCategory,
                                                   const PatternPreview& patternPreview)
    : juce::TextButton (patternName),
      libraryIndex (index),
      name (patternName),
      category (patternCategory),
      preview (patternPreview)
{
    setButtonText (patternName);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The keyboard focus stays where it was, so clicking a card does not interrupt typing in the
    // search box or the arrow keys.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

PresetSelectOverlay::PatternButton::~PatternButton() = default;

void PresetSelectOverlay::PatternButton::mouseDown (const juce::MouseEvent& e)
{
    // The button's own mouseDown is left out here, so the card does not enter the pressed state
    // while its menu opens. Cards without a menu fall through to it.
    if (isPopupMenuClick (e.mods) && preview.isUserPattern && onContextMenu)
    {
        suppressNextClick = true;
        onContextMenu();
        return;
    }
    juce::TextButton::mouseDown (e);
}

void PresetSelectOverlay::PatternButton::mouseUp (const juce::MouseEvent& e)
{
    // The flag covers a press that opened the menu even if Ctrl is let go before the mouse button.
    // The second test covers popup clicks on cards that have no menu.
    if (suppressNextClick || isPopupMenuClick (e.mods))
    {
        // No click; the look of a normal press it may have begun is undone.
        suppressNextClick = false;
        setState (isMouseOver() ? buttonOver : buttonNormal);
        return;
    }
    juce::TextButton::mouseUp (e);
}

void PresetSelectOverlay::PatternButton::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double click with the right button or Ctrl must not choose the pattern.
    if (!isPopupMenuClick (e.mods) && onDoubleClick)
        onDoubleClick();
}

void PresetSelectOverlay::PatternButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const int w = getWidth(), h = getHeight();
    // The half-pixel inset centres a 1 px outline on whole pixels, so it stays sharp and inside
    // the card.
    const juce::Rectangle<float> bounds (0.5f, 0.5f, (float)juce::jmax (0, w - 1), (float)juce::jmax (0, h - 1));

    theme::clipToViewportVisibleArea (g, *this);

    const auto fill = cardFill (*this, highlighted, down);
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 4.0f);

    if (isSelected)
    {
        g.setColour (accent());
        // A 3 px accent bar at the left edge, 6 px short of the outline at both ends: on a 38 px
        // card it runs from 6.5 to 31.5.
        g.fillRoundedRectangle (0.5f, 6.5f, 3.0f, (float)juce::jmax (0, h - 13), 1.5f);
        g.drawRoundedRectangle (bounds, 4.0f, 1.4f);
    }
    else
    {
        g.setColour (theme::roleColour (isCurrent ? theme::role::overlay2 : theme::role::surface1));
        g.drawRoundedRectangle (bounds, 4.0f, 1.0f);
    }

    // The strip's cells are placed from the same layout that gives the text width, so name and
    // strip do not overlap at normal card widths.
    const auto layout = PresetBrowserGeometry::cardLayout (w, h, preview.length, preview.isUserPattern);
    for (int lane = 0; lane < 3; ++lane)
        for (int column = 0; column < layout.columns; ++column)
        {
            g.setColour (cellColour (laneVelocity (preview, lane, column), isSelected));
            g.fillRoundedRectangle (PresetBrowserGeometry::cardCell (layout, lane, column), 1.0f);
        }

    if (preview.isUserPattern)
        paintBadge (g, layout.badge, fill);

    // The current card's accent is adjusted against the fill in use, including any hover or press
    // tint.
    const auto nameColour = isSelected  ? theme::readableTextOnSurface1()
                            : isCurrent ? theme::adjustForContrast (accent(), fill, 4.5f)
                                        : theme::roleColour (theme::role::text);
    const juce::Font nameFont (12.5f, isSelected ? juce::Font::bold : juce::Font::plain);
    g.setColour (nameColour);
    g.setFont (nameFont);
    if (showCategory && category.isNotEmpty())
    {
        // The two lines take 17 + 15 = 32 px and are centred together: on a 38 px card the name
        // starts at 3 and the category at 20. The left edge of 12 matches cardTextLeft in the
        // geometry, from which the badge's place is worked out.
        const int top = (h - 32) / 2;
        g.drawFittedText (name, {12, top, layout.textWidth, 17}, juce::Justification::bottomLeft, 1);
        g.setColour (theme::roleColour (theme::role::subtext0));
        g.setFont (juce::Font (10.5f, juce::Font::plain));
        g.drawFittedText (category, {12, top + 17, layout.textWidth, 15}, juce::Justification::topLeft, 1);
    }
    else
    {
        g.drawFittedText (name, {12, 0, layout.textWidth, h}, juce::Justification::centredLeft, 1);
    }
}
