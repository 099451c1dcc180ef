/*
 * Reduces a song to beat lengths and answers position queries from them. assign rebuilds both
 * vectors together: each section record points at its own run in spans through firstSpan and
 * spanCount, so neither vector may change without the other. The lookups pass lambdas over this
 * stored data to the templates in SongTiming, which do the wrapping and searching.
 */
#include "engine/SongTimeline.h"

#include "engine/JsonNumbers.h"

namespace
{
/** Room for the largest song an assistant may send, reserved once. */
constexpr size_t reservedSections = 32;
} // namespace

namespace SongTiming
{
int clampedRepeats (int count) noexcept { return juce::jlimit (1, SongMode::maxRepeatCount, count); }

double chainPass (const SongMode::Section& section) noexcept
{
    int repeats = 0;
    for (const auto& pattern : section.sequence)
        repeats += clampedRepeats (pattern.repeatCount);
    // An empty chain leaves repeats at 0, and a length of 0 would make locateInSong give up on the
    // whole song.
    return (section.sequence.empty() ? 1 : repeats) * beatsPerRepeat;
}

double sectionLength (const SongMode::Section& section) noexcept
{
    // With pattern repeats 2 and 1 the pass is 12 beats; a section repeat of 2 makes that 24
    // beats, or 6 bars.
    return chainPass (section) * clampedRepeats (section.repeatCount);
}

int barCount (const SongMode::Section& section) noexcept
{
    return (int)(sectionLength (section) * 0.25);
}

void clampedSettings (const SongMode::Section& section, int& speed, float& humanize, float& drift, float& chaos) noexcept
{
    speed = juce::jlimit (0, SongMode::speedIndexCount - 1, section.speed);
    humanize = Vexla::clampUnit (section.humanize);
    drift = Vexla::clampUnit (section.drift);
    chaos = Vexla::clampUnit (section.chaos);
}
} // namespace SongTiming

SongTimeline::SongTimeline()
{
    sections.reserve (reservedSections);
    spans.reserve (reservedSections * (size_t)SongMode::maxChainLength);
}

void SongTimeline::assign (const SongMode::SectionedProject& song)
{
    // Clearing keeps the capacity, which lets a song within the reserved size be assigned without
    // allocating.
    sections.clear();
    spans.clear();
    for (const auto& section : song.sections)
    {
        Section timing;
        timing.length = SongTiming::sectionLength (section);
        timing.chainPass = SongTiming::chainPass (section);
        // Must be read before this section's spans are appended below, while the size is still the
        // index of its first one.
        timing.firstSpan = spans.size();
        timing.spanCount = section.sequence.size();
        SongTiming::clampedSettings (section, timing.speed, timing.humanize, timing.drift, timing.chaos);
        for (const auto& pattern : section.sequence)
            spans.push_back (SongTiming::clampedRepeats (pattern.repeatCount) * SongTiming::beatsPerRepeat);
        sections.push_back (timing);
    }
    // Without sections the upper limit would be -1, below the lower one, so that case is handled
    // apart.
    activeSection = sections.empty() ? 0 : juce::jlimit (0, (int)sections.size() - 1, song.activeSectionIndex);
}

SongPosition SongTimeline::locate (double ppq) const noexcept
{
    return SongTiming::locateInSong (ppq, sections.size(), [this] (size_t i)
                                     { return sections[i].length; });
}

SectionPosition SongTimeline::locateInSection (int index, double offset) const noexcept
{
    if (!inRange (index))
        return {};
    const auto& section = sections[(size_t)index];
    // A section with an empty chain has a length of 4 beats but no spans, so the result keeps
    // patternIndex -1.
    return SongTiming::locateInChain (offset, section.length, section.chainPass, section.spanCount, [&] (size_t i)
                                      { return spans[section.firstSpan + i]; });
}

double SongTimeline::sectionLength (int index) const noexcept
{
    return inRange (index) ? sections[(size_t)index].length : SongTiming::beatsPerRepeat;
}

int SongTimeline::chainLength (int index) const noexcept
{
    return inRange (index) ? (int)sections[(size_t)index].spanCount : 0;
}

bool SongTimeline::sectionSettings (int index, int& speed, float& humanize, float& drift, float& chaos) const noexcept
{
    // On false the five outputs are left as the caller set them.
    if (!inRange (index))
        return false;
    const auto& section = sections[(size_t)index];
    speed = section.speed;
    humanize = section.humanize;
    drift = section.drift;
    chaos = section.chaos;
    return true;
}
