#pragma once

#include "engine/Instrument.h"
#include "engine/RowPattern.h"

#include <JuceHeader.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vexla
{
/** One named drum pattern: step text and chances per row, per-row note routing and clock
    divisions, library category, tags and how often it repeats in its section's chain. */
struct PatternData
{
    std::string name;
    std::string section;
    std::vector<std::string> tags;
    std::map<Instrument, std::string> instruments;
    std::map<Instrument, std::vector<int>> probabilities;
    std::map<Instrument, int> clockDivisions;
    std::map<Instrument, std::vector<int>> noteLayers;
    std::map<Instrument, int> noteMappings;
    std::int32_t repeatCount = 1;

    bool operator== (const PatternData& other) const;
    bool operator!= (const PatternData& other) const { return !operator== (other); }
};

/** The pattern as its JSON object. includeRouting adds "note_layers"; "note_mappings" and
    "clock_divisions" are written whenever they have entries. */
juce::var patternToVar (const PatternData& pattern, bool includeRouting);

/** Reads a pattern JSON object tolerantly: anything unusable is skipped, never an error. */
PatternData patternFromVar (const juce::var& value);

/** The parsed row of a pattern with its chance list laid over it (the default row when the
    pattern has no text for that row). */
RowPattern patternRowFor (const PatternData& pattern, Instrument row);

/** True when the two texts are equal once trimmed of white space at both ends. */
bool trimmedTextEquals (const std::string& a, const std::string& b);

/** True when the two names are the same bytes or decode to the same text. */
bool patternNameEquals (const PatternData& a, const PatternData& b);

/** The pattern's step texts as (row code, text) in row order; they refer into the pattern. */
std::vector<std::pair<std::string, std::reference_wrapper<const std::string>>> patternRowsByCode (const PatternData& pattern);

/** A per-row chance map as (row code, list) in row order; they refer into the map. */
std::vector<std::pair<std::string, std::reference_wrapper<const std::vector<int>>>> rowMapByCode (const std::map<Instrument, std::vector<int>>& rows);
} // namespace Vexla
