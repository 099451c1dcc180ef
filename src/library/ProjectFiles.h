#pragma once

#include "library/ProjectEntry.h"

#include <JuceHeader.h>

#include <vector>

/** The project library's files: where they live, how they are listed and named, and the JSON
    envelope that holds a song. Every function works on the files alone. */
namespace ProjectFiles
{
inline const juce::String formatName ("trovik-plugin-project");
inline constexpr int formatVersion = 2;
inline const juce::String pluginName ("Vexla");

/** Larger files are not read: a song within the portable limits is far smaller. */
inline constexpr juce::int64 maximumFileBytes = 32 * 1024 * 1024;

/** True for a JSON object only (JUCE's isObject also holds for arrays). */
inline bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

/** TROVIK/Vexla/projects in the user's application data, whether or not it exists. */
juce::File projectsFolder();

/** The folder's "*.json" files (not its sub-folders), in natural order ignoring case; nothing
    when the folder does not exist. */
std::vector<juce::File> listProjectFiles (const juce::File& folder);

/** The trimmed "name" of the file's JSON object, else the file name without its extension. */
juce::String readProjectName (const juce::File& file);

/** An entry per file, sorted by name in natural order ignoring case. Files that are no projects
    are listed too. */
std::vector<ProjectEntry> readProjectEntries (const std::vector<juce::File>& files);

/** The file's JSON object, members in the file format's order; "savedAt" is now. */
juce::var buildProjectEnvelope (const juce::String& projectId, const juce::String& name,
                                const juce::String& description, const juce::var& project);

/** True for the dashed form 8-4-4-4-12 of hexadecimal digits, either case, surrounding white
    space ignored. */
bool isValidProjectId (const juce::String& text);

/** A new random version-4 identifier in lower case. */
juce::String newProjectId();

/** Reads a regular file (a link is followed) of at most maximumFileBytes; false otherwise. */
bool readFileBytes (const juce::File& file, juce::MemoryBlock& bytes);

/** The parsed JSON of a file's bytes; void when the file cannot be read or parsed. */
juce::var readJson (const juce::File& file);

/** The SHA-256 digest of the file's bytes as hexadecimal text; empty when it cannot be read. */
juce::String hashOfFile (const juce::File& file);
juce::String hashOfBytes (const juce::MemoryBlock& bytes);
} // namespace ProjectFiles
