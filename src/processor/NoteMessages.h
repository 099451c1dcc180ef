#pragma once

#include <JuceHeader.h>

/** The three-byte note messages the processor adds to a block's MIDI buffer. The channel is
    1-based and clamped to 1..16 (0 or less is sent on channel 1, above 16 on channel 16); the note
    is masked to 7 bits; note-offs carry velocity 0. */
void addNoteOnMessage (juce::MidiBuffer& midi, int channel, int note, int velocity, int samplePosition);
void addNoteOffMessage (juce::MidiBuffer& midi, int channel, int note, int samplePosition);
