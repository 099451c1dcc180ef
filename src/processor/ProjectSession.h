#pragma once

#include "engine/SongModel.h"

#include <JuceHeader.h>

#include <optional>

/** The session's project as the editor left it: the open project file and the song that counts
    as saved. The processor keeps it, so that closing and reopening the window (hosts do this all
    the time) neither forgets the open project nor takes unsaved changes for saved ones. It is not
    part of the saved plug-in state, and a host restore ends it: the restored song need not be
    the open project's. */
struct ProjectSession
{
    /** The open project's file; an empty file when no project is open. */
    juce::File file;
    /** The open project's file digest as last written or read, its name and description. */
    juce::String hash, name, description;
    /** The song as last saved or loaded (normalised); none when no file holds the song any more,
        which makes every song unsaved. */
    std::optional<SongMode::SectionedProject> savedSong;
    /** False until the first window took the song as it found it as the saved one. */
    bool started = false;

    /** The session after a host restored a saved state: no project open and the song unsaved. */
    static ProjectSession afterHostRestore()
    {
        ProjectSession session;
        session.started = true;
        return session;
    }
};
