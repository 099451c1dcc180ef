/*
 * Looks up which kit a new instance starts with, accepting the id in a small text file only if a
 * loaded profile has it.
 */
#include "profiles/StartupKit.h"

#include "trovik/core/SafeFiles.h"

namespace DeviceProfiles
{
juce::String readStartupKitId (const std::vector<DeviceProfile>& profiles)
{
    const auto folder = userProfilesFolder();
    if (folder.getFullPathName().isEmpty())
        return {};

    juce::MemoryBlock contents;
    if (trovik::files::readRegularFile (folder.getChildFile ("startup-kit.txt"), 1024, contents) != trovik::files::ReadStatus::ok)
        return {};

    // Ids are compared exactly, so a closing line break would prevent a match.
    const auto id = trovik::files::textFromBytes (contents).trim();
    if (id.isEmpty())
        return {};

    for (const auto& profile : profiles)
        if (profile.id == id)
            return id;

    return {};
}
} // namespace DeviceProfiles
