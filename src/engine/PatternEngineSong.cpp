/*
 * Holds the song as a shared, immutable snapshot and answers questions about its sections,
 * patterns and timing. Readers either copy the snapshot pointer under a short lock and work on it
 * freely, or compute a small answer while holding the lock. An edit copies the song, changes the
 * copy and passes it to installSong, which prepares it for playback and swaps both forms in
 * together. Indices from callers are range-checked, and repeat counts are clamped on the way out,
 * so the stored values may lie outside the playable range.
 */
#include "engine/PatternEngine.h"

#include "engine/JsonNumbers.h"
#include "engine/SongJson.h"

#include <cmath>
#include <utility>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

using SongTiming::beatsPerRepeat;
using SongTiming::chainPass;
using SongTiming::clampedRepeats;
using SongTiming::sectionLength;

/** The active section: negative counts as 0, past the end as the last. Needs sections. */
size_t currentIndexOf (const SongMode::SectionedProject& song)
{
    return (size_t)juce::jlimit (0, (int)song.sections.size() - 1, song.activeSectionIndex);
}

bool inRange (int index, size_t count) { return index >= 0 && (size_t)index < count; }
} // namespace

void PatternEngine::clearClockDivisions()
{
    const Lock hold (lock);
    liveClockDivisions.clear();
    baseClockDivisions.clear();
}

std::vector<Vexla::PatternData> PatternEngine::getCurrentSectionPatterns()
{
    const auto current = getSong();
    if (current->sections.empty())
        return {};

    // A deliberate copy: the snapshot is const and may be shared with other readers, so the
    // clamping must not touch it.
    auto chain = current->sections[currentIndexOf (*current)].sequence;
    for (auto& pattern : chain)
        pattern.repeatCount = clampedRepeats (pattern.repeatCount);
    return chain;
}

PatternEngine::SongSnapshot PatternEngine::getSong()
{
    const Lock hold (lock);
    return song;
}

int PatternEngine::getSectionCount()
{
    const Lock hold (lock);
    return (int)song->sections.size();
}

namespace
{
// Compares only the number of sections and their names by position. A change of speed or patterns
// does not count as a different list.
bool sectionListsDiffer (const SongMode::SectionedProject& a, const SongMode::SectionedProject& b)
{
    if (a.sections.size() != b.sections.size())
        return true;
    for (size_t i = 0; i < a.sections.size(); ++i)
        if (a.sections[i].name != b.sections[i].name)
            return true;
    return false;
}
} // namespace

// The null expected snapshot makes the installation unconditional, so it replaces whatever song is
// current.
void PatternEngine::setProject (SongMode::SectionedProject project)
{
    installSong (nullptr, std::move (project));
}

// Optimistic edit: the change runs on a private copy, which is installed only if the song is still
// the one that was copied; otherwise the loop starts again from the newer song. The callback can
// therefore run several times and must not rely on running once. Returning false from it abandons
// the edit.
void PatternEngine::updateSong (const std::function<bool (SongMode::SectionedProject&)>& change)
{
    for (;;)
    {
        const auto current = getSong();
        auto copy = *current;
        if (!change (copy) || installSong (current, std::move (copy)))
            return;
    }
}

bool PatternEngine::installSong (const SongSnapshot& expected, SongMode::SectionedProject project)
{
    // Normalising and preparing happen before the lock is taken, so other threads wait only for
    // the pointer swaps.
    SongMode::normaliseSong (project);
    const SongSnapshot installed = std::make_shared<const SongMode::SectionedProject> (std::move (project));
    std::shared_ptr<const Vexla::PreparedSong> prepared = std::make_shared<const Vexla::PreparedSong> (*installed);
    SongSnapshot previous;
    {
        const Lock hold (lock);
        // Comparing pointers is enough, because a song is never modified once installed. The
        // caller still holds the expected snapshot, so its address cannot be reused for a new
        // song.
        if (expected != nullptr && song != expected)
            return false;
        previous = std::exchange (song, installed);
        // Both forms and the counter change under one lock, so a reader holding it never sees a
        // new song beside the old prepared patterns.
        std::swap (preparedSong, prepared);
        ++changeCounter;
    }

    // Called after the lock is released, so the listener may call back into methods that take it.
    if (sectionListsDiffer (*previous, *installed) && onSectionsChanged)
        onSectionsChanged();
    // The previous song and its prepared patterns are freed here, outside the lock, unless a
    // reader still holds the song.
    return true;
}

