/*
 * Builds the list of output kits from a JSON array embedded in the binary and the JSON files in
 * the user folder, then answers which sounds the selected kit gives a row. Loading runs in a fixed
 * order: factory profiles, user profiles checked against the factory ids, the sort, and last a
 * hash of the folder kept as the revision. Both loading and hashing read the user files from disk.
 * A row lookup touches no files and works on the catalog alone.
 */
#include "profiles/ProfileCatalog.h"

#include "VexlaBinaryData.h"
#include "engine/Instrument.h"
#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"

#include <algorithm>
#include <cstring>

namespace DeviceProfiles
{
namespace
{
// Larger user files are neither parsed nor hashed (only their names enter the revision).
constexpr juce::int64 maximumUserFileBytes = 4 * 1024 * 1024;

// An embedded text that does not parse to an array gives an empty list; the catalog then holds
// user profiles only.
std::vector<DeviceProfile> loadFactoryProfiles()
{
    juce::var list;
    const auto text = juce::String::fromUTF8 (VexlaBinaryData::device_profiles_json, VexlaBinaryData::device_profiles_jsonSize);
    if (trovik::json::parse (text, list).failed() || !list.isArray())
        return {};

    std::vector<DeviceProfile> profiles;
    for (const auto& entry : *list.getArray())
    {
        auto profile = parseOutputProfile (entry);
        // Both flags are set after parsing, so they never depend on what the parser left in them.
        profile.isFactory = true;
        profile.legacyFactory = (bool)entry.getProperty ("legacy_factory", false);
        profiles.push_back (std::move (profile));
    }
    return profiles;
}

juce::Array<juce::File> listProfileFiles (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, "*.json");
}

// Links, special files, empty, oversized or unparsable files and profiles without an id or with
// a factory id are left out.
void appendUserProfiles (std::vector<DeviceProfile>& profiles, const juce::StringArray& factoryIds)
{
    const auto folder = userProfilesFolder();
    if (folder.getFullPathName().isEmpty() || !folder.isDirectory())
        return;

    for (const auto& file : listProfileFiles (folder))
    {
        if (trovik::files::isSymbolicLink (file))
            continue;

        juce::MemoryBlock contents;
        if (trovik::files::readRegularFile (file, maximumUserFileBytes, contents) != trovik::files::ReadStatus::ok || contents.isEmpty())
            continue;

        juce::var json;
        if (trovik::json::parse (trovik::files::textFromBytes (contents), json).failed())
            continue;

        auto profile = parseOutputProfile (json);
        // A user file that reuses a factory id would put that id in the list twice, and a lookup
        // by id returns just the first match.
        if (profile.id.isEmpty() || factoryIds.contains (profile.id))
            continue;

        profile.isFactory = false;
        profile.legacyFactory = false;
        profiles.push_back (std::move (profile));
    }
}

int sortRank (const DeviceProfile& profile)
{
    if (profile.id == generalMidiProfileId)
        return 0;
    if (profile.id == multiChannelProfileId)
        return 1;
    return 2;
}

class FolderHash
{
public:
    void add (const void* data, size_t numBytes)
    {
        // XOR first, then multiply, wrapping modulo 2^64. Each byte is mixed into the value so
        // far, so the order of the add calls matters.
        for (size_t i = 0; i < numBytes; ++i)
            value = (value ^ static_cast<const juce::uint8*> (data)[i]) * prime;
    }

    juce::String toHex() const
    {
        // 64 bits take at most 16 hexadecimal digits, plus the closing zero. Leading zeros are not
        // written, so the text can be shorter.
        char text[17]{};
        std::snprintf (text, sizeof (text), "%llx", (unsigned long long)value);
        return text;
    }

private:
    static constexpr juce::uint64 prime = 0x100000001b3ULL;
    juce::uint64 value = 0x14650fb0739d0383ULL; // the product's own start value, not the FNV offset basis
};
} // namespace

ProfileCatalog loadOutputProfiles()
{
    ProfileCatalog catalog;
    catalog.profiles = loadFactoryProfiles();

    juce::StringArray factoryIds;
    for (const auto& profile : catalog.profiles)
        factoryIds.add (profile.id);

    appendUserProfiles (catalog.profiles, factoryIds);
    sortProfiles (catalog.profiles.begin(), catalog.profiles.end());
    catalog.revision = profileFolderRevision();
    // Set even when no loaded profile has this id; selectedProfileRow then uses the first profile.
    catalog.selectedId = generalMidiProfileId;
    return catalog;
}

void sortProfiles (std::vector<DeviceProfile>::iterator first, std::vector<DeviceProfile>::iterator last)
{
    // Rank, then name: a strict weak order. Treating two profiles with one id as equal whatever
    // their names would not be one, and two user files may share an id.
    std::sort (first, last, [] (const DeviceProfile& a, const DeviceProfile& b)
               {
        const auto rankA = sortRank (a), rankB = sortRank (b);
        if (rankA != rankB)
            return rankA < rankB;
        // Names decide only within rank 2, so "alpha" comes before "Beta". Profiles that tie have
        // no fixed order, as std::sort is not stable.
        return rankA == 2 && a.name.compareIgnoreCase (b.name) < 0; });
}

juce::String profileFolderRevision()
{
    const auto folder = userProfilesFolder();
    // The word can't equal a hash, which holds only the digits 0-9 and a-f.
    if (folder.getFullPathName().isEmpty() || trovik::files::isSymbolicLink (folder) || !trovik::files::isRealDirectory (folder))
        return "missing";

    FolderHash hash;
    // The hash depends on order and a folder listing has no guaranteed one, so unsorted files
    // could change the revision without any edit.
    for (const auto& file : sortedProfileFiles (folder))
    {
        if (trovik::files::isSymbolicLink (file))
            continue;

        const auto name = file.getFileName();
        // The extra byte is the name's closing zero, which parts the name from the contents.
        // Without it, "a.json" holding the text b.json would add the same bytes as an empty
        // "a.jsonb.json".
        hash.add (name.toRawUTF8(), name.getNumBytesAsUTF8() + 1);

        // Special files are never opened (a FIFO would block); they contribute their name only.
        juce::MemoryBlock contents;
        if (trovik::files::readRegularFile (file, maximumUserFileBytes, contents) == trovik::files::ReadStatus::ok)
            hash.add (contents.getData(), contents.getSize());
    }
    return hash.toHex();
}

juce::Array<juce::File> sortedProfileFiles (const juce::File& folder)
{
    auto files = listProfileFiles (folder);
    // Compares raw bytes, so the order does not depend on the locale: "Z.json" comes before
    // "a.json".
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return std::strcmp (a.getFileName().toRawUTF8(), b.getFileName().toRawUTF8()) < 0; });
    return files;
}

const std::vector<NoteChoice>& selectedProfileRow (const ProfileCatalog& catalog, int row)
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<NoteChoice> noChoices;

    const auto& profiles = catalog.profiles;
    auto selected = std::find_if (profiles.begin(), profiles.end(), [&] (const DeviceProfile& p)
                                  { return p.id == catalog.selectedId; });
    if (selected == profiles.end())
        selected = profiles.begin();

    if (selected != profiles.end())
    {
        const auto mapping = selected->instruments.find (row);
        // A row the profile maps to an empty list stays empty; only a row without a mapping goes
        // on to the built-in choices.
        if (mapping != selected->instruments.end())
            return mapping->second.choices;
    }

    const auto builtIn = Vexla::defaultNoteChoices.find (static_cast<Vexla::Instrument> (row));
    return builtIn != Vexla::defaultNoteChoices.end() ? builtIn->second : noChoices;
}
} // namespace DeviceProfiles
