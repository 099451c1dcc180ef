#include "engine/PatternEngine.h"

#include "engine/JsonNumbers.h"
#include "engine/SongJson.h"

#include <cmath>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

constexpr double beatsPerRepeat = 4.0;

int clampedRepeats (int count) { return juce::jlimit (1, SongMode::maxRepeatCount, count); }

/** The active section: negative counts as 0, past the end as the last. Needs sections. */
size_t currentIndexOf (const SongMode::SectionedProject& song)
{
    return (size_t)juce::jlimit (0, (int)song.sections.size() - 1, song.activeSectionIndex);
}

bool inRange (int index, size_t count) { return index >= 0 && (size_t)index < count; }

/** Beats of one pass through the chain; an empty chain counts as one repeat. */
double chainPass (const SongMode::Section& section)
{
    int repeats = 0;
    for (const auto& pattern : section.sequence)
        repeats += clampedRepeats (pattern.repeatCount);
    return (section.sequence.empty() ? 1 : repeats) * beatsPerRepeat;
}

double sectionLength (const SongMode::Section& section)
{
    return chainPass (section) * clampedRepeats (section.repeatCount);
}
} // namespace

void PatternEngine::clearClockDivisions()
{
    const Lock hold (lock);
    liveClockDivisions.clear();
    baseClockDivisions.clear();
}

std::vector<Vexla::PatternData> PatternEngine::getCurrentSectionPatterns()
{
    std::vector<Vexla::PatternData> chain;
    {
        const Lock hold (lock);
        if (!song.sections.empty())
            chain = song.sections[currentIndexOf (song)].sequence;
    }

    for (auto& pattern : chain)
        pattern.repeatCount = clampedRepeats (pattern.repeatCount);
    return chain;
}

void PatternEngine::setProject (SongMode::SectionedProject& project)
{
    SongMode::normaliseSong (project);
    bool sectionsChanged = false;
    {
        const Lock hold (lock);
        sectionsChanged = project.sections.size() != song.sections.size();
        for (size_t i = 0; !sectionsChanged && i < project.sections.size(); ++i)
            sectionsChanged = project.sections[i].name != song.sections[i].name;

        // Swapped, not assigned: the old song is destroyed by the caller, outside the lock.
        std::swap (song.sections, project.sections);
        std::swap (song.activeSectionIndex, project.activeSectionIndex);
        std::swap (song.sectionPlaybackMode, project.sectionPlaybackMode);
        ++changeCounter;
    }

    if (sectionsChanged && onSectionsChanged)
        onSectionsChanged();
}

void PatternEngine::setCurrentSectionSettings (int speed, float humanize, float drift, float chaos)
{
    humanize = Vexla::clampUnit (humanize);
    drift = Vexla::clampUnit (drift);
    chaos = Vexla::clampUnit (chaos);

    auto store = [&] (SongMode::Section& section)
    {
        section.speed = speed;
        section.humanize = humanize;
        section.drift = drift;
        section.chaos = chaos;
    };

    juce::String firstName;
    bool hasSections = false;
    {
        const Lock hold (lock);
        hasSections = !song.sections.empty();
        if (hasSections)
            firstName = song.sections.front().name;
    }

    // A first section still called "Init" is renamed by the general path, which also tells
    // the host about the new name.
    if (hasSections && firstName.trim() != "Init")
    {
        const Lock hold (lock);
        if (!song.sections.empty() && song.sections.front().name == firstName)
        {
            auto& section = song.sections[currentIndexOf (song)];
            if (section.speed != speed || section.humanize != humanize || section.drift != drift || section.chaos != chaos)
            {
                store (section);
                ++changeCounter;
            }
            return;
        }
    }

    SongMode::SectionedProject copy;
    {
        const Lock hold (lock);
        copy.sections = song.sections;
        copy.activeSectionIndex = song.activeSectionIndex;
        // setProject swaps the playback mode in too: keep the current one.
        copy.sectionPlaybackMode = song.sectionPlaybackMode;
    }

    SongMode::normaliseSong (copy);
    store (copy.sections[currentIndexOf (copy)]);
    setProject (copy);
}

