#pragma once

#include "engine/PatternData.h"

#include <vector>

/** The default pattern "Init" of category "Basic Patterns": no rows, repeat count 1. */
Vexla::PatternData blankInitPattern();

/** True when some row's step text decodes to a step with a velocity above 0. */
bool patternHasHits (const Vexla::PatternData& pattern);

class VexlaAudioProcessor;

/** The blank default pattern: trimmed name "Init", trimmed category "Basic Patterns" and no hit
    in any row (a pattern without rows qualifies). */
bool isBlankInitPattern (const Vexla::PatternData& pattern);

/** The library index of a pattern: -2 for the blank "Init", else the first library pattern whose
    trimmed name and category equal the pattern's (case-sensitive); -1 when none or when the
    trimmed name or category is empty. */
int findLibraryPatternIndex (const std::vector<Vexla::PatternData>& library, const Vexla::PatternData& pattern);

/** The library index of a section's first pattern in the processor's song: -1 for no such
    section, -2 for an empty chain. */
int sectionLibraryPatternIndex (VexlaAudioProcessor& processor, int section);
