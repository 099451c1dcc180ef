#pragma once

#include "engine/Instrument.h"
#include "engine/PreparedSong.h"

#include <JuceHeader.h>

#include <array>
#include <bitset>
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

/** One row as the renderer plays it: its steps, whether any step is a hit, and its notes. */
struct PlayingRow : Vexla::PreparedRow
{
    RowOutput output;
};

/** What a row of a prepared pattern asks its kit to sound. */
struct RowSoundRequest
{
    std::bitset<128> notes;
    /** Notes the pattern names: the kit's default sounds play where none of them is in the kit.
        Otherwise the notes are the editor's sound choices, and a factory kit also sounds those
        it lacks, after its own and in `order`, as if it had learned them. */
    bool namedByPattern = true;
    int orderCount = 0;
    std::array<int, 128> order{};
};

/** A render engine's rows resolved into plain values: steps, notes and channels. The steps are
    the engine's live rows, or a pattern of the edit engine's prepared song; what a row sounds
    depends on the catalog, the sound masks (or the prepared pattern's requests), the octave and
    the kit editor's row previews. Reading it from those takes the engine's lock and searches by
    profile id, so the audio thread keeps this copy and reads it again only when one of them
    moved (the engine's playback generation, its octave or a preview). Fixed capacity:
    allocation-free. */
class PlayingRows
{
public:
    static constexpr int subHitCapacity = Vexla::subHitPoolCapacity;

    /** Reads the engine's live rows and resolves their notes and channels. Caller holds the
        engine's lock. */
    void readFrom (const PatternEngine& engine);

    /** Copies a pattern of the edit engine's prepared song, what its rows ask to sound (the
        editor's sound choices for a pattern that names no notes) and the edit engine's playback
        generation, all under the edit engine's lock. The notes and channels are resolved at the
        next refresh, from the kit of the engine refresh is given. False, with nothing changed,
        when the song has no such pattern. */
    bool loadPrepared (PatternEngine& edit, int section, int pattern, std::uint64_t& generation);

    /** Whether the steps are a prepared pattern's (loadPrepared) rather than an engine's rows. */
    bool holdsPrepared() const noexcept { return prepared; }

    /** Whether the copy still stands for the engine: read from it, at its playback generation,
        octave and row previews. Lock-free. */
    bool isCurrentFor (const PatternEngine& engine) const noexcept;

    /** Unless the copy is current, under the engine's lock: resolves a prepared pattern's notes
        and channels from the engine's kit, or else reads the engine's rows (readFrom). True
        when it read. */
    bool refresh (PatternEngine& engine);

    /** Forgets the engine, so that the next refresh reads. */
    void invalidate() noexcept { source = nullptr; }

    const PlayingRow& operator[] (int row) const noexcept { return rows[(size_t)row]; }
    /** Sub-hit j of a step of a row. */
    int subHit (const PlayingRow& row, int step, int j) const noexcept { return subHits[(size_t)(row.subHitStart[(size_t)step] + j)]; }

private:
    /** Remembers the engine and its generation, octave and previews as the ones read. */
    void noteSource (const PatternEngine& engine) noexcept;

    std::array<PlayingRow, Vexla::instrumentCount> rows{};
    std::array<int, subHitCapacity> subHits{};
    std::array<RowSoundRequest, Vexla::instrumentCount> requests{};
    bool prepared = false;
    const PatternEngine* source = nullptr;
    std::uint64_t generation = 0;
    int octave = 0;
    std::array<int, Vexla::instrumentCount> previews{};
};
