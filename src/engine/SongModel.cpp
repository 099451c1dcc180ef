/*
 * Holds the rules that keep a song's values in range, the speed table, and small helpers for
 * copying and clearing pattern data. normaliseSong repairs the song as a whole and hands each
 * section to normaliseSection, which also limits the repeat counts of the section's patterns. The
 * functions work on the caller's objects and keep no state of their own.
 */
#include "engine/SongModel.h"

#include "engine/JsonNumbers.h"

#include <cmath>

namespace SongMode
{
namespace
{
struct SpeedEntry
{
    const char* label;
    double factor;
};

// The song JSON stores positions in this table, so reordering entries would change the speed of
// saved songs. Raising speedIndexCount without adding an entry would leave a null label and a
// factor of 0.
constexpr SpeedEntry speedTable[speedIndexCount] = {
    {"1/8", 0.5},
    {"1/8T", 0.75},
    {"1/16", 1.0},
    {"1/16T", 1.5},
    {"1/32", 2.0},
};
} // namespace

double speedFactor (int speedIndex)
{
    return speedTable[juce::jlimit (0, speedIndexCount - 1, speedIndex)].factor;
}

juce::String speedLabel (int speedIndex)
{
    return speedTable[juce::jlimit (0, speedIndexCount - 1, speedIndex)].label;
}

int amountToPercent (float amount)
{
    // NaN has to be caught here because converting it to int is undefined. Otherwise 0.256 gives
    // 26 and 1.7 gives 100.
    if (std::isnan (amount) || amount < 0.0f)
        return 0;

    const float percent = std::min (amount, 1.0f) * 100.0f;
    return juce::jlimit (0, 100, (int)std::round (percent));
}

void normaliseSong (SectionedProject& project)
{
    // Must come before the index is limited: with no sections the upper bound would be -1.
    if (project.sections.empty())
        project.sections.emplace_back();

    project.activeSectionIndex = juce::jlimit (0, (int)project.sections.size() - 1, project.activeSectionIndex);

    for (size_t i = 0; i < project.sections.size(); ++i)
        normaliseSection (project.sections[i], (int)i);
}

void normaliseSection (Section& section, int index)
{
    if (index == 0 && section.name.trim() == "Init")
        section.name = "Section 1";

    section.repeatCount = juce::jlimit (1, maxRepeatCount, section.repeatCount);
    for (auto& pattern : section.sequence)
        pattern.repeatCount = juce::jlimit (1, maxRepeatCount, (int)pattern.repeatCount);

    section.speed = juce::jlimit (0, speedIndexCount - 1, section.speed);
    section.humanize = Vexla::clampUnit (section.humanize);
    section.drift = Vexla::clampUnit (section.drift);
    section.chaos = Vexla::clampUnit (section.chaos);
}

void clearPatternRoutingMaps (std::vector<Section>::iterator first, std::vector<Section>::iterator last)
{
    // The range is half-open, so the section at last isn't touched. Step rows and chances stay as
    // they are.
    for (auto section = first; section != last; ++section)
    {
        for (auto& pattern : section->sequence)
        {
            pattern.noteLayers.clear();
            pattern.noteMappings.clear();
            pattern.clockDivisions.clear();
        }
    }
}

void mergeNoteLayers (std::map<Vexla::Instrument, std::vector<int>>& into, const Vexla::PatternData& pattern)
{
    for (const auto& [row, notes] : pattern.noteLayers)
    {
        // Creates the row's entry even when its layer is empty. Notes already listed are appended
        // again, not merged.
        auto& list = into[row];
        list.insert (list.end(), notes.begin(), notes.end());
    }
}

std::optional<SectionedProject>& assignOptionalProject (std::optional<SectionedProject>& target, const SectionedProject& value)
{
    // Copies the value, replacing what the target held or filling an empty one, and returns the
    // same target for further use.
    target = value;
    return target;
}

std::optional<Vexla::PatternData>& assignOptionalPattern (std::optional<Vexla::PatternData>& target, const Vexla::PatternData& value)
{
    target = value;
    return target;
}
} // namespace SongMode
