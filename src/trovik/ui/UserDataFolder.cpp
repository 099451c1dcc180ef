/*
 * Descends one component at a time, so leading, doubled or trailing separators add nothing and an
 * empty path gives the application-data folder itself.
 */
#include "trovik/ui/UserDataFolder.h"

namespace trovik
{
juce::File resolveUserDataFolder (const juce::String& relativePath)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    juce::StringArray components;
    components.addTokens (relativePath, "/\\", {});
    for (const auto& component : components)
        if (component.isNotEmpty())
            folder = folder.getChildFile (component);

    return folder;
}
} // namespace trovik
