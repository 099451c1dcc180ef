#pragma once

#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeListener.h"
#include "trovik/ui/ThemeListenerList.h"

#include <JuceHeader.h>

#include <array>
#include <memory>

namespace trovik::theme
{
/** The colours of one appearance, copied out of the table. */
struct Palette
{
    std::array<juce::uint32, roleCount> colours{};
    bool isDark = false;
};

/** The user's theme choice: a family index and 0 dark, 1 light or 2 follow the system. */
struct Selection
{
    int family = 0;
    int mode = 0;

    bool operator== (const Selection& other) const { return family == other.family && mode == other.mode; }
    bool operator!= (const Selection& other) const { return !operator== (other); }
};

/** The process-wide theme: every open editor of the product shows this appearance. Message thread only. */
struct State
{
    State();

    Palette palette;
    Selection selection;
    int appearanceIndex = 0;
    int accentRole = role::mauve;
    juce::uint32 accentColour = 0;
    std::unique_ptr<OrderedListenerList> listeners;
};

/** While a theme picker previews themes (this is above 0), no window re-reads the saved selection. */
inline int pickerPreviewCount = 0;

/** The process-wide state, created on first use. */
State& getState();

Palette makePalette (const Appearance& appearance);

/** Stores the selection and switches to the appearance it names; listeners hear only about a
    change of appearance. Families are clamped to the table; modes other than 0 and 2 mean light. */
void applySelection (Selection selection, bool systemIsDark);

/** Reads the "ui" values "theme" and "themeMode"; anything unrecognised gives family 0 and mode 0. */
Selection parseSelection (const juce::var& theme, const juce::var& themeMode);
Selection loadSelection (const SettingsStore& store);

void addListener (Listener* listener);
void removeListener (Listener* listener);

/** Sets the accent colour from the accent role as the current appearance resolves it. */
void refreshAccentColour();
int resolveAccentRole (int accentRole);

/** The role that stands in for teal, sky or lavender in the current appearance's family. */
int mapRoleForAppearance (int colourRole);

/** The current appearance's table record. */
const Appearance& currentAppearance();

/** True when the current appearance's id begins with the given word. */
bool appearanceIdStartsWith (const char* prefix);

/** The current palette's colour of a role. */
juce::Colour roleColour (int colourRole);
} // namespace trovik::theme
