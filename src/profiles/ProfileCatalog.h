#pragma once

#include "profiles/DeviceProfile.h"

#include <vector>

namespace DeviceProfiles
{
/** The ordered list of every output profile on offer (factory and user), the id of the one in
    use and the revision of the user folder it was loaded from. */
struct ProfileCatalog
{
    std::vector<DeviceProfile> profiles;
    juce::String selectedId;
    juce::String revision;
};

/** The id of the General MIDI kit, first in every catalog and selected right after loading. */
inline const juce::String generalMidiProfileId{"gm_standard"};

/** The id of the one-channel-per-row kit, second in every catalog. */
inline const juce::String multiChannelProfileId{"multi_channel"};

/** Loads the factory profiles and every readable user profile file, sorted by sortProfiles, with
    "gm_standard" selected. Never fails: unreadable user files only shorten the list. */
ProfileCatalog loadOutputProfiles();

/** Orders profiles as the catalog lists them: "gm_standard", then "multi_channel", then every
    other by display name, ignoring case. */
void sortProfiles (std::vector<DeviceProfile>::iterator first, std::vector<DeviceProfile>::iterator last);

/** A short text that changes whenever the user profile files change (names or bytes); "missing"
    when the folder does not exist as a real folder. Cheap to compare before reloading. */
juce::String profileFolderRevision();

/** The folder's direct "*.json" files (not recursive), sorted by file name as UTF-8 bytes. */
juce::Array<juce::File> sortedProfileFiles (const juce::File& folder);

/** The sounds the catalog's selected profile gives a row (the first profile stands in when no id
    matches), else the row's built-in General MIDI choices, else an empty list. The reference
    lives as long as the catalog is unchanged. */
const std::vector<NoteChoice>& selectedProfileRow (const ProfileCatalog& catalog, int row);
} // namespace DeviceProfiles
