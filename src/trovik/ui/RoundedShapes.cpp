/*
 * Draws text editors, popup menus, scroll arrows and resizable frames with rounded corners on top
 * of a base look-and-feel. Text editors are rounded unless they sit directly in an alert window;
 * the other shapes depend on isRoundedStyleActive() and hand over to the base when it returns
 * false. No state is kept here: each drawing call looks its colours up again, so the style follows
 * the popup background colour at the next repaint.
 */
#include "trovik/ui/RoundedShapes.h"

#include "trovik/ui/ThemeState.h"

namespace trovik::theme
{
namespace
{
constexpr float cornerSize = 4.0f;
constexpr float itemCornerSize = 2.0f;
// Follows the inner edge of the menu's outline: the stroke's centre line has radius 4 and lies
// half a pixel in, so its inner edge, 1 pixel in, has radius 3.5.
constexpr float arrowCornerSize = 3.5f;

// The theme's marker alpha (FE) only switches the rounded style on; the fill itself is opaque.
juce::Colour opaqueIfMarked (juce::Colour colour)
{
    // Only exactly FE is changed: a background with alpha 80 stays translucent.
    return colour.getAlpha() == 0xfe ? colour.withAlpha ((juce::uint8)0xff) : colour;
}

bool isInAlertWindow (const juce::TextEditor& editor)
{
    // Only the direct parent counts; an editor nested deeper in an alert window is drawn rounded.
    return dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) != nullptr;
}

juce::Rectangle<float> halfPixelInset (int width, int height)
{
    // Puts the edges on pixel centres so that a 1-pixel stroke fills whole pixels: for width 100
    // the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    return {0.5f, 0.5f, (float)juce::jmax (0, width - 1), (float)juce::jmax (0, height - 1)};
}

void outlineInOverlay (juce::Graphics& g, int width, int height)
{
    g.setColour (roleColour (role::overlay2));
    g.drawRoundedRectangle (halfPixelInset (width, height), cornerSize, 1.0f);
}
} // namespace

template <typename Base>
bool RoundedShapes<Base>::isRoundedStyleActive() const
{
    const auto id = juce::PopupMenu::backgroundColourId;
    // A colour that was never set counts as opaque black, which keeps the base's square style.
    const auto background = this->isColourSpecified (id) ? this->findColour (id) : juce::Colours::black;
    return !background.isOpaque();
}

template <typename Base>
void RoundedShapes<Base>::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (isInAlertWindow (editor))
    {
        Base::fillTextEditorBackground (g, width, height, editor);
        return;
    }

    g.setColour (opaqueIfMarked (editor.findColour (juce::TextEditor::backgroundColourId)));
    g.fillRoundedRectangle (0.0f, 0.0f, (float)width, (float)height, cornerSize);
}

template <typename Base>
void RoundedShapes<Base>::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (isInAlertWindow (editor))
    {
        Base::drawTextEditorOutline (g, width, height, editor);
        return;
    }

    if (!editor.isEnabled())
        return;

    // A focused editor that is read-only keeps the thin outline, as typing has no effect there.
    const bool focused = editor.hasKeyboardFocus (true) && !editor.isReadOnly();
    const auto thickness = focused ? 2.0f : 1.0f;
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    // The path is inset by half the stroke so that nothing is clipped: with thickness 2 and width
    // 100 it runs from 1 to 99.
    g.drawRoundedRectangle (thickness / 2.0f, thickness / 2.0f,
                            juce::jmax (0.0f, (float)width - thickness),
                            juce::jmax (0.0f, (float)height - thickness),
                            cornerSize, thickness);
}

template <typename Base>
void RoundedShapes<Base>::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                              const juce::PopupMenu::Options&)
{
    if (!isRoundedStyleActive())
    {
        this->drawPopupMenuBackground (g, width, height);
        return;
    }

    g.setColour (opaqueIfMarked (this->findColour (juce::PopupMenu::backgroundColourId)));
    g.fillRoundedRectangle (halfPixelInset (width, height), cornerSize);
    outlineInOverlay (g, width, height);
}

