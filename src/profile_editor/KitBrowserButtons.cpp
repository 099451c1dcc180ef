/*
 * Draws and drives the buttons of a kit list: category buttons, kit buttons and the favourite star
 * inside each kit button. Clicks, double clicks and popup clicks leave through callbacks, and the
 * owner brings the result back with setSelected and setFavorite, which change the toggle states
 * without sending notifications. A star's look depends on the hover and focus of its parent, so
 * the kit button repaints it when these change. A kit button that gains focus also scrolls itself
 * into view.
 */
#include "profile_editor/KitBrowserButtons.h"

#include "profile_editor/KitBrowserLayout.h"
#include "trovik/ui/KeyboardNavigationFocus.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ViewportClip.h"

namespace KitBrowserWidgets
{
namespace
{
namespace role = trovik::theme::role;
using trovik::theme::roleColour;

constexpr float disabledAlpha = 0.48f;

juce::Colour accentColour() { return juce::Colour (trovik::theme::getState().accentColour); }

juce::Colour dimmedWhenDisabled (juce::Colour c, const juce::Component& component)
{
    if (component.isEnabled())
        return c;
    // Scales the colour's own alpha, so a translucent colour stays translucent: 255 becomes 122,
    // and 100 becomes 48.
    return c.withAlpha ((juce::uint8)juce::jmin (255, juce::roundToInt (c.getAlpha() * disabledAlpha)));
}

juce::Rectangle<float> insetBy (const juce::Component& c, float inset)
{
    // Sizes stop at zero, so a button narrower than twice the inset gives an empty rectangle, not
    // a negative one.
    return {inset, inset, juce::jmax ((float)c.getWidth() - 2.0f * inset, 0.0f), juce::jmax ((float)c.getHeight() - 2.0f * inset, 0.0f)};
}

bool isPopupClick (const juce::MouseEvent& e) { return e.mods.isPopupMenu(); }
} // namespace

bool showsFocusRing (const juce::Component& component, bool includeChildren)
{
    return trovik::KeyboardNavigationFocus::active && component.isEnabled() && component.hasKeyboardFocus (includeChildren);
}

void scrollIntoView (juce::Viewport& viewport, juce::Component& component)
{
    auto* viewed = viewport.getViewedComponent();
    // The component may sit at any depth below the viewed one; if it is outside, the viewport
    // stays where it is.
    if (viewed == nullptr || !viewed->isParentOf (&component))
        return;
    // Converted to the viewed component's coordinates, which the view position uses too, so the
    // two can be compared even when the component is nested.
    const auto area = viewed->getLocalArea (&component, component.getLocalBounds());
    const int top = KitBrowserLayout::viewTopShowing (area.getY(), area.getHeight(), viewport.getViewPositionY(), viewport.getViewHeight());
    // The horizontal position goes back to 0 each time.
    viewport.setViewPosition (0, top);
}

void FocusButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The ring comes last so that the button's own background does not cover it.
    juce::TextButton::paintButton (g, highlighted, down);
    if (!showsFocusRing (*this, true))
        return;
    g.setColour (trovik::theme::focusOutlineColour());
    g.drawRoundedRectangle (insetBy (*this, 1.0f), 4.0f, 2.0f);
}

// Return and space without modifiers call onClick directly, leaving the toggle state alone. The
// key counts as used even when onClick is empty, so it does not travel on to the kit button around
// the star. With a modifier held, the text button decides.
bool FavoriteButton::keyPressed (const juce::KeyPress& key)
{
    const bool activates = key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::spaceKey;
    if (activates && !key.getModifiers().isAnyModifierKeyDown())
    {
        if (onClick)
            onClick();
        return true;
    }
    return juce::TextButton::keyPressed (key);
}

void FavoriteButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto* kitButton = getParentComponent();
    const bool on = getToggleState();
    // A star that is off appears only while the pointer or a focus ring is on it or its kit
    // button. When hidden it merely draws nothing: it keeps its bounds and still takes clicks.
    const bool visible = on || highlighted || showsFocusRing (*this, false) || (kitButton != nullptr && (kitButton->isMouseOver (true) || showsFocusRing (*kitButton, true)));
    if (!visible)
        return;

    if (highlighted || down)
    {
        g.setColour (roleColour (role::surface1));
        g.fillRoundedRectangle (insetBy (*this, 3.0f), 4.0f);
    }

    juce::Path star;
    star.addStar (getLocalBounds().toFloat().getCentre(), 5, 3.4f, 7.0f, 0.0f);
    g.setColour (dimmedWhenDisabled (on ? accentColour() : roleColour (role::subtext1), *this));
    if (on)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (showsFocusRing (*this, false))
    {
        g.setColour (trovik::theme::focusOutlineColour());
        g.drawRoundedRectangle (insetBy (*this, 2.0f), 4.0f, 1.0f);
    }
}

