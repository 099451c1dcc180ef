#include "trovik/ui/ThemeSharingTargets.h"

#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/ThemeMenu.h"

namespace trovik
{
const std::array<ThemeSharingRow, 8> themeSharingTable{{
    {"TROVIK/Orvane", "Orvane"},
    {"TROVIK/Vexla", "Vexla"},
    {"TROVIK/Kessik", "Kessik"},
    {"TROVIK/Brundl", "Brundl"},
    {"TROVIK/Tamlo", "Tamlo"},
    {"TROVIK/Syrrel", "Syrrel"},
    {"TROVIK/Pelvo", "Pelvo"},
    {"TROVIK/Drevan", "Drevan"},
}};

std::vector<ThemeSharingTarget> findThemeSharingTargets (const juce::String& own, const juce::File& baseFolder)
{
    // Every row is tried and the last match decides, so the suffix is the part of our folder
    // below the product folder that matched.
    bool found = false;
    juce::String suffix;
    for (const auto& row : themeSharingTable)
    {
        const juce::String rowFolder = juce::CharPointer_UTF8 (row.settingsFolder);
        if (own == rowFolder || own.startsWith (rowFolder + "/"))
        {
            suffix = own.substring (rowFolder.length());
            found = true;
        }
    }

    std::vector<ThemeSharingTarget> targets;
    if (!found)
        return targets;

    for (const auto& row : themeSharingTable)
    {
        const auto folder = juce::String (juce::CharPointer_UTF8 (row.settingsFolder)) + suffix;
        if (folder == own)
            continue;

        // The plug-in has run here when its settings folder exists; the file itself may not yet.
        if (SettingsStore (folder, baseFolder).getSettingsFile().getParentDirectory().isDirectory())
            targets.push_back ({folder, juce::CharPointer_UTF8 (row.displayName)});
    }
    return targets;
}

std::vector<ThemeSharingTarget> findThemeSharingTargets (const ThemeMenu& menu)
{
    return findThemeSharingTargets (menu.getSettingsFolder(), menu.getBaseFolder());
}
} // namespace trovik
