/*
 * Turns a stream of MIDI events into per-note counts that another thread can read without a lock.
 * The plain per-channel counts belong to the recording side; each atomic held count is the sum of
 * its note over the 16 channels, and every change to one is matched in the other. Snapshots read
 * the atomics alone. Because recording and resetting both write the plain counts, they must not
 * overlap.
 */
#include "processor/HostMidiNoteActivity.h"

HostMidiNoteActivity::HostMidiNoteActivity() noexcept
{
    for (auto& channel : channelCounts)
        for (auto& count : channel)
            count = 0;
    for (int note = 0; note < 128; ++note)
    {
        heldCounts[note].store (0);
        noteOnCounts[note].store (0);
    }
}

void HostMidiNoteActivity::record (const juce::MidiBuffer& incoming) noexcept
{
    for (const auto event : incoming)
    {
        if (event.numBytes <= 0)
            continue;

        const int status = event.data[0];
        // Data bytes and system messages (0xF0 and up) carry no channel, so they stop here.
        if (status < 0x80 || status > 0xEF)
            continue;

        const int channel = status & 0x0F;
        const int type = status & 0xF0;

        if ((type == 0x80 || type == 0x90) && event.numBytes >= 3 && event.data[1] < 128)
        {
            // A note-on with velocity 0 is a note-off in MIDI, so it releases the note.
            const int note = event.data[1];
            if (type == 0x90 && event.data[2] != 0)
                noteOn (channel, note);
            else
                noteOff (channel, note);
        }
        else if (type == 0xB0 && event.numBytes >= 3 && (event.data[1] == 123 || event.data[1] == 120))
        {
            allNotesOff (channel);
        }
    }
}

void HostMidiNoteActivity::noteOn (int channel, int note) noexcept
{
    auto& count = channelCounts[channel][note];
    // At the 16-bit limit both counts stay put, so a wrap to 0 cannot break the sum; the note-on
    // below still counts.
    if (count != 0xFFFF)
    {
        ++count;
        heldCounts[note].fetch_add (1);
    }

    noteOnCounts[note].fetch_add (1);

    if (++noteOnSerial == 0)
        noteOnSerial = 1;
    // One atomic word keeps serial and note paired: serial 3 with note 60 stores 828, read back as
    // 828 >> 8 = 3 and 828 & 0x7F = 60.
    lastNoteOn.store ((std::uint64_t (noteOnSerial) << 8) | std::uint64_t (note));
}

void HostMidiNoteActivity::noteOff (int channel, int note) noexcept
{
    auto& count = channelCounts[channel][note];
    if (count != 0)
    {
        --count;
        heldCounts[note].fetch_sub (1);
    }
}

void HostMidiNoteActivity::allNotesOff (int channel) noexcept
{
    for (int note = 0; note < 128; ++note)
    {
        auto& count = channelCounts[channel][note];
        if (count != 0)
        {
            // Only this channel's share goes: a note held twice here and once elsewhere drops from
            // 3 to 1.
            heldCounts[note].fetch_sub (count);
            count = 0;
        }
    }
}

HostMidiNoteActivity::Snapshot HostMidiNoteActivity::makeSnapshot() const noexcept
{
    Snapshot snapshot;
    for (int note = 0; note < 128; ++note)
    {
        snapshot.held[note] = heldCounts[note].load() != 0;
        snapshot.noteOnCounts[note] = noteOnCounts[note].load();
    }

    const auto last = lastNoteOn.load();
    const auto serial = last >> 8;
    snapshot.lastNote = serial == 0 ? -1 : (int)(last & 0x7F);
    snapshot.lastNoteSerial = (int)serial;
    return snapshot;
}

void HostMidiNoteActivity::reset() noexcept
{
    for (auto& channel : channelCounts)
        for (auto& count : channel)
            count = 0;
    for (auto& held : heldCounts)
        held.store (0);
}
