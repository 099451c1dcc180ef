/*
 * Builds the three bytes of a note-on or note-off in one shared helper, which forces each value
 * into its MIDI range before adding the message at the given sample position.
 */
#include "processor/NoteMessages.h"

namespace
{
void addNoteMessage (juce::MidiBuffer& midi, int status, int channel, int note, int velocity, int samplePosition)
{
    // Status 0x90 on channel 10 gives 0x90 + 10 - 1 = 0x99.
    const juce::uint8 bytes[3] = {(juce::uint8) (status + juce::jlimit (1, 16, channel) - 1),
                                  (juce::uint8) (note & 0x7F),
                                  (juce::uint8)juce::jlimit (0, 127, velocity)};
    midi.addEvent (bytes, 3, samplePosition);
}
} // namespace

void addNoteOnMessage (juce::MidiBuffer& midi, int channel, int note, int velocity, int samplePosition)
{
    addNoteMessage (midi, 0x90, channel, note, velocity, samplePosition);
}

void addNoteOffMessage (juce::MidiBuffer& midi, int channel, int note, int samplePosition)
{
    addNoteMessage (midi, 0x80, channel, note, 0, samplePosition);
}
