/*
 * Writes a selection to the settings as text, a family id and a mode name, in the form
 * parseSelection reads back.
 */
#include "trovik/ui/ThemeSelectionSaving.h"

namespace trovik::theme
{
namespace
{
const char* modeName (int mode)
{
    switch (mode)
    {
        case 1:
            return "light";
        case 2:
            return "system";
        default:
            return "dark";
    }
}
} // namespace

void saveSelection (const SettingsStore& store, Selection selection,
                    SettingsStore::UnreadableFile whenUnreadable)
{
    // The assertion stops debug builds only; in release the clamp below keeps the table lookup in
    // range.
    jassert (selection.family >= 0 && selection.family < familyCount);
    const juce::String theme =
        families[juce::jlimit (0, familyCount - 1, selection.family)].id;
    const juce::String mode = modeName (selection.mode);

    // One update carries both keys, so theme and mode are not written separately.
    store.updateSection (
        "ui",
        [&] (juce::DynamicObject& ui)
        {
            ui.setProperty ("theme", theme);
            ui.setProperty ("themeMode", mode);
        },
        whenUnreadable);
}
} // namespace trovik::theme
