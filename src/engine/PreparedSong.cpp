/*
 * Turns a song's patterns into fixed-size rows of plain integers plus one flat pool of sub-hits
 * per pattern. preparePattern parses the rows, sizes the pool once and lets flattenRow append each
 * present row's sub-hits, passing the pool's fill from row to row. The PreparedSong constructor
 * does this allocating work for the whole song up front, which leaves find with bounds checks and
 * an address to return.
 */
#include "engine/PreparedSong.h"

#include <algorithm>

namespace Vexla
{
int flattenRow (const RowPattern& pattern, PreparedRow& row, int* pool, int capacity, int pooled) noexcept
{
    row.present = true;
    row.length = juce::jlimit (1, RowPattern::maxSteps, pattern.length);
    row.velocity = pattern.velocity;
    row.chance = pattern.chance;
    // The hit test covers the playable steps only. A length of 0 gives an empty range, so hasHits
    // is false although row.length becomes 1.
    const auto steps = pattern.velocity.begin() + juce::jlimit (0, RowPattern::maxSteps, pattern.length);
    row.hasHits = std::any_of (pattern.velocity.begin(), steps, [] (int v)
                               { return v > 0; });

    for (size_t k = 0; k < pattern.subHits.size(); ++k)
    {
        const auto& hits = pattern.subHits[k];
        // Takes only what still fits: with capacity 10 and pooled 8, a group of 5 keeps its first
        // 2 hits and later groups get a count of 0.
        const auto count = std::min ((int)hits.size(), capacity - pooled);
        row.subHitStart[k] = pooled;
        row.subHitCount[k] = count;
        std::copy (hits.begin(), hits.begin() + count, pool + pooled);
        pooled += count;
    }
    return pooled;
}

PreparedPattern preparePattern (const PatternData& pattern)
{
    PreparedPattern prepared;

    std::array<RowPattern, instrumentCount> parsed;
    size_t subHitTotal = 0;
    for (int r = 0; r < instrumentCount; ++r)
    {
        const auto row = static_cast<Instrument> (r);
        if (pattern.instruments.count (row) == 0)
            continue;
        parsed[(size_t)r] = patternRowFor (pattern, row);
        prepared.rows[(size_t)r].present = true;
        for (const auto& hits : parsed[(size_t)r].subHits)
            subHitTotal += hits.size();
    }

    // The pool gets its final size before data() is handed out; growing it during the second pass
    // could leave flattenRow writing through a dangling pointer.
    prepared.subHits.resize (std::min (subHitTotal, (size_t)subHitPoolCapacity));
    int pooled = 0;
    for (size_t r = 0; r < parsed.size(); ++r)
        if (prepared.rows[r].present)
            pooled = flattenRow (parsed[r], prepared.rows[r], prepared.subHits.data(), (int)prepared.subHits.size(), pooled);

    // A row's layer wins over its mapping, even an empty layer, as loading a pattern has it.
    prepared.namesNotes = !pattern.noteLayers.empty() || !pattern.noteMappings.empty();
    const auto name = [&] (Instrument row, int note)
    {
        // bitset::set throws for a position past 127 and a bad row would index outside namedNotes,
        // so such entries are skipped.
        if ((int)row >= 0 && (int)row < instrumentCount && note >= 0 && note < 128)
            prepared.namedNotes[(size_t)row].set ((size_t)note);
    };
    for (const auto& [row, notes] : pattern.noteLayers)
        for (const auto note : notes)
            name (row, note);
    for (const auto& [row, note] : pattern.noteMappings)
        if (pattern.noteLayers.count (row) == 0)
            name (row, note);

    return prepared;
}

PreparedSong::PreparedSong (const SongMode::SectionedProject& song)
{
    sections.reserve (song.sections.size());
    for (const auto& section : song.sections)
    {
        auto& chain = sections.emplace_back();
        chain.reserve (section.sequence.size());
        for (const auto& pattern : section.sequence)
            chain.push_back (preparePattern (pattern));
    }
}

const PreparedPattern* PreparedSong::find (int section, int pattern) const noexcept
{
    if (section < 0 || (size_t)section >= sections.size())
        return nullptr;
    const auto& chain = sections[(size_t)section];
    return pattern >= 0 && (size_t)pattern < chain.size() ? &chain[(size_t)pattern] : nullptr;
}
} // namespace Vexla
