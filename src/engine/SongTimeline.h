#pragma once

#include "engine/SongModel.h"

#include <cmath>
#include <cstddef>
#include <vector>

/** Where a beat position falls in the song: the section, the beat at which this pass of it
    began and how far into it the position is. sectionIndex is -1 when nothing was found. */
struct SongPosition
{
    int sectionIndex = -1;
    double sectionStartPpq = 0.0;
    double offsetInSection = 0.0;
};

/** Where an offset falls in a section: the chain pattern, how far into its span, the span, the
    offset wrapped into the section and the section's length. patternIndex is -1 when nothing
    was found. */
struct SectionPosition
{
    int patternIndex = -1;
    double offsetInPattern = 0.0;
    double patternLength = 0.0;
    double offsetInSection = 0.0;
    double sectionLength = 0.0;
};

namespace SongTiming
{
inline constexpr double beatsPerRepeat = 4.0;

/** x wrapped into [0, length) as fmod does it, without the division when it already lies there. */
inline double wrapInto (double x, double length) noexcept
{
    if (x >= 0.0 && x < length)
        return x;
    const auto wrapped = std::fmod (x, length);
    return wrapped < 0.0 ? wrapped + length : wrapped;
}

int clampedRepeats (int count) noexcept;
/** Beats of one pass through the section's chain; an empty chain counts as one repeat. */
double chainPass (const SongMode::Section& section) noexcept;
/** The section's length in beats: its chain pass times its own repeats. */
double sectionLength (const SongMode::Section& section) noexcept;
/** The section's length in whole bars of four beats, as its tab and its hover text show it. */
int barCount (const SongMode::Section& section) noexcept;
/** The section's speed index and amounts, each clamped to its range. */
void clampedSettings (const SongMode::Section& section, int& speed, float& humanize, float& drift, float& chaos) noexcept;

/** The section at a beat position on a song of `count` sections laid end to end and looped;
    lengthOf (i) gives section i's length. Nothing for a song whose length is not a positive
    finite number. */
template <typename LengthOf>
SongPosition locateInSong (double ppq, size_t count, LengthOf&& lengthOf) noexcept
{
    if (!std::isfinite (ppq) || count == 0)
        return {};

    double songLength = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const auto length = lengthOf (i);
        if (!(length > 0.0) || !std::isfinite (length))
            return {};
        songLength += length;
    }

    if (!(songLength > 0.0) || !std::isfinite (songLength))
        return {};

    auto d = wrapInto (ppq, songLength);

    double start = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const auto length = lengthOf (i);
        if (d < start + length || i == count - 1)
            return {(int)i, ppq - d + start, d - start};
        start += length;
    }
    return {};
}

/** The chain pattern at an offset into a section of `length` beats whose chain of `count`
    patterns takes `pass` beats; spanOf (i) gives pattern i's span. */
template <typename SpanOf>
SectionPosition locateInChain (double offset, double length, double pass, size_t count, SpanOf&& spanOf) noexcept
{
    if (!std::isfinite (offset) || count == 0)
        return {};

    const auto x = wrapInto (offset, length);
    auto m = wrapInto (x, pass);

    for (size_t i = 0; i < count; ++i)
    {
        const auto span = spanOf (i);
        if (m < span)
            return {(int)i, m, span, x, length};
        m -= span;
    }
    return {};
}
} // namespace SongTiming

/** The song reduced to the numbers the section clock needs: section lengths, chain spans and the
    sections' speed and amounts. The audio thread keeps a copy and refreshes it only when the
    song changes, so its blocks read plain values and take no lock for them. Reading is
    allocation-free; assigning a song allocates only when it outgrows what was reserved. */
class SongTimeline
{
public:
    SongTimeline();

    /** Takes the song's numbers; `song` is read, not kept. */
    void assign (const SongMode::SectionedProject& song);

    /** Sections in the song (0 for none). */
    int sectionCount() const noexcept { return (int)sections.size(); }
    /** The active section clamped to the sections; 0 without sections. */
    int currentSectionIndex() const noexcept { return activeSection; }

    /** As PatternEngine::locateSongPosition. */
    SongPosition locate (double ppq) const noexcept;
    /** As PatternEngine::locateInSection. */
    SectionPosition locateInSection (int index, double offset) const noexcept;
    /** As PatternEngine::getSectionLength: 4 beats outside the sections. */
    double sectionLength (int index) const noexcept;
    /** Patterns in the section's chain; 0 outside the sections. */
    int chainLength (int index) const noexcept;
    /** As PatternEngine::getSectionSettings. */
    bool sectionSettings (int index, int& speed, float& humanize, float& drift, float& chaos) const noexcept;

private:
    struct Section
    {
        double length = SongTiming::beatsPerRepeat;
        double chainPass = SongTiming::beatsPerRepeat;
        size_t firstSpan = 0;
        size_t spanCount = 0;
        int speed = 2;
        float humanize = 0.0f, drift = 0.0f, chaos = 0.0f;
    };

    bool inRange (int index) const noexcept { return index >= 0 && (size_t)index < sections.size(); }

    std::vector<Section> sections;
    std::vector<double> spans;
    int activeSection = 0;
};
