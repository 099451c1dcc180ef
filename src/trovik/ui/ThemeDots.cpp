/*
 * Paints three outlined circles side by side, placed from the left edge x and centred vertically
 * in the band.
 */
#include "trovik/ui/ThemeDots.h"

#include "trovik/ui/ThemeState.h"

namespace trovik
{
void drawThemeDots (juce::Graphics& g, float x, float top, float height)
{
    // The third dot starts at 2 * 9 = 18 and is 7 wide, so the row spans 25, the value
    // themeDotsWidth must keep.
    constexpr float diameter = 7.0f, pitch = 9.0f;
    const auto centreY = top + height * 0.5f;
    const int roles[] = {theme::role::base, theme::role::mauve,
                         theme::mapRoleForAppearance (theme::role::teal)};
    const auto outline =
        theme::roleColour (theme::role::overlay0).withAlpha ((juce::uint8)0xCC);

    for (int k = 0; k < 3; ++k)
    {
        const auto left = x + pitch * (float)k;
        g.setColour (theme::roleColour (roles[k]));
        g.fillEllipse (left, centreY - diameter * 0.5f, diameter, diameter);
        g.setColour (outline);
        g.drawEllipse (left + 0.25f, centreY - 3.25f, 6.5f, 6.5f, 0.75f);
    }
}
} // namespace trovik
