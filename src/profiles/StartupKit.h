#pragma once

#include "profiles/DeviceProfile.h"

#include <vector>

namespace DeviceProfiles
{
/** The id that "startup-kit.txt" in the user profile folder names for new plug-in instances,
    trimmed, when one of the profiles has exactly that id; otherwise empty (keep "gm_standard").
    Links, folders, special files and files over 1024 bytes are never read. */
juce::String readStartupKitId (const std::vector<DeviceProfile>& profiles);
} // namespace DeviceProfiles
