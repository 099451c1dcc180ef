#pragma once

#include "engine/Instrument.h"
#include "engine/RowPattern.h"

#include <JuceHeader.h>

#include <array>
#include <cstdint>

class PatternEngine;

/** The notes (octave shift applied, each once) and the channel a row sounds. */
struct RowOutput
{
    int channel = 1;
    int noteCount = 0;
    std::array<int, 128> notes{};

    bool contains (int note) const noexcept;
};

/** One live row as the renderer plays it: its steps, whether any step is a hit, and its notes. */
struct PlayingRow
{
    bool present = false;
    bool hasHits = false;
    int length = Vexla::RowPattern::defaultLength;
    std::array<int, Vexla::RowPattern::maxSteps> velocity{};
    std::array<int, Vexla::RowPattern::maxSteps> chance{};
    /** Where each step's sub-hit velocities start in the pool, and how many there are. */
    std::array<int, Vexla::RowPattern::maxSteps> subHitStart{};
    std::array<int, Vexla::RowPattern::maxSteps> subHitCount{};
    RowOutput output;
};

/** A render engine's live rows resolved into plain values: steps, notes and channels. What a
    row sounds depends on the catalog, the sound masks, the octave and the kit editor's row
    previews; reading it from those takes the engine's lock and searches by profile id, so the
    audio thread keeps this copy and reads it again only when one of them moved (the engine's
    playback generation, its octave or a preview). Fixed capacity: allocation-free. */
class PlayingRows
{
public:
    /** Sub-hit velocities held for all rows together; the rest of a longer group is dropped. */
    static constexpr int subHitCapacity = Vexla::instrumentCount * Vexla::RowPattern::maxSteps * 32;

    /** Reads the engine's rows and resolves their notes and channels. Caller holds the engine's
        lock. */
    void readFrom (const PatternEngine& engine);

    /** Whether the copy still stands for the engine: read from it, at its playback generation,
        octave and row previews. Lock-free. */
    bool isCurrentFor (const PatternEngine& engine) const noexcept;

    /** readFrom under the engine's lock, unless the copy is current. True when it read. */
    bool refresh (PatternEngine& engine);

    /** Forgets the engine, so that the next refresh reads. */
    void invalidate() noexcept { source = nullptr; }

    const PlayingRow& operator[] (int row) const noexcept { return rows[(size_t)row]; }
    /** Sub-hit j of a step of a row. */
    int subHit (const PlayingRow& row, int step, int j) const noexcept { return subHits[(size_t)(row.subHitStart[(size_t)step] + j)]; }

private:
    std::array<PlayingRow, Vexla::instrumentCount> rows{};
    std::array<int, subHitCapacity> subHits{};
    const PatternEngine* source = nullptr;
    std::uint64_t generation = 0;
    int octave = 0;
    std::array<int, Vexla::instrumentCount> previews{};
};