// The kit is read only here; id, name and origin are copied, so later changes to the profile do
// not reach the button. It starts without the favourite mark, and the owner has to call
// setFavorite for the start-up kit.
KitButton::KitButton (const DeviceProfiles::DeviceProfile& kit, bool selected)
    : juce::TextButton (kit.name), kitId (kit.id), isIncluded (kit.isFactory)
{
    setComponentID ("kit-choice-" + kit.id);
    auto tip = juce::String (isIncluded ? "Included kit" : "My kit") + "\n" + kit.name;
    if (kit.vendor.isNotEmpty())
        tip << "\n"
            << kit.vendor;
    if (kit.description.isNotEmpty())
        tip << "\n"
            << kit.description;
    setTooltip (tip);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);

    favoriteButton.setComponentID ("kit-startup-favorite-" + kit.id);
    favoriteButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The click is only reported. The star changes when setFavorite is called, so it does not show
    // a choice the owner has not made.
    favoriteButton.onClick = [this]
    {
        if (onFavoriteClicked)
            onFavoriteClicked();
    };
    addAndMakeVisible (favoriteButton);

    setFavorite (false);
    setSelected (selected);
}

KitButton::~KitButton() = default;

void KitButton::setSelected (bool selected)
{
    setToggleState (selected, juce::dontSendNotification);
    // The title, which screen readers announce, contains the selection state, so it is rebuilt
    // after the toggle state is set.
    setTitle (getName() + (isIncluded ? ", Included" : ", My kits") + (getToggleState() ? ", selected kit" : ", select kit"));
}

void KitButton::setFavorite (bool favorite)
{
    favoriteButton.setToggleState (favorite, juce::dontSendNotification);
    favoriteButton.setTitle ((favorite ? "Clear startup favorite: " : "Use at startup: ") + getName());
    favoriteButton.setTooltip (favorite ? "Startup kit. Click to return to General MIDI for new instances."
                                        : "Use this kit when opening a new Vexla instance.");
}

void KitButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::TextButton::mouseEnter (e);
    favoriteButton.repaint();
}

void KitButton::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);
    favoriteButton.repaint();
}

void KitButton::mouseDown (const juce::MouseEvent& e)
{
    // A popup click never reaches the base class, so the button is neither pressed nor clicked by
    // it; mouseUp leaves out the same clicks to match.
    if (!isPopupClick (e))
    {
        juce::TextButton::mouseDown (e);
        return;
    }
    if (onContextMenu)
        onContextMenu ({e.getScreenPosition().x, e.getScreenPosition().y, 1, 1});
}

void KitButton::mouseUp (const juce::MouseEvent& e)
{
    if (!isPopupClick (e))
        juce::TextButton::mouseUp (e);
}

void KitButton::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!isPopupClick (e) && onDoubleClick)
        onDoubleClick();
}

void KitButton::focusGained (FocusChangeType cause)
{
    juce::TextButton::focusGained (cause);
    favoriteButton.repaint();
    // Moving through the list by keyboard could otherwise put the focus on a kit outside the
    // visible part. Outside a viewport nothing scrolls.
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        scrollIntoView (*viewport, *this);
}

void KitButton::focusLost (FocusChangeType cause)
{
    juce::TextButton::focusLost (cause);
    favoriteButton.repaint();
}

void KitButton::resized()
{
    favoriteButton.setBounds (KitBrowserLayout::starBounds (getWidth(), getHeight()));
}

void KitButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    trovik::theme::clipToViewportVisibleArea (g, *this);
    const bool selected = getToggleState();

    auto fill = roleColour (selected || highlighted ? role::surface1 : role::mantle);
    if (down)
        fill = fill.interpolatedWith (roleColour (role::text).withAlpha (fill.getAlpha()), 0.16f);
    // Half a pixel in on each side, so the one-pixel border falls on whole pixels: a width of 100
    // spans 0.5 to 99.5.
    const auto box = insetBy (*this, 0.5f).withSize (juce::jmax ((float)getWidth() - 1.0f, 0.0f), juce::jmax ((float)getHeight() - 1.0f, 0.0f));
    g.setColour (dimmedWhenDisabled (fill, *this));
    g.fillRoundedRectangle (box, 4.0f);

    // Focus on the star counts too, so the kit it belongs to stays outlined while the star has the
    // keyboard.
    if (showsFocusRing (*this, true))
    {
        g.setColour (dimmedWhenDisabled (trovik::theme::focusOutlineColour(), *this));
        g.drawRoundedRectangle (box, 4.0f, 2.0f);
    }
    else
    {
        g.setColour (dimmedWhenDisabled (selected ? accentColour() : roleColour (role::surface2), *this));
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
    }

    const auto textColour = highlighted || selected ? trovik::theme::readableTextOnSurface1() : roleColour (role::text);
    g.setColour (dimmedWhenDisabled (textColour, *this));
    g.setFont (selected ? juce::Font (13.0f, juce::Font::bold) : juce::Font (12.5f));
    g.drawText (getButtonText(), KitBrowserLayout::nameArea (getWidth(), getHeight(), isIncluded), juce::Justification::centredLeft, true);

    // Kits that are not included get an accent dot. In a button of 200 by 30 it covers x 156 to
    // 163 and y 12 to 19.
    if (!isIncluded)
    {
        g.setColour (dimmedWhenDisabled (accentColour(), *this));
        g.fillEllipse ((float)getWidth() - 44.0f, (float)(getHeight() / 2 - 3), 7.0f, 7.0f);
    }
}
} // namespace KitBrowserWidgets
