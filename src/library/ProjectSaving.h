#pragma once

#include "library/ProjectOutcome.h"

#include <JuceHeader.h>

#include <optional>

/** The steps of saving the song into a project file that touch only files. */
namespace ProjectSaving
{
/** What the project actions show when a name leaves no usable file name. */
inline const juce::String nameRequiredStatus ("Status: Project name required");
inline const juce::String nameRequiredMessage ("Project name required.");

/** The checks before anything changes, in order: a name, the target's folder (created when
    missing), the open project's file unchanged since this editor last wrote or read it (when
    the target is that file and its digest is known), and no file in the way unless
    overwriting is allowed. The name is already trimmed. */
std::optional<ProjectOutcome> checkTarget (const juce::String& name, const juce::File& target, bool overwriteAllowed,
                                           const juce::File& currentFile, const juce::String& currentHash);

/** A refusal when the song breaks the portable rules. */
std::optional<ProjectOutcome> checkSong (const juce::var& project);

/** The identifier of a valid project of this plug-in already in the target, trimmed and in its
    case; a new one for anything else. */
juce::String projectIdFor (const juce::File& target, bool targetExisted);

/** Writes the envelope as one line of JSON through a temporary file. */
std::optional<ProjectOutcome> writeEnvelope (const juce::File& target, const juce::var& envelope);

/** "Status: Project saved - <name>" or "... overwritten - <name>"; its message is the library's
    line "Saved: <name>" or "Overwritten: <name>". */
ProjectOutcome saved (const juce::String& name, bool targetExisted);

inline const juce::String fileEnding (".json");

/** The file a name is saved under when no saved project has that name: the legal file stem
    (trovik::files::legalFileStem) followed by ".json", directly inside the folder; a name that
    leaves no stem (dots or removed characters alone) gives none. */
std::optional<juce::File> fileForName (const juce::File& folder, const juce::String& name);
} // namespace ProjectSaving
