/*
 * Copies a song's section names and chains into plain lists and decides whether an answer about
 * one section's chain may still be used. Both lists keep the song's order, so an index means the
 * same section in the song and in either list.
 */
#include "editor/QuestionSubject.h"

#include "editing/SongComparison.h"

std::vector<juce::String> sectionNamesOf (const SongMode::SectionedProject& song)
{
    std::vector<juce::String> names;
    names.reserve (song.sections.size());
    for (const auto& section : song.sections)
        names.push_back (section.name);
    return names;
}

std::vector<SectionChain> sectionChainsOf (const SongMode::SectionedProject& song)
{
    std::vector<SectionChain> sections;
    sections.reserve (song.sections.size());
    for (const auto& section : song.sections)
        sections.push_back ({section.name, section.sequence});
    return sections;
}

bool sectionChainStillHolds (const SectionChainQuestion& asked, const SongMode::SectionedProject& song,
                             std::uint64_t currentSongInstalls, PatternEngine& engine)
{
    // The index is checked before the access below, so an unset question (index -1) or a song that
    // has since lost sections gives false.
    if (currentSongInstalls != asked.songInstalls || asked.index < 0 || asked.index >= (int)song.sections.size())
        return false;
    const auto& section = song.sections[(size_t)asked.index];
    return section.name == asked.item.name && chainsEquivalent (section.sequence, asked.item.chain, engine);
}
