/*
 * Paints the card behind a sound's controls and gives its four buttons their icons. The
 * constructor adds no child components. paint reads the highlighted flag and the row colour set by
 * the owner, who must repaint the card after changing the flag.
 */
#include "profile_editor/SoundCard.h"

#include "profile_editor/KitWidgetPainting.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ViewportClip.h"

namespace KitEditorWidgets
{
SoundCard::SoundCard()
{
    defaultButton.iconKind = IconButton::makeDefault;
    playButton.iconKind = IconButton::play;
    recordButton.iconKind = IconButton::record;
    removeButton.iconKind = IconButton::remove;
}

SoundCard::~SoundCard() = default;

void SoundCard::paint (juce::Graphics& g)
{
    using trovik::theme::roleColour;
    namespace role = trovik::theme::role;

    // Comes first because a clip limits only what is drawn after it.
    trovik::theme::clipToViewportVisibleArea (g, *this);
    const auto colour = findColour (juce::Label::textColourId);
    const auto r = KitWidgetPainting::outlineBounds (getWidth(), getHeight());
    const auto mantle = roleColour (role::mantle);

    // The highlight moves the fill 16 percent of the way from mantle to the row's colour.
    g.setColour (highlighted ? mantle.interpolatedWith (colour, 0.16f) : mantle);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (highlighted ? colour : roleColour (role::surface2));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}
} // namespace KitEditorWidgets
