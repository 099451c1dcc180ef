/*
 * Finds a row colour that stays readable on fills tinted with that same colour. As the backdrop
 * shifts with each candidate, forRow searches step by step, calling backdropFor for every try.
 * Both read the current theme, so results must be fetched again after a theme change.
 */
#include "profile_editor/RowAccentColour.h"

#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeState.h"

namespace RowAccentColour
{
namespace
{
namespace role = trovik::theme::role;
constexpr int rowRoles[] = {role::peach, role::blue, role::mauve, role::mauve, role::teal, role::yellow};
} // namespace

juce::Colour backdropFor (juce::Colour x)
{
    const auto accent = juce::Colour (trovik::theme::getState().accentColour);
    return trovik::theme::roleColour (role::mantle)
        .overlaidWith (x.withAlpha ((juce::uint8)0x21))
        .overlaidWith (accent.withAlpha ((juce::uint8)41))
        .overlaidWith (x.withAlpha ((juce::uint8)0x2E));
}

juce::Colour forRow (int row)
{
    const auto base = trovik::theme::roleColour (rowRoles[juce::jlimit (0, 5, row)]);
    auto c = trovik::theme::adjustForContrast (base, trovik::theme::roleColour (role::mantle), 3.0f);
    // Each try restarts from the base colour, so adjustments do not pile up; only the target
    // contrast climbs, from 3 towards 10. If no try passes, the last colour is returned.
    for (float t = 3.0f; t < 10.0f; t += 0.1f)
    {
        const auto backdrop = backdropFor (c);
        if (trovik::theme::contrastRatio (c, backdrop) >= 2.985f)
            return c;
        c = trovik::theme::adjustForContrast (base, backdrop, t);
    }
    return c;
}
} // namespace RowAccentColour
