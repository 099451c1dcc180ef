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

    std::array<int, maxSteps> velocity{};
    std::array<int, maxSteps> chance;
    std::array<std::vector<int>, maxSteps> subHits;
    int length = defaultLength;

    RowPattern() { chance.fill (100); }
};

/** Parses a row's step text (".", "g", "x", "a", a ratchet digit 2-9 or a "[...]" group per
    step). Accepts anything: unknown characters are off steps, steps past 32 are dropped. */
RowPattern parseRow (const std::string& text);

/** Writes a row in the canonical lower-case step notation, one token per step. */
std::string formatRow (const RowPattern& row);

/** Checks a pattern JSON object's "probabilities": empty when acceptable (or absent), else
    the message saying what is wrong. */
juce::String validateProbabilities (const juce::var& pattern);
} // namespace Vexla
