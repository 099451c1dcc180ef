/*
 * Finds, reads and describes project files. Reading follows one path: readFileBytes() loads the
 * bytes under a size limit, readJson() parses them, and the name and entry functions pick out what
 * they show. A failed read travels on as a void value, so an unreadable file still gets an entry,
 * named after the file. The hash functions work on the raw bytes without parsing, and
 * buildProjectEnvelope() leaves the writing to its caller.
 */
#include "library/ProjectFiles.h"

#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"
#include "trovik/services/LocalTimestamp.h"
#include "trovik/ui/UserDataFolder.h"

#include <algorithm>

namespace ProjectFiles
{
namespace
{
// Runs of digits compare as numbers, so "Song 2" comes before "song 10".
bool naturallyBefore (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false) < 0;
}

// A missing or blank name falls back to the file: beat.json with a name of spaces is shown as
// "beat".
juce::String displayName (const juce::var& json, const juce::File& file)
{
    const auto name = isJsonObject (json) ? json["name"].toString().trim() : juce::String();
    return name.isNotEmpty() ? name : file.getFileNameWithoutExtension();
}
} // namespace

juce::File projectsFolder()
{
    return trovik::resolveUserDataFolder ("TROVIK/Vexla/projects");
}

std::vector<juce::File> listProjectFiles (const juce::File& folder)
{
    if (!folder.isDirectory())
        return {};

    auto found = folder.findChildFiles (juce::File::findFiles, false, "*.json", juce::File::FollowSymlinks::yes);
    std::vector<juce::File> files (found.begin(), found.end());
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                      { return naturallyBefore (a.getFileNameWithoutExtension(), b.getFileNameWithoutExtension()); });
    return files;
}

juce::String readProjectName (const juce::File& file)
{
    return displayName (readJson (file), file);
}

std::vector<ProjectEntry> readProjectEntries (const std::vector<juce::File>& files)
{
    std::vector<ProjectEntry> entries;
    entries.reserve (files.size());
    for (const auto& file : files)
    {
        // Parsed once per file, for both the name and the description.
        const auto json = readJson (file);
        entries.push_back ({file, displayName (json, file), isJsonObject (json) ? json["description"].toString().trim() : juce::String()});
    }
    // Sorted again because the shown name can differ from the file name; entries with equal names
    // keep the order of the given files.
    std::stable_sort (entries.begin(), entries.end(), [] (const ProjectEntry& a, const ProjectEntry& b)
                      { return naturallyBefore (a.name, b.name); });
    return entries;
}

juce::var buildProjectEnvelope (const juce::String& projectId, const juce::String& name,
                                const juce::String& description, const juce::var& project)
{
    auto* object = new juce::DynamicObject();
    // The var takes a reference at once, so the object is owned from here on and lives as long as
    // a var refers to it.
    juce::var envelope (object);
    object->setProperty ("format", formatName);
    object->setProperty ("version", formatVersion);
    object->setProperty ("projectId", projectId);
    object->setProperty ("plugin", pluginName);
    object->setProperty ("name", name);
    object->setProperty ("description", description);
    object->setProperty ("savedAt", trovik::formatLocalTimestamp (juce::Time::getCurrentTime()));
    object->setProperty ("project", project);
    return envelope;
}

bool isValidProjectId (const juce::String& text)
{
    // Thirty-two digits without dashes fail on the length; 36 characters with a dash out of place
    // fail on the comparison.
    const auto trimmed = text.trim();
    // The text read as a UUID skips every character that is not a hexadecimal digit, so the
    // round trip reproduces the text only when it is exactly the dashed form.
    return trimmed.length() == 36 && juce::Uuid (trimmed).toDashedString().equalsIgnoreCase (trimmed);
}

juce::String newProjectId()
{
    return juce::Uuid().toDashedString().toLowerCase();
}

bool readFileBytes (const juce::File& file, juce::MemoryBlock& bytes)
{
    // The listing follows links, so reading does too; the read itself opens regular files only.
    const auto target = trovik::files::isSymbolicLink (file) ? file.getLinkedTarget() : file;
    return trovik::files::readRegularFile (target, maximumFileBytes, bytes) == trovik::files::ReadStatus::ok;
}

juce::var readJson (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!readFileBytes (file, bytes))
        return {};

    juce::var json;
    // Returns a void value explicitly, so nothing a failed parse may have left in json gets out.
    if (trovik::json::parse (trovik::files::textFromBytes (bytes), json).failed())
        return {};
    return json;
}

juce::String hashOfBytes (const juce::MemoryBlock& bytes)
{
    // The digest covers the exact bytes, so a change of white space alone gives another hash.
    return juce::SHA256 (bytes).toHexString();
}

juce::String hashOfFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // Even zero bytes have a digest of 64 digits, so empty text can only mean a failed read.
    return readFileBytes (file, bytes) ? hashOfBytes (bytes) : juce::String();
}
} // namespace ProjectFiles