template <typename Base>
void RoundedShapes<Base>::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                             const juce::String& text, const juce::String& shortcutKeyText,
                                             const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Separators, inactive items and items without a highlight have nothing to round, so the base
    // draws them in either style.
    if (isSeparator || !isActive || !isHighlighted || !isRoundedStyleActive())
    {
        Base::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                 text, shortcutKeyText, icon, textColour);
        return;
    }

    // Leaves 2 pixels free at the sides and 1 above and below: an item of 120 by 24 at (0, 0) gets
    // a highlight of 116 by 22 at (2, 1).
    const juce::Rectangle<float> highlight ((float)area.getX() + 2.0f, (float)area.getY() + 1.0f,
                                            (float)juce::jmax (0, area.getWidth() - 4),
                                            (float)juce::jmax (0, area.getHeight() - 2));
    g.setColour (this->findColour (juce::PopupMenu::highlightedBackgroundColourId));
    g.fillRoundedRectangle (highlight, itemCornerSize);

    // Drawn as not highlighted so the base's square highlight stays away.
    const auto highlightedText = this->findColour (juce::PopupMenu::highlightedTextColourId);
    // The highlighted text colour is passed explicitly because the base is told there is no
    // highlight; it also takes the place of the item's own textColour.
    Base::drawPopupMenuItem (g, area, false, true, false, isTicked, hasSubMenu,
                             text, shortcutKeyText, icon, &highlightedText);
}

template <typename Base>
void RoundedShapes<Base>::drawPopupMenuUpDownArrowWithOptions (juce::Graphics& g, int width, int height, bool isScrollUpArrow,
                                                               const juce::PopupMenu::Options&)
{
    if (!isRoundedStyleActive())
    {
        this->drawPopupMenuUpDownArrow (g, width, height, isScrollUpArrow);
        return;
    }

    // A band twice the arrow's height, so only the corners on the menu's own edge are rounded.
    juce::Path band;
    // With height 24 the scroll-up band runs from 1 to 47 and the scroll-down band from -23 to 23,
    // so the square end falls outside the arrow's area.
    band.addRoundedRectangle (1.0f, isScrollUpArrow ? 1.0f : (float)(1 - height),
                              (float)juce::jmax (0, width - 2), (float)juce::jmax (0, 2 * height - 2),
                              arrowCornerSize, arrowCornerSize,
                              isScrollUpArrow, isScrollUpArrow, !isScrollUpArrow, !isScrollUpArrow);

    juce::Graphics::ScopedSaveState saved (g);
    // The base still paints the arrow and its background; the clip just cuts off the corners, and
    // the saved state lifts it afterwards.
    g.reduceClipRegion (band);
    this->drawPopupMenuUpDownArrow (g, width, height, isScrollUpArrow);
}

template <typename Base>
void RoundedShapes<Base>::drawResizableFrame (juce::Graphics& g, int width, int height, const juce::BorderSize<int>& border)
{
    if (!isRoundedStyleActive())
    {
        Base::drawResizableFrame (g, width, height, border);
        return;
    }
    // The rounded frame is 1 pixel wide whatever the border's size.
    outlineInOverlay (g, width, height);
}

template <typename Base>
void RoundedShapes<Base>::preparePopupMenuWindow (juce::Component& newWindow)
{
    Base::preparePopupMenuWindow (newWindow);

    // A menu on the desktop stays as JUCE made it: without a transparent window the corners
    // would show whatever the window system leaves there.
    if (isRoundedStyleActive() && newWindow.getParentComponent() != nullptr)
        newWindow.setOpaque (false);
}

// The header declares this instantiation extern, so users of the class link against the one made
// here; another base needs its own pair of lines.
template class RoundedShapes<juce::LookAndFeel_V4>;
} // namespace trovik::theme
