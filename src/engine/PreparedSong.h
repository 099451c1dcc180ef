#pragma once

#include "engine/Instrument.h"
#include "engine/PatternData.h"
#include "engine/RowPattern.h"
#include "engine/SongModel.h"

#include <array>
#include <bitset>
#include <vector>

namespace Vexla
{
/** A row's steps as the renderer reads them: plain values, the sub-hits of each step a range
    of a pool kept beside the rows. */
struct PreparedRow
{
    bool present = false;
    bool hasHits = false;
    int length = RowPattern::defaultLength;
    std::array<int, RowPattern::maxSteps> velocity{};
    std::array<int, RowPattern::maxSteps> chance{};
    /** Where each step's sub-hit velocities start in the pool, and how many there are. */
    std::array<int, RowPattern::maxSteps> subHitStart{};
    std::array<int, RowPattern::maxSteps> subHitCount{};
};

/** Sub-hit velocities held for all rows of a pattern together; the rest of a longer group is
    dropped. */
inline constexpr int subHitPoolCapacity = instrumentCount * RowPattern::maxSteps * 32;

/** Fills `row` from a parsed row, appending its sub-hits to the pool from `pooled` on (up to
    `capacity`). Returns the pool's new fill. Allocation-free. */
int flattenRow (const RowPattern& pattern, PreparedRow& row, int* pool, int capacity, int pooled) noexcept;

/** A song pattern parsed once, off the audio thread, into what the audio thread plays: its rows'
    steps and the notes it names for its rows. */
struct PreparedPattern
{
    std::array<PreparedRow, instrumentCount> rows{};
    std::vector<int> subHits;
    /** Whether the pattern names notes (note layers or mappings): each row then sounds the kit's
        sounds with the notes it names for the row, or the kit's default sounds where it names
        none or none of them is in the kit. Otherwise the rows sound the editor's sound choices. */
    bool namesNotes = false;
    /** Per row the notes its layer (else its mapping) names, as a set over 0..127. */
    std::array<std::bitset<128>, instrumentCount> namedNotes{};
};

PreparedPattern preparePattern (const PatternData& pattern);

/** Every pattern of a song prepared, by section and chain index. Immutable once built. */
class PreparedSong
{
public:
    explicit PreparedSong (const SongMode::SectionedProject& song);

    /** The prepared chain pattern; null out of range. Allocation-free. */
    const PreparedPattern* find (int section, int pattern) const noexcept;

private:
    std::vector<std::vector<PreparedPattern>> sections;
};
} // namespace Vexla
