#pragma once

#include "engine/ExportNoteEvent.h"

#include <JuceHeader.h>

#include <vector>

class PatternEngine;

/** The exported MIDI clip of the edit engine's current section: rendered from the stored hits
    (no chance, speed, humanize, drift or chaos) at 240 ticks a step, a repetition every 3840. */
namespace MidiExportTrack
{
inline constexpr int ticksPerStep = 240;
inline constexpr int ticksPerRepetition = 3840;
inline constexpr int ticksPerQuarterNote = 960;

/** The sorted, merged notes of the clip and the tick where its repetitions end. */
struct Clip
{
    std::vector<Vexla::ExportNoteEvent> events;
    int endTick = 0;
};

/** Renders one row (0 to 5) or all rows (negative) of every repetition of the current section's
    chain through a temporary engine set up like the edit engine, so the edit engine's own rows
    are never touched. */
Clip renderCurrentSection (PatternEngine& editEngine, int row);

/** The clip as note-ons and true note-offs, ended by the end-of-track event. Held notes sound
    until the same note is struck again on its channel, or to the end of the clip. */
juce::MidiMessageSequence buildSequence (const Clip& clip, bool holdNotes);

/** Writes the sequence as a format-1 file of 960 ticks per quarter note over the target's
    content; false when the file cannot be opened, truncated or written. */
bool writeMidiFile (const juce::MidiMessageSequence& sequence, const juce::File& target);
} // namespace MidiExportTrack
