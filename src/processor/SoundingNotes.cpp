/*
 * Keeps the sounding notes packed at the front of a fixed array, where count marks the end of the
 * live entries.
 */
#include "processor/SoundingNotes.h"

#include "processor/NoteMessages.h"

#include <algorithm>

int SoundingNotes::indexOf (int channel, int note) const noexcept
{
    for (int i = 0; i < count; ++i)
        if (notes[(size_t)i].channel == channel && notes[(size_t)i].note == note)
            return i;
    return -1;
}

// Does not look for duplicates: a caller that wants one entry per channel and note has to ask
// indexOf first.
bool SoundingNotes::add (const SoundingNote& entry) noexcept
{
    if (count == capacity)
        return false;
    notes[(size_t)count++] = entry;
    return true;
}

void SoundingNotes::removeAt (int index) noexcept
{
    if (index < 0 || index >= count)
        return;
    // Closes the gap: removing index 1 of 4 moves entries 2 and 3 down to 1 and 2.
    std::copy (notes.begin() + index + 1, notes.begin() + count, notes.begin() + index);
    --count;
}

void SoundingNotes::releaseAll (juce::MidiBuffer& midi)
{
    for (int i = 0; i < count; ++i)
        addNoteOffMessage (midi, notes[(size_t)i].channel, notes[(size_t)i].note, 0);
    count = 0;
}