void PatternEngine::setCurrentSectionSettings (int speed, float humanize, float drift, float chaos)
{
    // Clamped before the comparison below, so sending the same out-of-range value again matches
    // what was stored and installs nothing.
    humanize = Vexla::clampUnit (humanize);
    drift = Vexla::clampUnit (drift);
    chaos = Vexla::clampUnit (chaos);

    updateSong ([&] (SongMode::SectionedProject& project)
                {
                    // A first section still called "Init" is renamed by normalising the whole
                    // song, which also tells the host about the new name.
                    const bool renamesFirst = project.sections.empty() || project.sections.front().name.trim() == "Init";
                    if (renamesFirst)
                        SongMode::normaliseSong (project);

                    auto& section = project.sections[currentIndexOf (project)];
                    // Returning false for unchanged settings avoids building a new song and moving
                    // changeCounter. After a rename the edit must go through even if the settings
                    // are equal, or the new name would be lost.
                    if (!renamesFirst && section.speed == speed && section.humanize == humanize && section.drift == drift && section.chaos == chaos)
                        return false;

                    section.speed = speed;
                    section.humanize = humanize;
                    section.drift = drift;
                    section.chaos = chaos;
                    return true; });
}

// Returns a normalised copy and leaves the stored section as it is. A song without sections yields
// a default section, normalised as the first one.
SongMode::Section PatternEngine::getCurrentSection()
{
    const auto current = getSong();
    SongMode::Section section;
    int index = 0;
    if (!current->sections.empty())
    {
        index = (int)currentIndexOf (*current);
        section = current->sections[(size_t)index];
    }

    SongMode::normaliseSection (section, index);
    return section;
}

int PatternEngine::getCurrentSectionIndex()
{
    const Lock hold (lock);
    return song->sections.empty() ? 0 : (int)currentIndexOf (*song);
}

SongPosition PatternEngine::locateSongPosition (double ppq)
{
    const Lock hold (lock);
    return SongTiming::locateInSong (ppq, song->sections.size(), [this] (size_t i)
                                     { return sectionLength (song->sections[i]); });
}

juce::String PatternEngine::getSectionDisplayName (int index)
{
    const Lock hold (lock);
    return sectionDisplayName (*song, index);
}

juce::String sectionDisplayName (const SongMode::SectionedProject& song, int index)
{
    // An empty song is treated as having one section, so index 0 gives "Section 1" and index 1
    // gives an empty string.
    if (!inRange (index, std::max<size_t> (song.sections.size(), 1)))
        return {};

    if (song.sections.empty())
        return "Section 1";

    const auto& name = song.sections[(size_t)index].name;
    if (index == 0 && name.trim() == "Init")
        return "Section 1";
    return name;
}

// On false the four output values are left untouched.
bool PatternEngine::getSectionSettings (int index, int& speed, float& humanize, float& drift, float& chaos)
{
    const Lock hold (lock);

    if (!inRange (index, song->sections.size()))
        return false;

    SongTiming::clampedSettings (song->sections[(size_t)index], speed, humanize, drift, chaos);
    return true;
}

// An index outside the song gives the length of one repeat instead of zero.
double PatternEngine::getSectionLength (int index)
{
    const Lock hold (lock);
    return inRange (index, song->sections.size()) ? sectionLength (song->sections[(size_t)index]) : beatsPerRepeat;
}

SectionPosition PatternEngine::locateInSection (int index, double offset)
{
    const Lock hold (lock);

    if (!inRange (index, song->sections.size()))
        return {};

    const auto& section = song->sections[(size_t)index];
    // Each pattern lasts its clamped repeat count times beatsPerRepeat, so a count of 3 that
    // passes the clamp gives three repeats' worth of beats.
    return SongTiming::locateInChain (offset, sectionLength (section), chainPass (section), section.sequence.size(), [&] (size_t i)
                                      { return clampedRepeats (section.sequence[i].repeatCount) * beatsPerRepeat; });
}

bool PatternEngine::getSectionPattern (int section, int pattern, Vexla::PatternData& out, std::uint64_t* generation)
{
    {
        const Lock hold (lock);
        if (!inRange (section, song->sections.size()))
            return false;

        const auto& chain = song->sections[(size_t)section].sequence;
        if (!inRange (pattern, chain.size()))
            return false;

        out = chain[(size_t)pattern];
        // Read under the same lock as the pattern, since installSong moves changeCounter under it;
        // a later song change then shows as a different number.
        if (generation != nullptr)
            *generation = playbackGeneration();
    }

    // The value is already the caller's own copy, so it can be clamped without the lock.
    out.repeatCount = clampedRepeats (out.repeatCount);
    return true;
}

std::uint64_t PatternEngine::playbackGeneration() const noexcept
{
    // Both counters only grow, so their sum moves whenever either does.
    return changeCounter.load() + profileSelectionCounter.load();
}

juce::var songToVar (PatternEngine& editEngine)
{
    // Copied outside the lock: the snapshot never changes.
    return SongMode::projectToPortableVar (*editEngine.getSong());
}
