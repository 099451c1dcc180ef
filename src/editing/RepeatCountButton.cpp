/*
 * Draws the repeat button and runs its menu. A click builds the menu with item ids equal to the
 * counts, and the handler passes a changed count to onRepeatChosen. The button does not update
 * repeatCount itself, so the owner has to set it along with the button text. Colours are looked up
 * from the theme at each paint and each menu opening.
 */
#include "editing/RepeatCountButton.h"

#include "editing/RepeatCountText.h"
#include "editing/SongAreaPainting.h"
#include "engine/SongModel.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/KeyboardNavigationFocus.h"
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"

namespace
{
namespace theme = trovik::theme;

juce::Colour role (int colourRole) { return theme::roleColour (colourRole); }

/** Of the backgrounds a chip shows, the one that shows c least. */
juce::Colour weakestChipBackground (juce::Colour c)
{
    // The list must not be empty, as its first entry is the starting point; on a tie the earlier
    // background stays.
    const auto backgrounds = SongAreaPainting::chipBackgrounds();
    auto weakest = backgrounds[0];
    for (const auto& background : backgrounds)
        if (theme::contrastRatio (c, background) < theme::contrastRatio (c, weakest))
            weakest = background;
    return weakest;
}
} // namespace

RepeatCountButton::RepeatCountButton()
    : juce::Button ("Repeat")
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

RepeatCountButton::~RepeatCountButton() = default;

juce::PopupMenu RepeatCountButton::buildRepeatMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Repeat");
    for (int count = 1; count <= SongMode::maxRepeatCount; ++count)
        menu.addItem (count, repeatCountText (count), true, count == repeatCount);
    return menu;
}

void RepeatCountButton::showRepeatMenu()
{
    // Reapplied at each opening to follow theme changes. The header colour is set afterwards so
    // that it is the value that stands.
    theme::applyToLookAndFeel (menuLookAndFeel);
    menuLookAndFeel.setColour (juce::PopupMenu::headerTextColourId, role (theme::role::text));

    auto menu = buildRepeatMenu();
    // The menu does not own its look and feel, and it is shown after this method's locals are
    // gone, so the look and feel is a member.
    menu.setLookAndFeel (&menuLookAndFeel);
    const auto options = trovik::PopupMenuPlacement::adjustOptions (juce::PopupMenu::Options()
                                                                        .withTargetComponent (this)
                                                                        .withMinimumWidth (80)
                                                                        .withMaximumNumColumns (1)
                                                                        .withStandardItemHeight (24));
    menus.show (std::move (menu), options, makeMenuHandler (*this));
}

std::function<void (int)> RepeatCountButton::makeMenuHandler (RepeatCountButton& button)
{
    return [weak = juce::Component::SafePointer<RepeatCountButton> (&button)] (int result)
    {
        // A dismissed menu reports 0 and is ignored here. The weak pointer is tested before
        // repeatCount is read through it, since the button may be gone by the time the menu
        // closes.
        if (result < 1 || result > SongMode::maxRepeatCount || weak == nullptr || result == weak->repeatCount)
            return;
        // A copy: the chain edit it starts may delete this button.
        if (auto callback = weak->onRepeatChosen)
            callback (result);
    };
}

void RepeatCountButton::clicked()
{
    showRepeatMenu();
}

juce::Colour RepeatCountButton::textColour (bool down) const
{
    if (!isEnabled())
        return role (theme::role::overlay0);

    const auto surface1 = role (theme::role::surface1);
    // A count of 2 or more is set apart in mauve, with a stronger contrast target than the 3.5
    // used for a single pass. The pressed state makes no difference to it.
    if (repeatCount >= 2)
        return theme::adjustForContrast (role (theme::role::mauve), surface1, 4.5f);

    const auto subtext1 = role (theme::role::subtext1);
    if (down)
        return theme::adjustForContrast (subtext1, role (theme::role::surface2), 3.5f);
    // Fitting the text to the background where it shows least makes one colour serve for the
    // different chip backgrounds.
    return theme::adjustForContrast (subtext1, weakestChipBackground (subtext1), 3.5f);
}

void RepeatCountButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The 1 px inset leaves room for the 2 px focus ring, whose stroke is centred on this edge.
    // The size stops at 0 for tiny buttons.
    const juce::Rectangle<float> inner (1.0f, 1.0f, (float)juce::jmax (0, getWidth() - 2), (float)juce::jmax (0, getHeight() - 2));
    const auto focusShown = trovik::KeyboardNavigationFocus::active && isEnabled() && hasKeyboardFocus (true);

    if (highlighted || down || focusShown)
    {
        g.setColour (role (down ? theme::role::surface2 : theme::role::surface1));
        g.fillRoundedRectangle (inner, 4.0f);
    }

    // The focus ring takes precedence, so a button both focused and hovered gets one outline.
    if (focusShown)
    {
        g.setColour (role (theme::mapRoleForAppearance (theme::role::lavender)));
        g.drawRoundedRectangle (inner, 4.0f, 2.0f);
    }
    else if (highlighted)
    {
        g.setColour (role (theme::role::overlay2));
        g.drawRoundedRectangle (inner, 4.0f, 1.0f);
    }

    g.setColour (textColour (down));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawFittedText (getButtonText(), inner.toNearestInt(), juce::Justification::centred, 1);
}