SongMode::Section PatternEngine::getCurrentSection()
{
    SongMode::Section section;
    int index = 0;
    {
        const Lock hold (lock);
        if (!song.sections.empty())
        {
            index = (int)currentIndexOf (song);
            section = song.sections[(size_t)index];
        }
    }

    SongMode::normaliseSection (section, index);
    return section;
}

int PatternEngine::getCurrentSectionIndex()
{
    const Lock hold (lock);
    return song.sections.empty() ? 0 : (int)currentIndexOf (song);
}

SongPosition PatternEngine::locateSongPosition (double ppq)
{
    const Lock hold (lock);

    if (!std::isfinite (ppq) || song.sections.empty())
        return {};

    double songLength = 0.0;
    for (const auto& section : song.sections)
    {
        const auto length = sectionLength (section);
        if (!(length > 0.0) || !std::isfinite (length))
            return {};
        songLength += length;
    }

    if (!(songLength > 0.0) || !std::isfinite (songLength))
        return {};

    auto d = std::fmod (ppq, songLength);
    if (d < 0.0)
        d += songLength;

    double start = 0.0;
    const auto last = song.sections.size() - 1;
    for (size_t i = 0; i <= last; ++i)
    {
        const auto length = sectionLength (song.sections[i]);
        if (d < start + length || i == last)
            return {(int)i, ppq - d + start, d - start};
        start += length;
    }

    return {};
}

juce::String PatternEngine::getSectionDisplayName (int index)
{
    const Lock hold (lock);

    if (!inRange (index, std::max<size_t> (song.sections.size(), 1)))
        return {};

    if (song.sections.empty())
        return "Section 1";

    const auto& name = song.sections[(size_t)index].name;
    if (index == 0 && name.trim() == "Init")
        return "Section 1";
    return name;
}

bool PatternEngine::getSectionSettings (int index, int& speed, float& humanize, float& drift, float& chaos)
{
    const Lock hold (lock);

    if (!inRange (index, song.sections.size()))
        return false;

    const auto& section = song.sections[(size_t)index];
    speed = juce::jlimit (0, SongMode::speedIndexCount - 1, section.speed);
    humanize = Vexla::clampUnit (section.humanize);
    drift = Vexla::clampUnit (section.drift);
    chaos = Vexla::clampUnit (section.chaos);
    return true;
}

double PatternEngine::getSectionLength (int index)
{
    const Lock hold (lock);
    return inRange (index, song.sections.size()) ? sectionLength (song.sections[(size_t)index]) : beatsPerRepeat;
}

SectionPosition PatternEngine::locateInSection (int index, double offset)
{
    const Lock hold (lock);

    if (!inRange (index, song.sections.size()) || !std::isfinite (offset))
        return {};

    const auto& section = song.sections[(size_t)index];
    if (section.sequence.empty())
        return {};

    const auto length = sectionLength (section);
    auto x = std::fmod (offset, length);
    if (x < 0.0)
        x += length;
    auto m = std::fmod (x, chainPass (section));

    for (size_t i = 0; i < section.sequence.size(); ++i)
    {
        const auto span = clampedRepeats (section.sequence[i].repeatCount) * beatsPerRepeat;
        if (m < span)
            return {(int)i, m, span, x, length};
        m -= span;
    }

    return {};
}

bool PatternEngine::getSectionPattern (int section, int pattern, Vexla::PatternData& out)
{
    {
        const Lock hold (lock);
        if (!inRange (section, song.sections.size()))
            return false;

        const auto& chain = song.sections[(size_t)section].sequence;
        if (!inRange (pattern, chain.size()))
            return false;

        out = chain[(size_t)pattern];
    }

    out.repeatCount = clampedRepeats (out.repeatCount);
    return true;
}

juce::var songToVar (PatternEngine& editEngine)
{
    SongMode::SectionedProject copy;
    {
        const Lock hold (editEngine.lock);
        copy.sections = editEngine.song.sections;
        copy.activeSectionIndex = editEngine.song.activeSectionIndex;
        copy.sectionPlaybackMode = editEngine.song.sectionPlaybackMode;
    }

    return SongMode::projectToPortableVar (std::move (copy));
}
