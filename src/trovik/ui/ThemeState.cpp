/*
 * Holds the one theme state of the process and derives palette, accent colour and role substitutes
 * from it. A selection is parsed from settings, then applySelection turns it into an index into
 * the appearance table, refreshes what depends on it and tells the listeners. The role functions
 * read the current appearance's id, so their answers change with each switch.
 */
#include "trovik/ui/ThemeState.h"

#include <cstring>

namespace trovik::theme
{
// The accent is read straight from the palette, which is declared earlier and so is ready. Calling
// refreshAccentColour here would re-enter getState while its static is still being constructed.
State::State()
    : palette (makePalette (appearances[0])),
      accentColour (palette.colours[role::mauve])
{
}

State& getState()
{
    static State state;
    return state;
}

Palette makePalette (const Appearance& appearance)
{
    Palette result;
    result.colours = appearance.colours;
    result.isDark = appearance.isDark != 0;
    return result;
}

void applySelection (Selection selection, bool systemIsDark)
{
    auto& state = getState();
    const auto family = juce::jlimit (0, familyCount - 1, selection.family);
    // Stored before the early return, so moving from dark to system on a dark desktop is
    // remembered although listeners hear nothing.
    state.selection = {family, selection.mode};

    const auto dark = selection.mode == 2 ? systemIsDark : selection.mode == 0;
    // Each family has two neighbouring entries, dark then light: family 3 gives 6 for dark and 7
    // for light.
    const auto index = family * 2 + (dark ? 0 : 1);
    if (index == state.appearanceIndex)
        return;

    // The index and palette must be set before the accent refresh, which reads both, and listeners
    // come last so that they see a finished state.
    state.appearanceIndex = index;
    state.palette = makePalette (appearances[index]);
    refreshAccentColour();

    if (state.listeners != nullptr)
        state.listeners->callThemeChanged();
}

Selection parseSelection (const juce::var& theme, const juce::var& themeMode)
{
    const auto themeText = theme.toString();
    const auto modeText = themeMode.toString();

    Selection result;
    // Family 0 is the fallback, so its own id needs no entry of its own.
    for (int family = 1; family < familyCount; ++family)
        if (themeText == families[family].id)
            result.family = family;

    if (modeText == "light")
        result.mode = 1;
    else if (modeText == "system")
        result.mode = 2;

    return result;
}

Selection loadSelection (const SettingsStore& store)
{
    return parseSelection (store.getProperty ("ui", "theme"), store.getProperty ("ui", "themeMode"));
}

void addListener (Listener* listener)
{
    auto& state = getState();
    if (state.listeners == nullptr)
        state.listeners = std::make_unique<OrderedListenerList>();
    state.listeners->add (listener);
}

// Before the first addListener there is no list, and removal does nothing.
void removeListener (Listener* listener)
{
    if (auto& listeners = getState().listeners)
        listeners->remove (listener);
}

// Run this again after changing accentRole or the appearance, as accentColour is a stored copy.
void refreshAccentColour()
{
    auto& state = getState();
    state.accentColour = state.palette.colours[(size_t)resolveAccentRole (state.accentRole)];
}

const Appearance& currentAppearance()
{
    return appearances[getState().appearanceIndex];
}

bool appearanceIdStartsWith (const char* prefix)
{
    return std::strncmp (currentAppearance().id, prefix, std::strlen (prefix)) == 0;
}

// The role is not range-checked; it must be a valid index into the palette.
juce::Colour roleColour (int colourRole)
{
    return juce::Colour (getState().palette.colours[(size_t)colourRole]);
}

// In these three families every accent role gives mauve; elsewhere only teal, sky and lavender can
// be replaced.
int resolveAccentRole (int accentRole)
{
    if (appearanceIdStartsWith ("retro") || appearanceIdStartsWith ("cupertino") || appearanceIdStartsWith ("redmond"))
        return role::mauve;

    return mapRoleForAppearance (accentRole);
}

int mapRoleForAppearance (int colourRole)
{
    struct Substitutes
    {
        const char* prefixes[2];
        int teal, sky, lavender;
    };

    // First matching family decides; the catppuccin and tokyo-night families keep their roles.
    static constexpr Substitutes table[] = {
        {{"cupertino", "redmond"}, role::mauve, role::mauve, role::mauve},
        {{"retro", nullptr}, role::blue, role::sky, role::lavender},
        {{"dracula", "alucard"}, role::sky, role::sky, role::lavender},
        {{"rose-pine", nullptr}, role::sky, role::sky, role::mauve},
        {{"solarized", nullptr}, role::teal, role::teal, role::blue},
        {{"gruvbox", "everforest"}, role::teal, role::blue, role::blue},
    };

    if (colourRole != role::teal && colourRole != role::sky && colourRole != role::lavender)
        return colourRole;

    for (const auto& entry : table)
    {
        for (const auto* prefix : entry.prefixes)
        {
            // Null fills the unused second prefix and must be skipped before strlen sees it. In a
            // retro appearance, teal becomes blue while sky and lavender stay.
            if (prefix != nullptr && appearanceIdStartsWith (prefix))
                return colourRole == role::teal ? entry.teal : colourRole == role::sky ? entry.sky
                                                                                       : entry.lavender;
        }
    }

    return colourRole;
}
} // namespace trovik::theme
