/*
 * Resolves what each row sounds, from an engine's kit, masks, octave and previews, into plain
 * arrays that can be read without a lock. Steps come in by readFrom or loadPrepared; after
 * loadPrepared the rows have no notes until refresh settles them. noteSource stores the keys that
 * isCurrentFor compares, so an unchanged engine costs only atomic loads. loadPrepared clears the
 * source pointer, which makes the next refresh resolve again.
 */
#include "processor/PlayingRows.h"

#include "engine/PatternEngine.h"

#include <algorithm>
#include <bitset>

namespace
{
using DeviceProfiles::DeviceProfile;

// Clamped here for both the copy and the comparison in isCurrentFor, so a stored 6 counts as 4 in
// each and does not look like a change on every check.
int engineOctave (const PatternEngine& engine) noexcept
{
    return juce::jlimit (-4, 4, engine.octaveOffset.load());
}

bool isNote (int note) noexcept { return note >= 0 && note < 128; }

/** Adds notes to a row's output, octave shift applied, each once. */
class OutputNotes
{
public:
    OutputNotes (RowOutput& output, int octaveShift) noexcept
        : out (output), octave (octaveShift)
    {
        out.noteCount = 0;
        out.channel = 1;
    }

    void add (int note) noexcept
    {
        // Clamping can merge notes: at octave 1, 118 and 120 both become 127, and the second is
        // skipped. The set also keeps noteCount within the 128 slots.
        const auto shifted = juce::jlimit (0, 127, note + 12 * octave);
        if (!seen[(size_t)shifted])
        {
            seen.set ((size_t)shifted);
            out.notes[(size_t)out.noteCount++] = shifted;
        }
    }

    /** The kit editor's unsaved sound for the row, which replaces the row's own. */
    void addPreview (int preview) noexcept
    {
        // The channel sits above the low byte, which holds note + 1: 0x0A25 gives channel 10 and
        // note 36. A preview of 0 means none, so callers test for it first.
        out.channel = preview >> 8;
        add ((preview & 0xFF) - 1);
    }

    /** The selected profile's channel for the row. Caller holds the engine's lock. */
    void takeChannel (const PatternEngine& engine, int row) noexcept
    {
        const auto& profiles = engine.catalog.profiles;
        if (profiles.empty())
            return;

        auto selected = std::find_if (profiles.begin(), profiles.end(), [&] (const DeviceProfile& p)
                                      { return p.id == engine.catalog.selectedId; });
        // An unknown id falls back to the first profile; a row without a mapping, or with a
        // channel above 16, keeps channel 1.
        if (selected == profiles.end())
            selected = profiles.begin();

        if (const auto mapping = selected->instruments.find (row); mapping != selected->instruments.end() && mapping->second.channel < 17)
            out.channel = mapping->second.channel;
    }

private:
    RowOutput& out;
    int octave;
    std::bitset<128> seen;
};

/** The row's sounds from the engine's kit and sound masks. Caller holds the engine's lock. */
void resolveRowOutput (const PatternEngine& engine, int row, int octave, int preview, RowOutput& out)
{
    OutputNotes notes (out, octave);
    if (preview != 0)
    {
        notes.addPreview (preview);
        return;
    }

    notes.takeChannel (engine, row);

    // No mask leaves the row without notes, though its channel is already set.
    const auto mask = engine.liveVariantMasks.find (static_cast<Vexla::Instrument> (row));
    if (mask == engine.liveVariantMasks.end())
        return;

    const auto& choices = DeviceProfiles::selectedProfileRow (engine.catalog, row);
    // Flag i belongs to choice i; when the lengths differ, the surplus of either is ignored.
    const auto usable = std::min (mask->second.size(), choices.size());
    for (size_t i = 0; i < usable; ++i)
        if (mask->second[i])
            notes.add (choices[i].note);
}

/** Whether the catalog's selected profile is a factory kit, which learns the notes it lacks.
    Caller holds the engine's lock. */
bool selectedKitLearns (const PatternEngine& engine) noexcept
{
    const auto& profiles = engine.catalog.profiles;
    return std::any_of (profiles.begin(), profiles.end(), [&] (const DeviceProfile& p)
                        { return p.id == engine.catalog.selectedId && p.isFactory; });
}

/** The row's sounds from the engine's kit for a prepared pattern's request, as loading the
    pattern into the engine would enable them. Caller holds the engine's lock. */
void resolveRequestedOutput (const PatternEngine& engine, int row, int octave, int preview, const RowSoundRequest& request, RowOutput& out)
{
    OutputNotes notes (out, octave);
    if (preview != 0)
    {
        notes.addPreview (preview);
        return;
    }

    notes.takeChannel (engine, row);

    const auto& choices = DeviceProfiles::selectedProfileRow (engine.catalog, row);
    std::bitset<128> inKit;
    bool matched = false;
    for (const auto& choice : choices)
    {
        if (!isNote (choice.note))
            continue;
        inKit.set ((size_t)choice.note);
        if (request.notes[(size_t)choice.note])
        {
            notes.add (choice.note);
            matched = true;
        }
    }

    // If the pattern names 36 and 50 and the kit has only 36, 36 alone sounds; if the kit has
    // neither, its defaults do.
    if (request.namedByPattern)
    {
        if (!matched)
            for (const auto& choice : choices)
                if (choice.isDefault)
                    notes.add (choice.note);
        return;
    }

    // Editor choices 36 and 50 on a factory kit with only 36 sound 36, then 50; on another kit 50
    // is dropped.
    if (selectedKitLearns (engine))
        for (int i = 0; i < request.orderCount; ++i)
            if (!inKit[(size_t)request.order[(size_t)i]])
                notes.add (request.order[(size_t)i]);
}

/** What the editor's sound choices enable on a row, in sound order. Caller holds the engine's
    lock. */
void requestEditorSounds (const PatternEngine& edit, int row, RowSoundRequest& request)
{
    request = {};
    const auto mask = edit.liveVariantMasks.find (static_cast<Vexla::Instrument> (row));
    if (mask == edit.liveVariantMasks.end())
        return; // the kit's defaults

    // From here a mask with no flag set means silence: with namedByPattern false, no default
    // sounds step in.
    request.namedByPattern = false;
    const auto& choices = DeviceProfiles::selectedProfileRow (edit.catalog, row);
    const auto usable = std::min (mask->second.size(), choices.size());
    for (size_t i = 0; i < usable; ++i)
    {
        const auto note = choices[i].note;
        // Skipping repeats keeps orderCount within the 128 places of order.
        if (mask->second[i] && isNote (note) && !request.notes[(size_t)note])
        {
            request.notes.set ((size_t)note);
            request.order[(size_t)request.orderCount++] = note;
        }
    }
}
} // namespace

