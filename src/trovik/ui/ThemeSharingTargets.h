#pragma once

#include <JuceHeader.h>

#include <array>
#include <vector>

namespace trovik
{
class ThemeMenu;

/** One of the maker's plug-ins: its settings folder below the user data folder and its name. */
struct ThemeSharingRow
{
    const char* settingsFolder;
    const char* displayName;
};

/** The maker's plug-ins in a fixed order; this product is the second row. */
extern const std::array<ThemeSharingRow, 8> themeSharingTable;

/** Another installed plug-in of the maker whose settings file receives the theme the picker tries. */
struct ThemeSharingTarget
{
    juce::String settingsFolder;
    juce::String displayName;
};

/** The maker's other plug-ins installed for this user, in table order. ownSettingsFolder is this
    product's folder, possibly with a sub-folder that the siblings must have too; a plug-in counts
    when the folder that would hold its settings file exists below baseFolder (the user data
    folder when baseFolder is the default File). */
std::vector<ThemeSharingTarget> findThemeSharingTargets (const juce::String& ownSettingsFolder, const juce::File& baseFolder);

/** The targets for the folders of the menu that opens the picker. */
std::vector<ThemeSharingTarget> findThemeSharingTargets (const ThemeMenu& menu);
} // namespace trovik
