#pragma once

#include "engine/PatternData.h"

#include <JuceHeader.h>

#include <map>
#include <optional>
#include <vector>

namespace SongMode
{
/** One song section: a chain of up to 16 patterns with its own repeat count, step division
    (speed index into the speed table) and humanize, drift and chaos amounts from 0 to 1. */
struct Section
{
    juce::String name{"Section 1"};
    int speed = 2;
    float humanize = 0.0f;
    float drift = 0.0f;
    float chaos = 0.0f;
    std::vector<Vexla::PatternData> sequence;
    int repeatCount = 1;
};

/** The song: its sections, the active one, and whether playback loops the active section (0)
    or advances through the sections (1). */
struct SectionedProject
{
    std::vector<Section> sections;
    int activeSectionIndex = 0;
    int sectionPlaybackMode = 0;
};

/** One pattern chain exchanged on its own. */
struct SongChain
{
    std::vector<Vexla::PatternData> sequence;
};

inline constexpr int loopSectionMode = 0;
inline constexpr int advanceSectionsMode = 1;
inline constexpr int maxChainLength = 16;
inline constexpr int maxRepeatCount = 8;
inline constexpr int speedIndexCount = 5;

/** Step-clock factor of a speed index (0.5 for "1/8" up to 2.0 for "1/32"); the index is
    clamped to the table first. */
double speedFactor (int speedIndex);

/** Label of a speed index ("1/8", "1/8T", "1/16", "1/16T", "1/32"); clamped like speedFactor. */
juce::String speedLabel (int speedIndex);

/** An amount from 0 to 1 as the whole percent the song JSON stores and compares. */
int amountToPercent (float amount);

/** Brings a song into shape: at least one section, the active index in range, every section
    normalised. */
void normaliseSong (SectionedProject& project);

/** Clamps a section's counts, speed and amounts; the first section's "Init" becomes
    "Section 1". The chain length is left alone. */
void normaliseSection (Section& section, int index);

/** Empties the note layers, note mappings and clock divisions of every pattern in the
    sections from first to last. */
void clearPatternRoutingMaps (std::vector<Section>::iterator first, std::vector<Section>::iterator last);

/** Appends the pattern's note layers, row by row, to the lists in `into`. */
void mergeNoteLayers (std::map<Vexla::Instrument, std::vector<int>>& into, const Vexla::PatternData& pattern);

std::optional<SectionedProject>& assignOptionalProject (std::optional<SectionedProject>& target, const SectionedProject& value);
std::optional<Vexla::PatternData>& assignOptionalPattern (std::optional<Vexla::PatternData>& target, const Vexla::PatternData& value);
} // namespace SongMode
