/*
 * Applies step edits to the live rows and swaps the loaded pattern for its Chaotic Fill variation
 * and back. A velocity or sub-hit edit gets its step from editableStep, changes it in place, then
 * checks the base rows to decide whether the step keeps a mark in editedSteps. Switching the fill
 * on builds patterns from the current rows and hands them to generateFill, which relies on the
 * lock setFillMode already holds. The editing methods advance liveRowsGeneration under the lock
 * before checking whether anything changes, so a reader may resolve the rows again needlessly but
 * never misses an edit.
 */
#include "engine/PatternEngine.h"

#include "engine/ChaosFill.h"

#include <algorithm>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

constexpr int maxSubHits = 9;
constexpr int newHitVelocity = 110;

bool isRow (int row) { return row >= 0 && row < Vexla::instrumentCount; }

// Both bounds matter: length can be smaller than the per-step storage, and maxSteps caps a longer
// one. With length 16, steps 0 to 15 pass.
bool isStepOf (const Vexla::RowPattern& row, int step)
{
    return step >= 0 && step < std::min (row.length, Vexla::RowPattern::maxSteps);
}

/** The live row a step edit changes (created when absent), or nullptr when the row index is
    not one of the six or the step lies outside the row. */
Vexla::RowPattern* editableStep (PatternEngine::RowMap& liveRows, int row, int step)
{
    if (!isRow (row))
        return nullptr;

    auto& live = liveRows[static_cast<Vexla::Instrument> (row)];
    if (!isStepOf (live, step))
        return nullptr;

    // An off step can still carry the list of a silent group ("[..]"): it is no ratchet of
    // the hit an edit sets there, and would silence it.
    if (live.velocity[(size_t)step] <= 0)
        live.subHits[(size_t)step].clear();

    return &live;
}

// Checks only the upper end against the base row's length, so the caller must already have ruled
// out negative steps and steps from maxSteps on; editableStep does that.
bool baseHasHit (const PatternEngine::RowMap& baseRows, Vexla::Instrument row, int step)
{
    const auto base = baseRows.find (row);
    return base != baseRows.end() && step < base->second.length && base->second.velocity[(size_t)step] > 0;
}

// Drops the row's entry with its last mark, so no row is left holding an empty set.
void unmark (PatternEngine::StepMarks& marks, Vexla::Instrument row, int step)
{
    if (auto entry = marks.find (row); entry != marks.end())
    {
        entry->second.erase (step);
        if (entry->second.empty())
            marks.erase (entry);
    }
}

/** The steps of each row of the variation that hold a hit the source lacks or plays otherwise. */
PatternEngine::StepMarks fillMarks (const Vexla::PatternData& source, const Vexla::PatternData& variation)
{
    PatternEngine::StepMarks marks;

    for (const auto& [row, text] : variation.instruments)
    {
        const auto varied = Vexla::parseRow (text);
        const auto sourceText = source.instruments.find (row);
        // A row the source lacks counts as a default row without hits, so every hit the variation
        // puts there is marked.
        const auto original = sourceText != source.instruments.end() ? Vexla::parseRow (sourceText->second) : Vexla::RowPattern();

        for (int i = 0; i < std::min (varied.length, Vexla::RowPattern::maxSteps); ++i)
        {
            const auto step = (size_t)i;
            // A hit going from 110 to 80 is marked; one the variation turned off is not, and a
            // difference in chance alone does not count.
            if (varied.velocity[step] > 0 && (varied.velocity[step] != original.velocity[step] || varied.subHits[step] != original.subHits[step]))
                marks[row].insert (i);
        }
    }

    return marks;
}
} // namespace

bool PatternEngine::generateFill (const Vexla::PatternData& live, const Vexla::PatternData& base)
{
    if (live.instruments.empty())
        return false;

    // These copies are what switching the fill off brings back, and what hasActiveRows consults
    // meanwhile.
    fillSavedLive = live;
    fillSavedBase = base;

    const auto fillLive = Vexla::generateChaosVariation (live);
    const auto fillBase = Vexla::generateChaosVariation (base);

    fillSteps = fillMarks (live, fillLive);

    loadRows (fillLive, liveRows, liveVariantMasks, liveClockDivisions);
    loadRows (fillBase, baseRows, baseVariantMasks, baseClockDivisions);

    patternName = !fillLive.name.empty() ? fillLive.name : live.name;
    patternSection = fillLive.section;

    // Edits made before the fill show up again as differences between the two variations.
    recomputeEditedSteps();
    return true;
}

Vexla::RowPattern PatternEngine::getRow (int row)
{
    const Lock hold (lock);
    const auto found = liveRows.find (static_cast<Vexla::Instrument> (row));
    return found != liveRows.end() ? found->second : Vexla::RowPattern();
}

