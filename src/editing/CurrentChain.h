#pragma once

#include "engine/PatternEngine.h"

#include <vector>

/** The song's active section index, clamped to its sections (0 for a song without any). */
int currentSectionOf (const SongMode::SectionedProject& song);

/** Makes the chain the whole chain of the song's current section, whatever its length was, in
    one change of the song (the change counter increased with it). */
void replaceCurrentChain (PatternEngine& engine, const std::vector<Vexla::PatternData>& chain);
