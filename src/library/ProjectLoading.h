#pragma once

#include "library/ProjectOutcome.h"

#include <JuceHeader.h>

#include <optional>

/** Reading a project file for loading: its bytes, its envelope and its song, checked before
    anything is applied. */
namespace ProjectLoading
{
struct Contents
{
    juce::var project;        ///< the portable song, valid by the bridge's rules
    juce::String name;        ///< as stored
    juce::String description; ///< as stored
    juce::String hash;        ///< SHA-256 of the bytes read
};

/** The file's contents, or the refusal of the first check that fails: reading, the envelope's
    members in order, then the portable rules. */
std::optional<ProjectOutcome> read (const juce::File& file, Contents& contents);

/** When the checked song cannot be installed. */
inline const ProjectOutcome couldNotApply = ProjectOutcome::failed ("Status: Could not apply project", {});

/** "Status: Project loaded - <name>". */
ProjectOutcome loaded (const juce::String& name);
} // namespace ProjectLoading
