/*
 * Builds each icon as a path in a box of 16 by 16 units, then paints it centred over the button's
 * background and border. Painting picks colours from the toggle, hover, pressed, enabled and focus
 * states, asks iconPath for the shape and for whether to fill or stroke it, and moves the path
 * into place. The icon kind and the toggle state together choose the shape.
 */
#include "profile_editor/IconButton.h"

#include "profile_editor/KitWidgetPainting.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace KitEditorWidgets
{
namespace
{
constexpr float iconSize = 16.0f;

juce::Path starPath()
{
    juce::Path star;
    star.addStar ({8.0f, 8.0f}, 5, 3.4f, 7.0f);
    return star;
}

juce::Path undoArrow()
{
    juce::Path arrow;
    arrow.startNewSubPath (6.0f, 2.0f);
    arrow.lineTo (2.0f, 6.0f);
    arrow.lineTo (6.0f, 10.0f);
    arrow.startNewSubPath (2.0f, 6.0f);
    arrow.lineTo (9.0f, 6.0f);
    arrow.cubicTo (15.0f, 6.0f, 15.0f, 14.0f, 9.0f, 14.0f);
    return arrow;
}

juce::Path binPath()
{
    juce::Path bin;
    bin.startNewSubPath (3.0f, 5.0f);
    bin.lineTo (13.0f, 5.0f);
    bin.startNewSubPath (6.0f, 3.0f);
    bin.lineTo (10.0f, 3.0f);
    bin.startNewSubPath (4.0f, 7.0f);
    bin.lineTo (5.0f, 14.0f);
    bin.lineTo (11.0f, 14.0f);
    bin.lineTo (12.0f, 7.0f);
    return bin;
}

juce::PathStrokeType strokeFor (int kind)
{
    // Star and bin get thinner lines with sharp corners; the arrows get rounded ones.
    if (kind == IconButton::makeDefault || kind == IconButton::remove)
        return {1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt};
    return {1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded};
}
} // namespace

IconButton::~IconButton() = default;

// Writes filled on every call, whatever it held before. The toggle state changes only two icons:
// the star is filled when on, and record turns from a circle into a square. An unknown kind gives
// the undo arrow.
juce::Path IconButton::iconPath (int kind, bool on, bool& filled)
{
    filled = true;
    juce::Path path;
    switch (kind)
    {
        case makeDefault:
            filled = on;
            return starPath();
        case play:
            path.addTriangle (3.0f, 1.0f, 3.0f, 15.0f, 15.0f, 8.0f);
            return path;
        case record:
            if (on)
                path.addRoundedRectangle (3.0f, 3.0f, 10.0f, 10.0f, 2.0f);
            else
                path.addEllipse (2.0f, 2.0f, 12.0f, 12.0f);
            return path;
        case remove:
            filled = false;
            return binPath();
        case redo:
            filled = false;
            path = undoArrow();
            // Mirrors the undo arrow: x becomes 16 - x, so its tip moves from (2, 6) to (14, 6)
            // and stays in the box.
            path.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (iconSize, 0.0f));
            return path;
        default:
            filled = false;
            return undoArrow();
    }
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace KitWidgetPainting;
    const bool on = getToggleState();
    const bool enabled = isEnabled();
    const auto textColour = trovik::theme::roleColour (trovik::theme::role::text);
    const auto r = outlineBounds (getWidth(), getHeight());

    auto base = findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    if (down)
        base = base.interpolatedWith (textColour.withAlpha (base.getAlpha()), 0.16f);
    else if (highlighted)
        base = base.interpolatedWith (textColour.withAlpha (base.getAlpha()), 0.08f);
    g.setColour (enabled ? base : withAlphaScaled (base, 0.45f));
    g.fillRoundedRectangle (r, 4.0f);

    // The focus ring replaces the border, and a disabled button keeps its border even when
    // focused.
    if (enabled && isKeyboardFocusShown (*this))
    {
        g.setColour (trovik::theme::focusOutlineColour());
        g.drawRoundedRectangle (r, 4.0f, 2.0f);
    }
    else
    {
        g.setColour (on ? findColour (juce::TextButton::textColourOnId) : trovik::theme::roleColour (trovik::theme::role::surface2));
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
    }

    auto iconColour = iconKind == record ? trovik::theme::readableRed()
                                         : findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    if (!enabled)
        iconColour = withAlphaScaled (iconColour, 0.35f);

    // With nothing left to draw into, building the path would be wasted work.
    if (g.getClipBounds().isEmpty())
        return;

    const float shift = down ? 1.0f : 0.0f;
    // A button 28 wide puts the icon at x = 6, or at 7 while pressed.
    const auto origin = juce::AffineTransform::translation ((getWidth() - iconSize) / 2.0f + shift, (getHeight() - iconSize) / 2.0f + shift);
    bool filled = true;
    auto path = iconPath (iconKind, on, filled);
    path.applyTransform (origin);
    g.setColour (iconColour);
    if (filled)
        g.fillPath (path);
    else
        g.strokePath (path, strokeFor (iconKind));
}
} // namespace KitEditorWidgets
