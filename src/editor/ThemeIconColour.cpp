/*
 * Works out the icon colour from the current theme on each call, so a stored result goes stale
 * when the theme changes.
 */
#include "editor/ThemeIconColour.h"

#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeState.h"

namespace theme = trovik::theme;

juce::Colour readableLavenderOn (juce::Colour background)
{
    return theme::adjustForContrast (theme::roleColour (theme::mapRoleForAppearance (theme::role::lavender)), background, 4.5f);
}

juce::Colour themeIconColour()
{
    return readableLavenderOn (theme::roleColour (theme::role::mantle));
}
