#include "processor/PlayingRows.h"

#include "engine/PatternEngine.h"

#include <algorithm>
#include <bitset>

namespace
{
int engineOctave (const PatternEngine& engine) noexcept
{
    return juce::jlimit (-4, 4, engine.octaveOffset.load());
}

/** Caller holds the engine's lock. */
void resolveRowOutput (const PatternEngine& engine, int row, int octave, int preview, RowOutput& out)
{
    std::bitset<128> seen;
    out.noteCount = 0;
    out.channel = 1;

    const auto addNote = [&] (int note)
    {
        const auto shifted = juce::jlimit (0, 127, note + 12 * octave);
        if (!seen[(size_t)shifted])
        {
            seen.set ((size_t)shifted);
            out.notes[(size_t)out.noteCount++] = shifted;
        }
    };

    if (preview != 0)
    {
        out.channel = preview >> 8;
        addNote ((preview & 0xFF) - 1);
        return;
    }

    const auto& profiles = engine.catalog.profiles;
    if (!profiles.empty())
    {
        auto selected = std::find_if (profiles.begin(), profiles.end(), [&] (const DeviceProfiles::DeviceProfile& p)
                                      { return p.id == engine.catalog.selectedId; });
        if (selected == profiles.end())
            selected = profiles.begin();

        if (const auto mapping = selected->instruments.find (row); mapping != selected->instruments.end() && mapping->second.channel < 17)
            out.channel = mapping->second.channel;
    }

    const auto mask = engine.liveVariantMasks.find (static_cast<Vexla::Instrument> (row));
    if (mask == engine.liveVariantMasks.end())
        return;

    const auto& choices = DeviceProfiles::selectedProfileRow (engine.catalog, row);
    const auto usable = std::min (mask->second.size(), choices.size());
    for (size_t i = 0; i < usable; ++i)
        if (mask->second[i])
            addNote (choices[i].note);
}
} // namespace

bool RowOutput::contains (int note) const noexcept
{
    return std::find (notes.begin(), notes.begin() + noteCount, note) != notes.begin() + noteCount;
}

void PlayingRows::readFrom (const PatternEngine& engine)
{
    source = &engine;
    generation = engine.liveRowsGeneration.load();
    octave = engineOctave (engine);
    for (size_t row = 0; row < previews.size(); ++row)
        previews[row] = engine.rowPreview[row].load();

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

        const auto& pattern = found->second;
        row.length = juce::jlimit (1, Vexla::RowPattern::maxSteps, pattern.length);
        row.velocity = pattern.velocity;
        row.chance = pattern.chance;
        const auto steps = pattern.velocity.begin() + juce::jlimit (0, Vexla::RowPattern::maxSteps, pattern.length);
        row.hasHits = std::any_of (pattern.velocity.begin(), steps, [] (int v)
                                   { return v > 0; });

        for (size_t k = 0; k < pattern.subHits.size(); ++k)
        {
            const auto& hits = pattern.subHits[k];
            const auto count = std::min ((int)hits.size(), subHitCapacity - pooled);
            row.subHitStart[k] = pooled;
            row.subHitCount[k] = count;
            std::copy (hits.begin(), hits.begin() + count, subHits.begin() + pooled);
            pooled += count;
        }

        resolveRowOutput (engine, r, octave, previews[(size_t)r], row.output);
    }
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
    if (isCurrentFor (engine))
        return false;
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    readFrom (engine);
    return true;
}
