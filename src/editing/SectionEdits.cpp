/*
 * Edits a song's sections and the pattern chains, or chips, inside them. The functions change the
 * song passed in, so a caller can work on the result of copySong without touching the engine's own
 * song. Chip moves start from the active section, remove a source section left empty, and make the
 * destination active. Indices are therefore corrected after each removal.
 */
#include "editing/SectionEdits.h"

#include "editing/LibraryPatternLookup.h"

namespace SectionEdits
{
SongMode::SectionedProject copySong (PatternEngine& engine)
{
    auto song = *engine.getSong();
    SongMode::normaliseSong (song);
    return song;
}

bool isSection (const SongMode::SectionedProject& song, int index) noexcept
{
    return index >= 0 && index < (int)song.sections.size();
}

int movedSectionIndex (int from, int insertIndex, int count) noexcept
{
    // insertIndex names a gap, 0 to count, in the list before the section is taken out. Moving
    // section 1 to gap 3 of 4 gives index 2, because the removal shifts later gaps down by one.
    auto to = juce::jlimit (0, count, insertIndex);
    if (from < to)
        --to;
    return juce::jlimit (0, juce::jmax (0, count - 1), to);
}

int activeIndexAfterMove (int active, int from, int to) noexcept
{
    if (active == from)
        return to;
    // Sections between the old and new place shift by one towards the gap left behind: moving 0 to
    // 2 turns active index 1 into 0, and moving 2 to 0 turns it into 1.
    if (from < active && active <= to)
        return active - 1;
    if (to <= active && active < from)
        return active + 1;
    return active;
}

// Both indices must be valid, and to counts positions after the removal, as movedSectionIndex
// returns it.
void moveSection (SongMode::SectionedProject& song, int from, int to)
{
    song.activeSectionIndex = activeIndexAfterMove (song.activeSectionIndex, from, to);
    auto moving = std::move (song.sections[(size_t)from]);
    song.sections.erase (song.sections.begin() + from);
    song.sections.insert (song.sections.begin() + to, std::move (moving));
}

SongMode::Section sectionWithSettingsOf (const SongMode::Section& source, const juce::String& name,
                                         std::vector<Vexla::PatternData> chain)
{
    SongMode::Section section;
    section.name = name;
    section.speed = source.speed;
    section.humanize = source.humanize;
    section.drift = source.drift;
    section.chaos = source.chaos;
    section.sequence = std::move (chain);
    // The repeat count starts at 1 instead of following the source.
    section.repeatCount = 1;
    return section;
}

namespace
{
bool isChipOf (const SongMode::Section& section, int chip) noexcept
{
    return chip >= 0 && chip < (int)section.sequence.size();
}

/** Takes the chip out of the section's chain. */
Vexla::PatternData removeChip (SongMode::Section& section, int chip)
{
    auto pattern = section.sequence[(size_t)chip];
    section.sequence.erase (section.sequence.begin() + chip);
    return pattern;
}
} // namespace

ChipSendResult sendChipToSection (SongMode::SectionedProject& song, int chip, int target, ChipLanding& landing)
{
    auto source = song.activeSectionIndex;
    if (!isSection (song, source) || !isSection (song, target) || !isChipOf (song.sections[(size_t)source], chip))
        return ChipSendResult::invalid;
    if (target == source)
        return ChipSendResult::sameSection;

    auto& targetChain = song.sections[(size_t)target].sequence;
    // A lone blank pattern is only a placeholder, so the chip takes its place and the chain length
    // stays 1.
    const bool replacesBlank = targetChain.size() == 1 && isBlankInitPattern (targetChain.front());
    if (!replacesBlank && (int)targetChain.size() >= SongMode::maxChainLength)
        return ChipSendResult::limitReached;

    // The checks come before this first change, so a refused move leaves song and landing
    // untouched.
    auto pattern = removeChip (song.sections[(size_t)source], chip);
    if (replacesBlank)
        targetChain.front() = std::move (pattern);
    else
        targetChain.push_back (std::move (pattern));
    // Read before the erase below, which shifts the sections and makes targetChain unusable.
    landing.chip = (int)targetChain.size() - 1;

    // With three sections, sending the only chip of section 0 to section 2 removes section 0, and
    // the target becomes 1.
    if (song.sections[(size_t)source].sequence.empty() && song.sections.size() >= 2)
    {
        song.sections.erase (song.sections.begin() + source);
        if (source < target)
            --target;
    }
    song.activeSectionIndex = juce::jlimit (0, (int)song.sections.size() - 1, target);
    landing.section = song.activeSectionIndex;
    return ChipSendResult::sent;
}

bool sendChipToNewSection (SongMode::SectionedProject& song, int chip, int insertIndex, ChipLanding& landing)
{
    const auto source = song.activeSectionIndex;
    if (!isSection (song, source) || !isChipOf (song.sections[(size_t)source], chip))
        return false;

    auto at = juce::jlimit (0, (int)song.sections.size(), insertIndex);
    auto pattern = removeChip (song.sections[(size_t)source], chip);
    // The settings are copied now because the source section may be erased next.
    auto added = sectionWithSettingsOf (song.sections[(size_t)source], {}, {std::move (pattern)});

    if (song.sections[(size_t)source].sequence.empty())
    {
        song.sections.erase (song.sections.begin() + source);
        if (source < at)
            --at;
    }

    const auto count = (int)song.sections.size();
    // The number is taken after the removal. Sending the only chip of section 1 of 3 to gap 3
    // leaves 2 sections, so "Section 3" is inserted at index 2. A song's only section with one
    // chip is replaced by "Section 1" at 0.
    added.name = "Section " + juce::String (count + 1);
    at = juce::jlimit (0, count, at);
    song.sections.insert (song.sections.begin() + at, std::move (added));
    song.activeSectionIndex = at;
    landing = {at, 0};
    return true;
}
} // namespace SectionEdits
