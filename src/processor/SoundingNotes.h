#pragma once

#include <JuceHeader.h>

#include <array>

/** A note the sequencer switched on and has not yet switched off: the row that produced it, the
    note and the channel it was sent on (before the message's 1..16 clamp). */
struct SoundingNote
{
    int row = 0;
    int note = 0;
    int channel = 1;
};

/** The sequencer's sounding notes, in the order they were switched on. Fixed capacity and
    allocation-free, for the audio thread; at most one entry per channel and note. */
class SoundingNotes
{
public:
    /** Every channel of every note, with room for channels outside 1..16 that a kit preview may name. */
    static constexpr int capacity = 4096;

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    bool isFull() const noexcept { return count == capacity; }
    const SoundingNote& operator[] (int index) const noexcept { return notes[(size_t)index]; }

    /** The index of the entry with this channel and note, or -1. */
    int indexOf (int channel, int note) const noexcept;

    /** Appends an entry; false (nothing stored) when full. */
    bool add (const SoundingNote& entry) noexcept;

    /** Removes an entry, keeping the order of the others. */
    void removeAt (int index) noexcept;

    /** Forgets every entry without sending anything. */
    void clear() noexcept { count = 0; }

    /** Sends a note-off at sample 0 for every entry, in list order, then forgets them. */
    void releaseAll (juce::MidiBuffer& midi);

private:
    std::array<SoundingNote, capacity> notes{};
    int count = 0;
};