bool RowOutput::contains (int note) const noexcept
{
    // Slots past noteCount may hold notes of an earlier resolve and are not searched.
    return std::find (notes.begin(), notes.begin() + noteCount, note) != notes.begin() + noteCount;
}

void PlayingRows::noteSource (const PatternEngine& engine) noexcept
{
    source = &engine;
    generation = engine.liveRowsGeneration.load();
    octave = engineOctave (engine);
    // Notes are resolved from these copies, so a preview that changes meanwhile differs at the
    // next check instead of being missed.
    for (size_t row = 0; row < previews.size(); ++row)
        previews[row] = engine.rowPreview[row].load();
}

void PlayingRows::readFrom (const PatternEngine& engine)
{
    prepared = false;
    noteSource (engine);

    int pooled = 0;
    for (int r = 0; r < Vexla::instrumentCount; ++r)
    {
        auto& row = rows[(size_t)r];
        const auto found = engine.liveRows.find (static_cast<Vexla::Instrument> (r));
        row.present = found != engine.liveRows.end();
        row.hasHits = false;
        row.output.noteCount = 0;
        if (!row.present)
            continue;

        // All rows share one sub-hit pool, and pooled carries the fill position from one row to
        // the next.
        pooled = Vexla::flattenRow (found->second, row, subHits.data(), subHitCapacity, pooled);
        resolveRowOutput (engine, r, octave, previews[(size_t)r], row.output);
    }
}

bool PlayingRows::loadPrepared (PatternEngine& edit, int section, int pattern, std::uint64_t& editGeneration)
{
    const juce::SpinLock::ScopedLockType hold (edit.lock);
    const auto* found = edit.preparedSong->find (section, pattern);
    if (found == nullptr)
        return false;

    for (size_t r = 0; r < rows.size(); ++r)
    {
        // Assigns only the PreparedRow part; the old output is then emptied so that no note of the
        // former pattern sounds before refresh.
        static_cast<Vexla::PreparedRow&> (rows[r]) = found->rows[r];
        rows[r].output.noteCount = 0;

        if (found->namesNotes)
        {
            requests[r] = {};
            requests[r].notes = found->namedNotes[r];
        }
        else
        {
            requestEditorSounds (edit, (int)r, requests[r]);
        }
    }
    std::copy (found->subHits.begin(), found->subHits.end(), subHits.begin());

    // Read under the same lock as the steps, so that the number belongs with what was copied
    // above.
    editGeneration = edit.playbackGeneration();
    prepared = true;
    source = nullptr;
    return true;
}

bool PlayingRows::isCurrentFor (const PatternEngine& engine) const noexcept
{
    if (source != &engine || generation != engine.liveRowsGeneration.load() || octave != engineOctave (engine))
        return false;
    for (size_t row = 0; row < previews.size(); ++row)
        if (previews[row] != engine.rowPreview[row].load())
            return false;
    return true;
}

bool PlayingRows::refresh (PatternEngine& engine)
{
    // Tested before the lock, so a call with nothing changed does not wait for another holder.
    if (isCurrentFor (engine))
        return false;
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    if (!prepared)
    {
        readFrom (engine);
        return true;
    }

    // The prepared steps stay; only notes and channels are resolved again. Absent rows keep the
    // zero noteCount that loadPrepared gave them.
    noteSource (engine);
    for (int r = 0; r < Vexla::instrumentCount; ++r)
        if (rows[(size_t)r].present)
            resolveRequestedOutput (engine, r, octave, previews[(size_t)r], requests[(size_t)r], rows[(size_t)r].output);
    return true;
}