bool PatternEngine::revertStep (int row, int step)
{
    if (!isRow (row) || step < 0 || step >= Vexla::RowPattern::maxSteps)
        return false;

    const auto key = static_cast<Vexla::Instrument> (row);
    const Vexla::RowPattern absent;

    const Lock hold (lock);
    ++liveRowsGeneration;
    const auto liveEntry = liveRows.find (key);
    const auto baseEntry = baseRows.find (key);
    const auto& live = liveEntry != liveRows.end() ? liveEntry->second : absent;
    const auto& base = baseEntry != baseRows.end() ? baseEntry->second : absent;
    const auto s = (size_t)step;

    // Compared before the row is looked up with operator[], so reverting a step that already
    // matches creates no row.
    if (Vexla::sameStep (live, base, step))
        return false;

    auto& target = liveRows[key];
    if (step >= target.length)
        return false;

    // With a live row of 32 steps over a base of 16, step 20 has no counterpart and takes the
    // other branch: off, no ratchet, chance 100.
    if (baseEntry != baseRows.end() && step < base.length)
    {
        target.velocity[s] = base.velocity[s];
        target.subHits[s] = base.subHits[s];
        target.chance[s] = base.chance[s];
    }
    else
    {
        target.velocity[s] = 0;
        target.subHits[s].clear();
        target.chance[s] = 100;
    }

    unmark (editedSteps, key, step);
    return true;
}

void PatternEngine::setStepVelocity (int row, int step, int velocity)
{
    const auto key = static_cast<Vexla::Instrument> (row);
    const Lock hold (lock);
    ++liveRowsGeneration;

    auto* live = editableStep (liveRows, row, step);
    if (live == nullptr)
        return;

    const auto s = (size_t)step;
    if (velocity <= 0)
        live->subHits[s].clear();

    live->velocity[s] = std::max (0, velocity);

    // A mark means a hit the base lacks, so changing a base hit from 110 to 60 leaves the step
    // unmarked.
    if (velocity <= 0 || baseHasHit (baseRows, key, step))
        unmark (editedSteps, key, step);
    else
        editedSteps[key].insert (step);
}

void PatternEngine::adjustSubHits (int row, int step, int delta)
{
    const auto key = static_cast<Vexla::Instrument> (row);
    const Lock hold (lock);
    ++liveRowsGeneration;

    auto* live = editableStep (liveRows, row, step);
    if (live == nullptr)
        return;

    const auto s = (size_t)step;
    auto& velocity = live->velocity[s];
    auto& subHits = live->subHits[s];

    // A plain hit has an empty list but counts as one, so adding 1 to it gives a ratchet of two.
    const int current = velocity <= 0 ? 0 : std::max (1, (int)subHits.size());
    // Widened before adding, so an extreme delta cannot overflow int.
    const auto count = (long long)current + delta;

    if (count <= 0)
    {
        velocity = 0;
        subHits.clear();
        unmark (editedSteps, key, step);
        return;
    }

    if (velocity <= 0)
        velocity = newHitVelocity;

    if (count == 1)
    {
        subHits.clear();
    }
    else
    {
        // Existing sub-hits keep their velocities and new ones take the step's: {100, 80} at
        // velocity 100 plus one becomes {100, 80, 100}. Shrinking cuts from the end, and 8 plus 5
        // stops at 9.
        std::vector<int> hits ((size_t)std::min (count, (long long)maxSubHits), velocity);
        std::copy_n (subHits.begin(), std::min (subHits.size(), hits.size()), hits.begin());
        subHits = std::move (hits);
        velocity = subHits.front();
    }

    if (!baseHasHit (baseRows, key, step))
        editedSteps[key].insert (step);
}

bool PatternEngine::setFillMode (bool on)
{
    // Declared before the lock so that they are destroyed after it is released.
    std::optional<Vexla::PatternData> live, base, savedLive, savedBase;
    RowMap retiredLiveRows, retiredBaseRows;

    const Lock hold (lock);
    ++liveRowsGeneration;

    // Switching on twice must not save again, or the variation would replace the saved pattern.
    if (on == fillActive)
        return true;

    if (on)
    {
        live = buildPattern (patternName, patternSection, liveRows, liveVariantMasks, liveClockDivisions);
        if (live->instruments.empty())
            return false;

        base = buildPattern (patternName, patternSection, baseRows, baseVariantMasks, baseClockDivisions);
        // Swapped out only after both patterns are built from them; the old rows are then freed
        // once the lock is released.
        retiredLiveRows.swap (liveRows);
        retiredBaseRows.swap (baseRows);

        fillActive = true;
        return generateFill (*live, *base);
    }

    fillActive = false;
    // Moving from an optional leaves it engaged, hence the explicit resets below.
    savedLive = std::move (fillSavedLive);
    savedBase = std::move (fillSavedBase);
    fillSavedLive.reset();
    fillSavedBase.reset();
    fillSteps.clear();

    if (savedLive.has_value())
    {
        retiredLiveRows.swap (liveRows);
        retiredBaseRows.swap (baseRows);
        // Reloads the pattern as it was when the fill began, so step edits made during the fill
        // are discarded.
        applyPattern (*savedLive, savedBase, libraryIndex, false);
    }

    return true;
}

bool PatternEngine::hasActiveRows()
{
    const Lock hold (lock);
    // Asks the saved pattern, so the answer does not depend on which rows the variation kept.
    if (fillActive && fillSavedLive.has_value())
        return !fillSavedLive->instruments.empty();
    return !liveRows.empty();
}
