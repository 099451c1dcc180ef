#include "editing/CurrentChain.h"

void replaceCurrentChain (PatternEngine& engine, const std::vector<Vexla::PatternData>& chain)
{
    engine.updateSong ([&chain] (SongMode::SectionedProject& song)
                       {
                           // Normalising clamps the active index to the sections it guarantees.
                           SongMode::normaliseSong (song);
                           song.sections[(size_t) song.activeSectionIndex].sequence = chain;
                           return true; });
}
