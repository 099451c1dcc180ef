#include "profile_editor/StartupFavoriteFile.h"

#include "profiles/DeviceProfile.h"
#include "trovik/core/SafeFiles.h"

namespace StartupFavoriteFile
{
juce::Result write (const juce::String& kitId)
{
    const auto folder = DeviceProfiles::userProfilesFolder();
    if (auto made = trovik::files::createPrivateFolder (folder); made.failed())
        return made;

    // writeTextAtomically refuses a link as target and replaces the file through a 0600
    // temporary whose name does not end in ".json".
    return trovik::files::writeTextAtomically (trovik::files::directChild (folder, "startup-kit.txt"), kitId);
}
} // namespace StartupFavoriteFile
