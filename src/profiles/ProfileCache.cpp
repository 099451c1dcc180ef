#include "profiles/ProfileCache.h"

#include "profiles/ProfileCatalog.h"
#include "profiles/ProfileStore.h"
#include "trovik/core/SafeFiles.h"

#include <sys/stat.h>

namespace DeviceProfiles
{
juce::String profileFolderSignature()
{
    juce::String signature (profileStoreWriteCounter.load (std::memory_order_relaxed));

    // stat follows links here: a link to a real folder still lists that folder's files.
    const auto folder = userProfilesFolder();
    struct stat folderInfo;
    if (folder.getFullPathName().isEmpty() || ::stat (folder.getFullPathName().toRawUTF8(), &folderInfo) != 0 || !S_ISDIR (folderInfo.st_mode))
        return signature + ":missing";

    for (const auto& file : sortedProfileFiles (folder))
    {
        struct stat info;
        const auto found = ::stat (file.getFullPathName().toRawUTF8(), &info) == 0;
        const auto size = found ? (juce::int64)info.st_size : 0;
        const auto modifiedMs = found ? (juce::int64)info.st_mtim.tv_sec * 1000 + info.st_mtim.tv_nsec / 1000000 : 0;

        signature << "|" << file.getFileName() << ":" << size << ":" << modifiedMs << ":" << (trovik::files::isSymbolicLink (file) ? "1" : "0");

        // The inode and status-change time tell a file replaced in place with the same size
        // and modification time.
        if (found)
            signature << ":" << (juce::uint64)info.st_ino << ":" << (juce::int64)info.st_ctim.tv_sec << "." << (juce::int64)info.st_ctim.tv_nsec;
    }
    return signature;
}

void ProfileCache::refreshIfChanged()
{
    auto signature = profileFolderSignature();
    if (cachedProfilesRevision != 0 && signature == cachedProfilesSignature)
        return;

    cachedProfiles = loadOutputProfiles().profiles;
    cachedProfilesSignature = std::move (signature);
    ++cachedProfilesRevision;
}
} // namespace DeviceProfiles
