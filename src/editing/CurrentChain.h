#pragma once

#include "engine/PatternEngine.h"

#include <vector>

/** Makes the chain the whole chain of the song's current section, whatever its length was, in
    one change of the song (the change counter increased with it). */
void replaceCurrentChain (PatternEngine& engine, const std::vector<Vexla::PatternData>& chain);
