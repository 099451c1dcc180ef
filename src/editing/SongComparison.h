#pragma once

#include "engine/PatternEngine.h"

#include <vector>

/** The comparisons that decide whether a pending edit still changes anything: what the user
    hears and sees, not how the song happens to be stored. */

/** True when both patterns play the same: equal in every field, or with the same repeat count,
    trimmed name and category, steps (a lone sub-hit equal to its step's velocity counting as a
    plain hit), clock divisions (none meaning "1/16") and sounding notes per row (none of its own
    meaning the row's default sounds in the engine's active kit). */
bool patternsEquivalent (const Vexla::PatternData& a, const Vexla::PatternData& b, PatternEngine& engine);

/** True when both chains hold equally many patterns, each equivalent (patternsEquivalent) to the
    one at its place in the other. */
bool chainsEquivalent (const std::vector<Vexla::PatternData>& a, const std::vector<Vexla::PatternData>& b, PatternEngine& engine);

/** True when the song undoes every change against the baseline: the same playback mode and
    sections with equal names, repeat counts, speeds, amounts (within 0.001) and equivalent chains.
    The active section is not compared. */
bool songMatchesBaseline (const SongMode::SectionedProject& song, const SongMode::SectionedProject& baseline, PatternEngine& engine);

/** The chips of the song's current section that differ from the baseline, ascending: every chip
    of a section the baseline lacks; else those with no or no equivalent baseline pattern, or the
    selected chip alone when only the chain's length changed. Only indices of the chain. */
std::vector<int> editedChipsAgainstBaseline (const SongMode::SectionedProject& song, const SongMode::SectionedProject& baseline,
                                             int selectedChip, PatternEngine& engine);
