#pragma once

#include "processor/PlayingRows.h"
#include "processor/SoundingNotes.h"

#include <JuceHeader.h>

#include <array>
#include <optional>

class PatternEngine;

/** One note to send in a block: velocity 1..127 for a note-on, 0 for a silent strike (which only
    switches off an equal sounding note). As the renderer gives it, a position at or past the
    block's length is a hit that humanize or drift carries into a later block. */
struct BlockNoteEvent
{
    int row = 0;
    int note = 0;
    int velocity = 0;
    int samplePosition = 0;
    int channel = 1;
};

/** The events of one block, in a fixed-capacity array so that rendering never allocates. Events
    past the capacity are dropped. */
class BlockNoteEvents
{
public:
    static constexpr int capacity = 8192;

    int size() const noexcept { return count; }
    const BlockNoteEvent& operator[] (int index) const noexcept { return events[(size_t)index]; }
    BlockNoteEvent* begin() noexcept { return events.data(); }
    BlockNoteEvent* end() noexcept { return events.data() + count; }

    /** False (nothing stored) when full. */
    bool add (const BlockNoteEvent& event) noexcept
    {
        if (count == capacity)
            return false;
        events[(size_t)count++] = event;
        return true;
    }

    /** Keeps the first newSize events. */
    void truncate (int newSize) noexcept { count = juce::jlimit (0, count, newSize); }
    void clear() noexcept { count = 0; }

private:
    std::array<BlockNoteEvent, capacity> events{};
    int count = 0;
};

/** A stretch of samples the renderer rendered: from startBeat on, at samplesPerBeat samples per
    scaled beat, numSamples long. */
struct RenderedSpan
{
    double startBeat = 0.0;
    double samplesPerBeat = 0.0;
    int numSamples = 0;

    double endBeat() const noexcept { return startBeat + numSamples / samplesPerBeat; }
};

/** What the sequencer hands the renderer for one playing block. Positions are on the scaled
    timeline (host beats times the speed factor), where a step is a quarter of a beat; the block
    covers numSamples samples from startBeat at samplesPerBeat samples per scaled beat. */
struct BlockInputs
{
    double startBeat = 0.0;
    double samplesPerBeat = 0.0;
    double sampleRate = 0.0;
    int numSamples = 0;
    float humanize = 0.0f; ///< 0..1
    float drift = 0.0f;    ///< 0..1
    float chaos = 0.0f;    ///< 0..1
    int muteMask = 0;      ///< bit r set: row r is muted
    /** Samples after the block whose steps are looked at for hits that drift early into the
        block; 0 where another pattern starts at the block's end. */
    int lookAhead = 0;
    /** Samples from the block's start whose steps an earlier block's look-ahead already saw:
        their hits that land before this block were sent there. */
    int lookedAhead = 0;
    /** The span rendered just before, when this block goes on from it: the steps it held (its
        rounded offset there below its length) are not rendered again, and the steps it did not
        hold that lie before this block's start sound on its first sample. The host's beat may
        move a little between two blocks (a tempo ramp, a tempo change within a block); without
        it, a step belongs to the block by its offset here alone. */
    std::optional<RenderedSpan> previousSpan;
};

/** Turns the playing rows into the block's note events, with chance, chaos, humanize, drift,
    hat velocity and the octave shift applied. Replaces the list's contents. A hit lands on its
    exact sample, its step's position plus its humanize delay and drift offset: one that lands
    past the block's end is listed at that position for the caller to carry, one that lands
    before the block's start was sent by an earlier block (or, when none looked ahead that far,
    sounds on sample 0). Silent strikes stay on their step. Lock-free and allocation-free. An invalid block (no samples, a non-finite position, a sample rate or beat
    length that is not positive and finite) renders nothing. */
void renderBlockEvents (const PlayingRows& rows, const BlockInputs& inputs, BlockNoteEvents& events);

/** renderBlockEvents from the engine's live rows as they are now (read under its lock). */
void renderBlockEvents (PatternEngine& engine, const BlockInputs& inputs, BlockNoteEvents& events);

/** Switches off, at samplePosition (the start of the rendered span), every sounding note whose
    row is muted, has no hits any more, or no longer sounds that note on that channel (a kit edit,
    an octave change, a new sound choice). Lock-free. */
void releaseStaleNotes (const PlayingRows& rows, int muteMask, SoundingNotes& sounding, juce::MidiBuffer& midi, int samplePosition = 0);

/** releaseStaleNotes against the engine's live rows as they are now (read under its lock). */
void releaseStaleNotes (PatternEngine& engine, int muteMask, SoundingNotes& sounding, juce::MidiBuffer& midi, int samplePosition = 0);

/** Sorts and merges the events (equal position, channel and note keep the louder), then writes them: for each, the note-off of an equal sounding
    note, then the note-on when the velocity is above 0, keeping `sounding` up to date. */
void emitNoteEvents (BlockNoteEvents& events, SoundingNotes& sounding, juce::MidiBuffer& midi);
