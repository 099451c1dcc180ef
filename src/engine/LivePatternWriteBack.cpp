/*
 * Builds the live pattern, then puts back the stored note routing of the rows whose set of enabled
 * sounds has not changed.
 */
#include "engine/LivePatternWriteBack.h"

Vexla::PatternData livePatternOver (const PatternEngine& engine, const Vexla::PatternData& stored)
{
    auto pattern = engine.buildPattern (engine.patternName, engine.patternSection, engine.liveRows, engine.liveVariantMasks, engine.liveClockDivisions);

    PatternEngine::RowMap storedRows;
    PatternEngine::MaskMap storedMasks;
    PatternEngine::ClockDivisionMap storedDivisions;
    // Loading into scratch maps shows which sounds `stored` enables under the selected profile,
    // without touching the live state.
    engine.loadRows (stored, storedRows, storedMasks, storedDivisions);

    for (const auto row : Vexla::allInstruments)
    {
        const auto layer = stored.noteLayers.find (row);
        const auto mapping = stored.noteMappings.find (row);
        if (layer == stored.noteLayers.end() && mapping == stored.noteMappings.end())
            continue;

        const auto live = engine.liveVariantMasks.find (row);
        const auto loaded = storedMasks.find (row);
        if (live == engine.liveVariantMasks.end() || loaded == storedMasks.end() || live->second != loaded->second)
            continue;

        // Both entries go before either is restored. If `stored` has a mapping alone, a leftover
        // live layer would take precedence over it at the next load.
        pattern.noteLayers.erase (row);
        pattern.noteMappings.erase (row);
        if (layer != stored.noteLayers.end())
            pattern.noteLayers[row] = layer->second;
        if (mapping != stored.noteMappings.end())
            pattern.noteMappings[row] = mapping->second;
    }
    return pattern;
}
