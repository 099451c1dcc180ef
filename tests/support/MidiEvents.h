#pragma once

#include <JuceHeader.h>

#include <ostream>
#include <vector>

namespace vexla::test
{
/** A three-byte (or shorter) MIDI event with its sample position, comparable and printable, so
    tests can state the exact bytes a block must contain. */
struct MidiEvent
{
    int status = 0;
    int data1 = 0;
    int data2 = 0;
    int samplePosition = 0;

    bool operator== (const MidiEvent& other) const
    {
        return status == other.status && data1 == other.data1 && data2 == other.data2 && samplePosition == other.samplePosition;
    }
    bool operator!= (const MidiEvent& other) const { return !(*this == other); }
};

/** Note-on and note-off (velocity 0) on a 1-based channel. */
inline MidiEvent noteOn (int channel, int note, int velocity, int samplePosition = 0) { return {0x90 + channel - 1, note, velocity, samplePosition}; }
inline MidiEvent noteOff (int channel, int note, int samplePosition = 0) { return {0x80 + channel - 1, note, 0, samplePosition}; }

/** The buffer's events in buffer order. */
inline std::vector<MidiEvent> eventsOf (const juce::MidiBuffer& midi)
{
    std::vector<MidiEvent> events;
    for (const auto e : midi)
        events.push_back ({e.numBytes > 0 ? e.data[0] : 0, e.numBytes > 1 ? e.data[1] : 0, e.numBytes > 2 ? e.data[2] : 0, e.samplePosition});
    return events;
}

inline bool isNoteOn (const MidiEvent& e) { return (e.status & 0xF0) == 0x90; }

/** The positions of one note's note-ons, in order. */
inline std::vector<int> noteOnPositions (const std::vector<MidiEvent>& events, int note)
{
    std::vector<int> positions;
    for (const auto& e : events)
        if (isNoteOn (e) && e.data1 == note)
            positions.push_back (e.samplePosition);
    return positions;
}

inline std::ostream& operator<< (std::ostream& out, const MidiEvent& e)
{
    return out << juce::String::toHexString (e.status) << " " << e.data1 << " " << e.data2 << " @" << e.samplePosition;
}
} // namespace vexla::test
