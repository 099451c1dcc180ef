#pragma once

#include <JuceHeader.h>

#include <array>
#include <string>
#include <vector>

namespace Vexla
{
/** One instrument row parsed from its step text: velocity (0 = off), chance and ratchet
    sub-hits per step, and the number of steps. Only the first `length` steps are meaningful. */
struct RowPattern
{
    static constexpr int maxSteps = 32;
    static constexpr int defaultLength = 16;
    static constexpr int maxGroupHits = 9;

    std::array<int, maxSteps> velocity{};
    std::array<int, maxSteps> chance;
    std::array<std::vector<int>, maxSteps> subHits;
    int length = defaultLength;

    RowPattern() { chance.fill (100); }
};

/** True when a step plays the same in both rows: equal velocities (a step past a row's length
    counts as off), equal chances and, for a hit, the same ratchet (one entry or none both mean a
    plain hit). step must lie in 0..31. */
bool sameStep (const RowPattern& a, const RowPattern& b, int step);

/** Parses a row's step text (".", "g", "x", "a", a ratchet digit 2-9 or a "[...]" group per
    step). Accepts anything: unknown characters are off steps, steps past 32 are dropped, and a
    malformed group (empty, or longer than maxGroupHits) is an off step. */
RowPattern parseRow (const std::string& text);

/** True when a "[...]" group of the step text holds more than RowPattern::maxGroupHits hits. */
bool hasOversizedGroup (const std::string& text);

/** Checks the step texts of a pattern JSON object's "instruments": empty when every group
    holds at most RowPattern::maxGroupHits hits, else the message saying so. */
juce::String validateRowGroups (const juce::var& pattern);

/** Writes a row in the canonical lower-case step notation, one token per step. */
std::string formatRow (const RowPattern& row);

/** Checks a pattern JSON object's "probabilities": empty when acceptable (or absent), else
    the message saying what is wrong. */
juce::String validateProbabilities (const juce::var& pattern);
} // namespace Vexla
