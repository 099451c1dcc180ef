#pragma once

#include "engine/PatternData.h"
#include "engine/RowPattern.h"

#include <cstdint>
#include <string>

namespace Vexla
{
/** The 32-bit FNV-1a hash of "section|name|row|step|salt|rowText" that takes every Chaotic
    Fill decision, so the same pattern always gives the same fill. Allocates nothing. */
std::uint32_t chaosHash (const PatternData& pattern, int row, const std::string& rowText, int step, unsigned salt);

/** Turns a step into one of the six ratchet shapes (shape taken modulo 6) built from soft hits
    and the accent velocity; the step's velocity becomes the first sub-hit. A step outside the
    row is left alone. */
void applyRatchetShape (RowPattern& row, int step, int accentVelocity, unsigned shape);

/** The Chaotic Fill variation of a pattern: the last quarter of every row (at least four steps)
    loses, gains, ratchets or softens hits; the name gets " - Chaos". Only row texts change. */
PatternData generateChaosVariation (const PatternData& pattern);
} // namespace Vexla
