/*
 * Builds the popup that offers the zoom steps and the OpenGL switch together, and passes a picked
 * item on to the control that owns the setting. showMenu builds a fresh menu each time, and its
 * callback hands the chosen id to applyMenuResult. attachToHeader sets headerMode, which
 * paintButton reads to choose between the flat header look and the ordinary button look. The
 * scaling and OpenGL controls are held by reference and pointer, so they must stay alive while
 * this button is in use.
 */
#include "trovik/ui/DisplayMenu.h"

#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeMenu.h"
#include "trovik/ui/ThemeState.h"

namespace trovik
{
DisplayMenu::DisplayMenu (EditorScaling& scalingToOffer, ThemeMenu& menu, OpenGLRendering* openGLSwitch)
    : scaling (scalingToOffer),
      themeMenu (menu),
      openGL (openGLSwitch),
      themeButton (menu)
{
    setName ("Display");
    setButtonText ("Display");
    setTooltip ("UI size and rendering. Drag the bottom-right corner to resize.");
    onClick = [this]
    { showMenu(); };
    theme::addListener (this);
}

DisplayMenu::~DisplayMenu()
{
    theme::removeListener (this);
    // An open popup draws with menuLookAndFeel, a member of this button, so it has to go before
    // the members do.
    menus.dismiss();
    // The theme button is a member here but a child of this button's parent, so it leaves that
    // parent before it is destroyed.
    if (auto* holder = themeButton.getParentComponent())
        holder->removeChildComponent (&themeButton);
}

juce::PopupMenu DisplayMenu::buildMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("UI size");
    scaling.addZoomItems (menu);
    if (openGL != nullptr)
    {
        menu.addSeparator();
        menu.addItem (openGLItemId, "OpenGL rendering", true, openGL->isOpenGLEnabled());
    }
    return menu;
}

void DisplayMenu::showMenu()
{
    menuLookAndFeel.refresh (*this);
    const auto options = PopupMenuPlacement::adjustOptions (juce::PopupMenu::Options()
                                                                .withTargetComponent (this)
                                                                .withMaximumNumColumns (1)
                                                                .withStandardItemHeight (24));
    auto menu = buildMenu();
    menu.setLookAndFeel (&menuLookAndFeel);
    // The result arrives after showMenu has returned, when this button may already be deleted; the
    // SafePointer is then null and the pick is dropped.
    menus.show (std::move (menu), options, [button = juce::Component::SafePointer<DisplayMenu> (this)] (int result)
                {
                    if (button == nullptr)
                        return;
                    button->applyMenuResult (result);
                    // The flat style keeps its highlight while the menu is open, so both opening
                    // and closing need a repaint.
                    button->repaint(); });
    repaint();
}

void DisplayMenu::applyMenuResult (int itemId)
{
    // A dismissed menu reports 0, which matches neither branch.
    if (itemId == openGLItemId && openGL != nullptr)
        openGL->setEnabled (!openGL->isOpenGLEnabled(), true);
    else if (itemId >= 1000)
        scaling.applyMenuResult (itemId);
}

void DisplayMenu::attachToHeader()
{
    headerMode = true;
    scaling.setVisible (false);
    themeMenu.setVisible (false);
    if (openGL != nullptr)
        openGL->setVisible (false);

    auto* parent = getParentComponent();
    // Every layout may call this: with the same parent nothing is added again, and without a
    // parent the theme button waits for a later call.
    if (parent != nullptr && themeButton.getParentComponent() != parent)
    {
        themeButton.setVisible (true);
        parent->addAndMakeVisible (themeButton);
    }
}

void DisplayMenu::themeChanged()
{
    repaint();
}

void DisplayMenu::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto textColour = findColour (juce::TextButton::textColourOffId);
    auto& lookAndFeel = getLookAndFeel();

    if (headerMode)
    {
        if (down || highlighted || menus.isOpen())
        {
            const auto surface1 = theme::roleColour (theme::role::surface1);
            g.setColour (surface1);
            g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
            // The fill has replaced the header background behind the text, so the colour is
            // checked again against surface1.
            textColour = theme::adjustForContrast (textColour, surface1, 4.5f);
        }
    }
    else
    {
        lookAndFeel.drawButtonBackground (g, *this, findColour (getToggleState() ? buttonOnColourId : buttonColourId),
                                          highlighted, down);
        if (down)
            textColour = textColour.withMultipliedAlpha (0.75f);
        else if (highlighted)
            textColour = textColour.withMultipliedAlpha (0.9f);
    }

    if (!isEnabled())
        textColour = textColour.withMultipliedAlpha (0.5f);

    // Both header buttons share one font.
    g.setFont (lookAndFeel.getTextButtonFont (headerMode ? static_cast<juce::TextButton&> (themeButton) : *this, getHeight()));
    g.setColour (textColour);
    const auto inset = headerMode ? 4 : 8;
    g.drawFittedText (getButtonText(), getLocalBounds().reduced (inset, 0),
                      headerMode ? juce::Justification::centredLeft : juce::Justification::centred, 1);

    drawFocusRing (g, 4.0f);
}
} // namespace trovik
