#pragma once

#include "engine/SongModel.h"

#include <JuceHeader.h>

namespace SongMode
{
/** The "sectionPlaybackMode" texts of the loop and advance modes. */
inline const juce::String loopSectionText{"loopSection"};
inline const juce::String advanceSectionsText{"advanceSections"};

/** Reads a song from its JSON text (full or portable form). On success replaces the project
    (normalised) and returns true; on failure writes the reason into errorMessage, leaves the
    project alone and returns false. */
bool parseSongJson (SectionedProject& project, const juce::String& jsonText, juce::String& errorMessage);

/** Reads a pattern chain ({"sequence": [pattern objects]}) like parseSongJson reads a song. */
bool parseSequenceJson (SongChain& chain, const juce::String& jsonText, juce::String& errorMessage);

/** The song in its full JSON form, as multi-line text: complete pattern objects, note layers
    only with includeRouting. Written as stored, without normalising first. */
juce::String projectToVar (const SectionedProject& project, bool includeRouting);

/** The song in its portable JSON form (what outside tools see and may change), built from a
    normalised copy: patterns carry only name, repeat count, step texts and chances. */
juce::var projectToPortableVar (SectionedProject project);
} // namespace SongMode
