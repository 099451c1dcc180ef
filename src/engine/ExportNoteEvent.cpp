/*
 * Turns drum rows into note events measured in file ticks. Rendering fetches a row, its enabled
 * notes and its channel from the engine, then hands them to the layout function, which appends one
 * event per note for each sounding hit or sub-hit. Both only append, so the caller can collect
 * many rows in one vector. Sorting and merging is a separate last step over that vector, because
 * different rows or shifted notes can meet on the same tick, channel and note.
 */
#include "engine/ExportNoteEvent.h"

#include "engine/Instrument.h"
#include "engine/PatternEngine.h"

#include <algorithm>
#include <tuple>

namespace Vexla
{
namespace
{
// v x 0.85 in exact integer arithmetic, so 93.5 and 59.5 really are ties (going to 94 and 60).
int hatVelocity (int velocity)
{
    const auto scaled = (long long)velocity * 85;
    auto whole = scaled / 100;
    const auto rest = scaled % 100;
    // Ties go to the even number: 110 gives 9350, and 93 is odd, so it becomes 94; 90 gives 7650,
    // and 76 is even, so it stays.
    if (rest > 50 || (rest == 50 && (whole & 1) != 0))
        ++whole;
    return (int)whole;
}

int exportVelocity (int rowIndex, int velocity)
{
    const bool isHat = rowIndex == CH || rowIndex == OH;
    // Also clamped outside the hat rows: a velocity above 127 would become a status byte.
    return juce::jlimit (1, 127, isHat ? hatVelocity (velocity) : velocity);
}

// The tuple holds references into the event, so it must not outlive the event it was made from.
auto sortKey (const ExportNoteEvent& e) { return std::tie (e.startTick, e.channel, e.note); }
} // namespace

bool ExportNoteEvent::operator== (const ExportNoteEvent& other) const
{
    return std::tie (startTick, endTick, channel, note, velocity) == std::tie (other.startTick, other.endTick, other.channel, other.note, other.velocity);
}

void layoutRowExportEvents (const RowPattern& row, int rowIndex, const std::vector<int>& notes, int channel,
                            int octaveOffset, int ticksPerStep, int startTick, std::vector<ExportNoteEvent>& events)
{
    // Channel 0 would be written as status 0x8F, which is a note-off.
    const int fileChannel = channel >= 1 && channel <= 16 ? channel : 1;

    auto addNotes = [&] (int start, int end, int velocity)
    {
        // The octave shift can leave the MIDI range: note 120 raised by one octave is 132 and is
        // written as 127.
        for (auto note : notes)
            events.push_back ({start, end, fileChannel, juce::jlimit (0, 127, note + 12 * octaveOffset),
                               exportVelocity (rowIndex, velocity)});
    };

    const int length = juce::jlimit (0, RowPattern::maxSteps, row.length);

    for (int step = 0; step < length; ++step)
    {
        const auto velocity = row.velocity[(size_t)step];
        if (velocity <= 0)
            continue;

        const auto stepStart = startTick + ticksPerStep * step;
        const auto& subHits = row.subHits[(size_t)step];

        if (subHits.size() < 2)
        {
            // The end is the step's own last tick. At 120 ticks per step, step 2 covers 240 to 359
            // and the next hit starts at 360.
            addNotes (stepStart, stepStart + ticksPerStep - 1, velocity);
            continue;
        }

        // Integer division drops the remainder: 120 ticks over 7 sub-hits gives 17 each and leaves
        // the last tick unused. With more sub-hits than ticks the share is 0, and the std::max
        // below keeps the end from falling before the start.
        const int share = ticksPerStep / (int)subHits.size();
        for (size_t j = 0; j < subHits.size(); ++j)
        {
            // A silent sub-hit still uses up its slot, so the ones after it keep their timing.
            if (subHits[j] <= 0)
                continue;

            const int start = stepStart + share * (int)j;
            addNotes (start, start + std::max (share, 1) - 1, subHits[j]);
        }
    }
}

void renderRowExportEvents (const int& ticksPerStep, PatternEngine& engine, int row, int startTick, std::vector<ExportNoteEvent>& events)
{
    const auto data = engine.getRow (row);

    std::vector<int> notes;
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        if (const auto mask = engine.liveVariantMasks.find (static_cast<Instrument> (row)); mask != engine.liveVariantMasks.end())
            notes = engine.enabledNotes (row, mask->second);
    }

    if (notes.empty())
        return;

    const auto channels = engine.getRowChannels();
    const auto channel = channels.find (row);
    layoutRowExportEvents (data, row, notes, channel != channels.end() ? channel->second : 1, engine.octaveOffset.load(),
                           ticksPerStep, startTick, events);
}

void sortAndMergeExportEvents (std::vector<ExportNoteEvent>& events)
{
    // The order of events with equal keys does not matter, since the merge takes the maximum of
    // both remaining fields.
    std::sort (events.begin(), events.end(), [] (const auto& a, const auto& b)
               { return sortKey (a) < sortKey (b); });

    std::vector<ExportNoteEvent> merged;
    merged.reserve (events.size());

    for (const auto& event : events)
    {
        // Equal keys are neighbours after the sort, so looking at the last kept event is enough.
        // Velocity 90 ending at 119 and velocity 110 ending at 59 become velocity 110 ending at
        // 119.
        if (!merged.empty() && sortKey (merged.back()) == sortKey (event))
        {
            auto& kept = merged.back();
            kept.velocity = std::max (kept.velocity, event.velocity);
            kept.endTick = std::max (kept.endTick, event.endTick);
        }
        else
        {
            merged.push_back (event);
        }
    }

    events = std::move (merged);
}
} // namespace Vexla
