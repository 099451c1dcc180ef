/*
 * Holds the separate steps of a save: choosing a file, checking target and song, finding the
 * identifier, writing and reporting. The checks and the write return an empty optional to go on
 * and an outcome to stop. No state is kept between them, so the caller passes on what it learned,
 * such as whether the target existed before the write.
 */
#include "library/ProjectSaving.h"

#include "bridge/PortableProject.h"
#include "library/ProjectFiles.h"
#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"

namespace ProjectSaving
{
std::optional<ProjectOutcome> checkTarget (const juce::String& name, const juce::File& target, bool overwriteAllowed,
                                           const juce::File& currentFile, const juce::String& currentHash)
{
    if (name.isEmpty())
        return ProjectOutcome::refused (nameRequiredStatus, nameRequiredMessage);

    const auto folder = target.getParentDirectory();
    // The folder is looked at again after creation, so a reported success without a usable folder
    // still fails.
    if (!folder.isDirectory() && (folder.createDirectory().failed() || !folder.isDirectory()))
        return ProjectOutcome::failed ("Status: Could not create project folder", "Could not create project folder.");

    const bool targetExisted = target.existsAsFile();

    // Linux file names are case-sensitive: only the very same path is the open project.
    if (currentFile != juce::File() && currentFile.getFullPathName() == target.getFullPathName() && currentHash.isNotEmpty())
    {
        if (!targetExisted)
            return ProjectOutcome::refused ("Status: Project was deleted outside Vexla",
                                            "Project was deleted outside Vexla. Reload or save with a new name.");
        // This comes before the overwrite test and ignores overwriteAllowed, so permission to
        // overwrite does not cover changes made by another program.
        if (ProjectFiles::hashOfFile (target) != currentHash)
            return ProjectOutcome::refused ("Status: Project changed outside Vexla",
                                            "Project changed outside Vexla. Reload it before saving.");
    }

    if (!overwriteAllowed && targetExisted)
        return ProjectOutcome::refused ("Status: Project already exists", "Project already exists.");

    return std::nullopt;
}

std::optional<ProjectOutcome> checkSong (const juce::var& project)
{
    const auto result = Vexla::validatePortableProject (project);
    // The reason goes into the message only; the status line stays short.
    if (result.failed())
        return ProjectOutcome::failed ("Status: Current project is invalid", "Current project is invalid: " + result.getErrorMessage());
    return std::nullopt;
}

juce::String projectIdFor (const juce::File& target, bool targetExisted)
{
    if (targetExisted)
    {
        const auto json = ProjectFiles::readJson (target);
        if (ProjectFiles::isJsonObject (json) && json["format"].toString() == ProjectFiles::formatName && (int)json["version"] == ProjectFiles::formatVersion && json["plugin"].toString() == ProjectFiles::pluginName)
        {
            // Keeping the identifier lets an overwritten project remain the same project; an
            // unreadable, foreign or invalid file falls through to a new one.
            const auto id = json["projectId"].toString().trim();
            if (ProjectFiles::isValidProjectId (id))
                return id;
        }
    }
    return ProjectFiles::newProjectId();
}

std::optional<ProjectOutcome> writeEnvelope (const juce::File& target, const juce::var& envelope)
{
    const auto text = trovik::json::toText (envelope, trovik::json::Layout::oneLine);
    if (trovik::files::writeTextAtomically (target, text).failed())
        return ProjectOutcome::failed ("Status: Could not save project", "Could not save project.");
    return std::nullopt;
}

ProjectOutcome saved (const juce::String& name, bool targetExisted)
{
    if (targetExisted)
        return {"Status: Project overwritten - " + name, "Overwritten: " + name};
    return {"Status: Project saved - " + name, "Saved: " + name};
}

std::optional<juce::File> fileForName (const juce::File& folder, const juce::String& name)
{
    // The whole name, dots included: "Song v1.2" and "Song v1.3" are two files.
    const auto stem = trovik::files::legalFileStem (name.trim(), fileEnding);
    // The ending is added to the stem and replaces nothing, so "Song v1.2" becomes "Song
    // v1.2.json" and not "Song v1.json".
    if (stem.isEmpty())
        return std::nullopt;
    return trovik::files::directChild (folder, stem + fileEnding);
}
} // namespace ProjectSaving
