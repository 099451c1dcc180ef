#pragma once

#include "engine/PatternEngine.h"

/** The live pattern to write back over `stored`, the song's copy of it: built from the live rows,
    except that a row whose sounds are still the ones loading `stored` enables keeps the notes
    `stored` names for it. A kit that lacks those notes plays its default sounds in their place;
    an edit of other steps must not write that stand-in over the pattern's own note. Caller holds
    the engine's lock. */
Vexla::PatternData livePatternOver (const PatternEngine& engine, const Vexla::PatternData& stored);
