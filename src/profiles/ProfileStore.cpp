/*
 * Maps profile ids to files in the user folder and reads a stored profile back to compute its
 * revision. The chain goes from a checked id to a path, a size-limited read, a parse and a hash,
 * and an empty text at any step means there is no usable stored profile.
 */
#include "profiles/ProfileStore.h"

#include "profiles/ProfileValidation.h"
#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"
#include "trovik/ui/UserDataFolder.h"

namespace DeviceProfiles
{
bool isValidUserProfileId (const juce::String& id)
{
    return id.isNotEmpty() && id.length() <= 128 && id.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-");
}

juce::File userProfileFile (const juce::String& id)
{
    const auto folder = userProfilesFolder();
    // Does not check the id itself, so callers holding an id from outside must run
    // isValidUserProfileId first.
    return folder.getFullPathName().isEmpty() ? juce::File() : folder.getChildFile (id + ".json");
}

juce::String storedProfileRevision (const juce::String& id)
{
    // The id becomes a path: anything but a plain id could point outside the folder.
    if (!isValidUserProfileId (id))
        return {};

    const auto file = userProfileFile (id);
    if (file.getFullPathName().isEmpty())
        return {};

    juce::MemoryBlock contents;
    constexpr juce::int64 maximumBytes = 4 * 1024 * 1024; // as the catalog reads user files
    if (trovik::files::readRegularFile (file, maximumBytes, contents) != trovik::files::ReadStatus::ok || contents.isEmpty())
        return {};

    juce::var json;
    // The length is passed because the block has no closing zero; the size limit keeps it within
    // int.
    if (trovik::json::parse (juce::String::fromUTF8 (static_cast<const char*> (contents.getData()), (int)contents.getSize()), json).failed() || !json.isObject())
        return {};

    const auto stored = parseOutputProfile (json);
    // On a file system that ignores letter case, "Kit" also opens "kit.json"; the exact comparison
    // rejects it.
    if (stored.id != id)
        return {};

    return profileRevision (stored);
}

bool storedProfileMatchesRevision (const DeviceProfile& profile, const juce::String& expectedRevision)
{
    const auto stored = storedProfileRevision (profile.id);
    // Without the first test, a missing file would match an empty expected revision.
    return stored.isNotEmpty() && stored.equalsIgnoreCase (expectedRevision);
}

trovik::UserLock makeProfileStoreLock()
{
    return trovik::UserLock (trovik::resolveUserDataFolder ("TROVIK/Vexla"), "trovik-vexla-device-profile-store-v1");
}
} // namespace DeviceProfiles
