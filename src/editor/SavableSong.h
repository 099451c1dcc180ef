#pragma once

#include "engine/SongModel.h"

#include <JuceHeader.h>

/** Whether a project file could hold the song, by the rules the project save applies: ok, or a
    failure whose message names the limit the song passes. */
juce::Result checkSongCanBeSaved (const SongMode::SectionedProject& song);
