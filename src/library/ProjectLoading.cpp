/*
 * Reads a project file once and takes it through parsing, the envelope checks and the song check,
 * stopping at the first that fails. An empty optional means success, and only then are the
 * contents filled in; a returned outcome is the refusal to show.
 */
#include "library/ProjectLoading.h"

#include "bridge/PortableProject.h"
#include "library/ProjectFiles.h"
#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"

namespace ProjectLoading
{
namespace
{
/** The message of the first envelope member that is not as the format requires; empty when
    all are. */
juce::String envelopeProblem (const juce::var& json)
{
    if (!ProjectFiles::isJsonObject (json))
        return "Invalid project file";
    if (json["format"].toString() != ProjectFiles::formatName)
        return "Not an TROVIK project";

    // Only a JSON integer: 2.0 and "2" are other versions.
    const auto& version = json["version"];
    if (!(version.isInt() || version.isInt64()) || (juce::int64)version != ProjectFiles::formatVersion)
        return "Unsupported project version";
    if (json["plugin"].toString() != ProjectFiles::pluginName)
        return "Project belongs to another plugin";
    // The type is tested first because toString would turn a number into text that might pass.
    if (!json["projectId"].isString() || !ProjectFiles::isValidProjectId (json["projectId"].toString()))
        return "Project ID is missing or invalid";
    if (!json["name"].isString() || json["name"].toString().trim().isEmpty())
        return "Project name is missing";
    // Unlike the name, the description may be empty, but it has to be there as a string.
    if (!json["description"].isString())
        return "Project description is invalid";
    if (!json["savedAt"].isString() || json["savedAt"].toString().trim().isEmpty())
        return "Project timestamp is missing";
    if (!ProjectFiles::isJsonObject (json["project"]))
        return "Project data is missing";
    return {};
}
} // namespace

std::optional<ProjectOutcome> read (const juce::File& file, Contents& contents)
{
    juce::MemoryBlock bytes;
    if (!ProjectFiles::readFileBytes (file, bytes) || bytes.isEmpty())
        return ProjectOutcome::failed ("Status: Could not read project file", {});

    juce::var json;
    // A parse error leaves a void value, so broken JSON gets the same "Invalid project file" as
    // JSON that is not an object.
    if (trovik::json::parse (trovik::files::textFromBytes (bytes), json).failed())
        json = juce::var();

    if (const auto problem = envelopeProblem (json); problem.isNotEmpty())
        return ProjectOutcome::failed ("Status: " + problem, {});

    if (Vexla::validatePortableProject (json["project"]).failed())
        return ProjectOutcome::failed ("Status: Project data is invalid", {});

    // Nothing is written before this point, so a refused file leaves the caller's contents
    // untouched.
    contents.project = json["project"];
    contents.name = json["name"].toString();
    contents.description = json["description"].toString();
    // Hashed from the bytes just checked, not from a second read, so the digest belongs to exactly
    // this content.
    contents.hash = ProjectFiles::hashOfBytes (bytes);
    return std::nullopt;
}

ProjectOutcome loaded (const juce::String& name)
{
    return {"Status: Project loaded - " + name, {}};
}
} // namespace ProjectLoading
