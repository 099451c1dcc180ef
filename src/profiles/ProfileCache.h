#pragma once

#include "profiles/DeviceProfile.h"

#include <vector>

namespace DeviceProfiles
{
/** A cheap text that changes whenever the user profile folder may hold other profiles: the
    store's write counter, then per "*.json" file its name, size, modification time, link flag,
    inode and status-change time. Reads metadata only, never file contents. */
juce::String profileFolderSignature();

/** The kit editor's copy of the profile list, reloaded only when the folder signature changed
    since the last load. Used on the message thread only. */
struct ProfileCache
{
    /** Reloads the profiles when nothing was loaded yet or the signature differs from the last
        load's; then adds 1 to the revision. */
    void refreshIfChanged();

    std::vector<DeviceProfile> cachedProfiles;
    juce::String cachedProfilesSignature;
    juce::uint64 cachedProfilesRevision = 0; ///< 0 until the first load, then 1 more per load
};
} // namespace DeviceProfiles
