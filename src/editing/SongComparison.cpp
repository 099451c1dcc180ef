/*
 * Decides whether songs, chains and patterns are equivalent, going from the cheapest differences
 * to the deepest. songMatchesBaseline pairs sections by index, and each pair's chains go through
 * chainsEquivalent to patternsEquivalent, stopping at the first difference.
 * editedChipsAgainstBaseline applies the same pattern test to the current section alone, but
 * collects the differing indices. The engine is handed down the whole way because the final note
 * comparison needs it.
 */
#include "editing/SongComparison.h"

#include "editing/CurrentChain.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float amountTolerance = 0.001f;
constexpr int defaultClockDivision = 2;

/** A lone sub-hit at the step's own velocity is a plain hit. */
std::vector<int> effectiveSubHits (const Vexla::RowPattern& row, size_t step)
{
    // With velocity 100, {100} becomes empty and equals a step without sub-hits, while {80} is
    // kept and counts as a difference.
    const auto& hits = row.subHits[step];
    if (hits.size() == 1 && hits.front() == row.velocity[step])
        return {};
    return hits;
}

bool sameSteps (const Vexla::RowPattern& a, const Vexla::RowPattern& b)
{
    // Covers the longer row, capped at maxSteps so that a larger stored length cannot lead the
    // loop past the last step.
    const auto steps = std::min (std::max (a.length, b.length), Vexla::RowPattern::maxSteps);
    for (int step = 0; step < steps; ++step)
    {
        const auto s = (size_t)step;
        // Steps beyond a row's own length count as silent, so 16 steps can equal 32 whose second
        // half has velocity 0. The chances must still agree on those silent steps.
        const auto velocityA = step < a.length ? a.velocity[s] : 0;
        const auto velocityB = step < b.length ? b.velocity[s] : 0;
        if (a.chance[s] != b.chance[s] || velocityA != velocityB)
            return false;
        // The velocities are equal by now, so testing one is enough; sub-hits on a silent step are
        // ignored.
        if (velocityA >= 1 && effectiveSubHits (a, s) != effectiveSubHits (b, s))
            return false;
    }
    return true;
}

int clockDivisionOf (const Vexla::PatternData& pattern, Vexla::Instrument row)
{
    const auto found = pattern.clockDivisions.find (row);
    // A row without an entry therefore matches one that stores 2 explicitly.
    return found != pattern.clockDivisions.end() ? found->second : defaultClockDivision;
}

float floorAtZero (float amount) { return std::max (amount, 0.0f); }

bool amountsMatch (float a, float b)
{
    // Negative amounts count as 0, so -0.5 matches 0.
    return std::abs (floorAtZero (a) - floorAtZero (b)) < amountTolerance;
}

int clampedSpeed (int speed) { return juce::jlimit (0, SongMode::speedIndexCount - 1, speed); }

bool sectionsMatch (const SongMode::Section& a, const SongMode::Section& b, PatternEngine& engine)
{
    // Section names must match exactly, unlike pattern names, which are compared trimmed.
    // Out-of-range speeds are clamped first, so -1 equals 0.
    if (a.name != b.name || a.repeatCount != b.repeatCount || clampedSpeed (a.speed) != clampedSpeed (b.speed))
        return false;
    if (!amountsMatch (a.humanize, b.humanize) || !amountsMatch (a.drift, b.drift) || !amountsMatch (a.chaos, b.chaos))
        return false;
    return chainsEquivalent (a.sequence, b.sequence, engine);
}
} // namespace

bool chainsEquivalent (const std::vector<Vexla::PatternData>& a, const std::vector<Vexla::PatternData>& b, PatternEngine& engine)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!patternsEquivalent (a[i], b[i], engine))
            return false;
    return true;
}

bool patternsEquivalent (const Vexla::PatternData& a, const Vexla::PatternData& b, PatternEngine& engine)
{
    // Full equality settles the common case without looking at rows or asking the engine.
    if (a == b)
        return true;

    if (a.repeatCount != b.repeatCount || !Vexla::trimmedTextEquals (a.name, b.name) || !Vexla::trimmedTextEquals (a.section, b.section))
        return false;

    for (auto row : Vexla::allInstruments)
        if (!sameSteps (Vexla::patternRowFor (a, row), Vexla::patternRowFor (b, row)))
            return false;

    for (auto row : Vexla::allInstruments)
        if (clockDivisionOf (a, row) != clockDivisionOf (b, row))
            return false;

    return patternRowNotesEqual (a, b, engine);
}

bool songMatchesBaseline (const SongMode::SectionedProject& song, const SongMode::SectionedProject& baseline, PatternEngine& engine)
{
    if (song.sectionPlaybackMode != baseline.sectionPlaybackMode || song.sections.size() != baseline.sections.size())
        return false;

    for (size_t i = 0; i < song.sections.size(); ++i)
        if (!sectionsMatch (song.sections[i], baseline.sections[i], engine))
            return false;
    return true;
}

std::vector<int> editedChipsAgainstBaseline (const SongMode::SectionedProject& song, const SongMode::SectionedProject& baseline,
                                             int selectedChip, PatternEngine& engine)
{
    if (song.sections.empty())
        return {};

    // Read only after the empty check, because the result is used directly as an index into the
    // sections.
    const auto current = currentSectionOf (song);
    const auto& chain = song.sections[(size_t)current].sequence;
    const auto chainLength = (int)chain.size();
    std::vector<int> edited;

    if (current >= (int)baseline.sections.size())
    {
        for (int chip = 0; chip < chainLength; ++chip)
            edited.push_back (chip);
        return edited;
    }

    const auto& baseChain = baseline.sections[(size_t)current].sequence;
    // The length test comes first so that the baseline chain is not indexed past its end.
    for (int chip = 0; chip < chainLength; ++chip)
        if (chip >= (int)baseChain.size() || !patternsEquivalent (chain[(size_t)chip], baseChain[(size_t)chip], engine))
            edited.push_back (chip);

    // A longer chain has already listed its extra chips, so only a shorter one gets here: three
    // chips left of four, all still equal, mark the selected chip.
    if (edited.empty() && chain.size() != baseChain.size() && selectedChip >= 0 && selectedChip < chainLength)
        edited.push_back (selectedChip);
    return edited;
}
