/*
 * Renders the edit engine's current section to note events, turns them into a MIDI sequence and
 * writes that as a file. Rendering runs on a temporary engine, set up from a copy of the edit
 * engine's settings, so patterns are never loaded into the edit engine. The clip's endTick is both
 * the running start position while rendering and the least length of the finished track.
 */
#include "library/MidiExportTrack.h"

#include "engine/Instrument.h"
#include "engine/PatternEngine.h"

#include <optional>

namespace MidiExportTrack
{
namespace
{
constexpr int fileBufferSize = 16384;

/** What the temporary engine copies from the edit engine before rendering. */
struct EngineSetup
{
    int octaveOffset = 0;
    juce::String profileId;
    PatternEngine::RowChannels rowChannels;
    PatternEngine::VariantNotes variantNotes;
    PatternEngine::MaskMap enabledSounds;
};

EngineSetup copySetup (PatternEngine& editEngine)
{
    EngineSetup setup;
    setup.octaveOffset = juce::jlimit (-4, 4, editEngine.octaveOffset.load());
    setup.rowChannels = editEngine.getRowChannels();
    setup.variantNotes = editEngine.getVariantNotes();
    // Covers only the two members read directly. juce::SpinLock is not re-entrant, so a call that
    // takes this lock must not be moved below this line.
    const juce::SpinLock::ScopedLockType hold (editEngine.lock);
    setup.profileId = editEngine.catalog.selectedId;
    setup.enabledSounds = editEngine.liveVariantMasks;
    return setup;
}

void applySetup (PatternEngine& engine, const EngineSetup& setup)
{
    engine.octaveOffset = setup.octaveOffset;
    engine.selectProfile (setup.profileId, false, false);
    engine.setVariantNotes (setup.variantNotes);
    engine.setRowChannels (setup.rowChannels);
}

bool loadIntoEngine (PatternEngine& engine, const Vexla::PatternData& pattern, std::vector<int>& rowsPresent)
{
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    engine.applyPattern (pattern, std::nullopt, -1, true);
    rowsPresent.clear();
    // Lists the rows the pattern really loaded, so that the caller renders no others.
    for (const auto& entry : engine.liveRows)
        rowsPresent.push_back (entry.first);
    // True when the pattern brings no note layers or mappings of its own; the caller then applies
    // the edit engine's variant notes.
    return pattern.noteLayers.empty() && pattern.noteMappings.empty();
}

int clampedRepeats (int count) { return juce::jlimit (1, 8, count); }

juce::MidiMessage noteOn (const Vexla::ExportNoteEvent& e, int tick)
{
    // The lower limit is 1 because MIDI reads a note-on with velocity 0 as a note-off.
    auto message = juce::MidiMessage::noteOn (e.channel, e.note, (juce::uint8)juce::jlimit (1, 127, e.velocity));
    message.setTimeStamp (tick);
    return message;
}

juce::MidiMessage noteOff (const Vexla::ExportNoteEvent& e, int tick)
{
    auto message = juce::MidiMessage::noteOff (e.channel, e.note, (juce::uint8)0);
    message.setTimeStamp (tick);
    return message;
}
} // namespace

Clip renderCurrentSection (PatternEngine& editEngine, int row)
{
    const auto setup = copySetup (editEngine);
    // Held by value, so the loops below run over one fixed copy of the section.
    const auto section = editEngine.getCurrentSection();

    std::vector<int> exportRows;
    if (row >= 0 && row < Vexla::instrumentCount)
        exportRows.push_back (row);
    else
        exportRows.assign (std::begin (Vexla::allInstruments), std::end (Vexla::allInstruments));

    Clip clip;
    PatternEngine engine;
    applySetup (engine, setup);

    std::vector<int> rowsPresent;
    // A section repeat of 2 over patterns repeating 2 and 1 times gives 6 repetitions.
    for (int pass = 0; pass < clampedRepeats (section.repeatCount); ++pass)
        for (const auto& pattern : section.sequence)
            for (int repeat = 0; repeat < clampedRepeats (pattern.repeatCount); ++repeat)
            {
                if (loadIntoEngine (engine, pattern, rowsPresent))
                    engine.applyVariantNotes (setup.enabledSounds, setup.variantNotes);

                for (auto exportRow : exportRows)
                    if (std::find (rowsPresent.begin(), rowsPresent.end(), exportRow) != rowsPresent.end())
                        Vexla::renderRowExportEvents (ticksPerStep, engine, exportRow, clip.endTick, clip.events);

                // Advances even when no requested row was present, so a silent repetition keeps
                // its place in time.
                clip.endTick += ticksPerRepetition;
            }

    Vexla::sortAndMergeExportEvents (clip.events);
    return clip;
}

juce::MidiMessageSequence buildSequence (const Clip& clip, bool holdNotes)
{
    juce::MidiMessageSequence sequence;
    int endTick = clip.endTick;

    if (holdNotes)
    {
        std::vector<Vexla::ExportNoteEvent> sounding;
        for (const auto& event : clip.events)
        {
            const auto same = std::find_if (sounding.begin(), sounding.end(), [&] (const auto& s)
                                            { return s.channel == event.channel && s.note == event.note; });
            // A note struck again ends the earlier one at the same tick. The note-off is added
            // first because events at equal times keep their order of adding; the other way round
            // it would cut the new note.
            if (same != sounding.end())
            {
                sequence.addEvent (noteOff (*same, event.startTick));
                sounding.erase (same);
            }
            sequence.addEvent (noteOn (event, event.startTick));
            sounding.push_back (event);
        }

        // The last notes need at least one tick of length, even if they start at or after the
        // clip's end. This relies on the events being in start order.
        if (!clip.events.empty())
            endTick = std::max (endTick, clip.events.back().startTick + 1);

        // Notes never struck again sound until the end of the clip.
        for (const auto& event : sounding)
            sequence.addEvent (noteOff (event, endTick));
    }
    else
    {
        for (const auto& event : clip.events)
        {
            sequence.addEvent (noteOn (event, event.startTick));
            // An event that starts and ends at tick 96 gets its note-off at 97, so no note has
            // zero length.
            sequence.addEvent (noteOff (event, std::max (event.endTick, event.startTick + 1)));
        }
    }

    sequence.updateMatchedPairs();

    const auto lastTick = sequence.getNumEvents() > 0 ? (int)sequence.getEndTime() : 0;
    auto endOfTrack = juce::MidiMessage::endOfTrack();
    // Keeps trailing silence up to the clip's end, yet never puts the end of the track before the
    // last event.
    endOfTrack.setTimeStamp (std::max (endTick, lastTick));
    sequence.addEvent (endOfTrack);
    return sequence;
}

bool writeMidiFile (const juce::MidiMessageSequence& sequence, const juce::File& target)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (sequence);

    juce::FileOutputStream out (target, fileBufferSize);
    // The stream opens an existing file at its end, so it is moved back to the start and truncated
    // to replace the old content.
    if (out.failedToOpen() || !out.setPosition (0) || out.truncate().failed())
        return false;

    if (!file.writeTo (out, 1))
        return false;

    // Output is buffered, so a failed write may show only after the flush; the status is read last
    // for that reason.
    out.flush();
    return out.getStatus().wasOk();
}
} // namespace MidiExportTrack
