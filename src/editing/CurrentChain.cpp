/*
 * Finds a song's current section and replaces that section's chain through a single updateSong
 * call.
 */
#include "editing/CurrentChain.h"

int currentSectionOf (const SongMode::SectionedProject& song)
{
    // Raising the upper limit to at least 0 keeps the range valid for an empty song, where size
    // minus one is -1.
    return juce::jlimit (0, std::max ((int)song.sections.size() - 1, 0), song.activeSectionIndex);
}

void replaceCurrentChain (PatternEngine& engine, const std::vector<Vexla::PatternData>& chain)
{
    engine.updateSong ([&chain] (SongMode::SectionedProject& song)
                       {
                           // Normalising clamps the active index to the sections it guarantees.
                           SongMode::normaliseSong (song);
                           song.sections[(size_t) song.activeSectionIndex].sequence = chain;
                           return true; });
}
