#pragma once

#include "profiles/DeviceProfile.h"
#include "trovik/core/UserLock.h"

#include <JuceHeader.h>

#include <atomic>

namespace DeviceProfiles
{
/** Counts the user-profile saves and deletes of this process: each adds 1 just before it enters
    the store lock and 1 just after it leaves it. Readers compare it with the value they saw last
    to notice this process's own writes even when file times do not change. */
inline std::atomic<juce::uint64> profileStoreWriteCounter{0};

/** True when the id can name a user profile file: 1 to 128 of a-z, A-Z, 0-9, "_" and "-". */
bool isValidUserProfileId (const juce::String& id);

/** The user profile file of an id (the id followed by ".json" in the user profile folder). */
juce::File userProfileFile (const juce::String& id);

/** The revision of the profile stored in the id's file as this store reads it back, or an empty
    text when the file is missing, not a regular file, over 4 MiB, empty, not a JSON object or
    holds another id. This is the revision to report for a user profile and to compare later. */
juce::String storedProfileRevision (const juce::String& id);

/** True when the profile's stored file has the expected revision (letter case ignored). */
bool storedProfileMatchesRevision (const DeviceProfile& profile, const juce::String& expectedRevision);

/** The inter-process lock around every write and delete of user profile files, by any instance
    in any process of this user. */
trovik::UserLock makeProfileStoreLock();
} // namespace DeviceProfiles
