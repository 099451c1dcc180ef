#pragma once

#include "engine/PatternEngine.h"
#include "engine/SongModel.h"

#include <cstdint>
#include <vector>

/** What an open question (a prompt or a menu) is about, taken as it opens: the item at the index
    it names and how many songs had been installed from outside the window (a host restore, the
    assistant, a project load). An answer given after either changed is dropped: whatever now sits
    at that index is not what the user was asked about. */
template <typename Item>
struct QuestionSubject
{
    int index = -1;
    Item item{};
    std::uint64_t songInstalls = 0;

    /** The item at the index of the items as they are now. */
    static QuestionSubject about (int index, const std::vector<Item>& items, std::uint64_t songInstalls)
    {
        QuestionSubject subject;
        subject.index = index;
        subject.songInstalls = songInstalls;
        if (index >= 0 && index < (int)items.size())
            subject.item = items[(size_t)index];
        return subject;
    }

    bool stillHolds (const std::vector<Item>& items, std::uint64_t currentSongInstalls) const
    {
        return currentSongInstalls == songInstalls && index >= 0 && index < (int)items.size() && items[(size_t)index] == item;
    }
};

/** What the status line says when an answer is dropped because its subject changed. */
inline const juce::String songChangedStatus{"Status: The song changed; nothing was done"};

/** A question about a section of the song, known by its name. */
using SectionQuestion = QuestionSubject<juce::String>;
/** A question about a chip of the current chain, known by its pattern. */
using ChipQuestion = QuestionSubject<Vexla::PatternData>;

/** A section as a question about its whole chain knows it: by its name and its chain. */
struct SectionChain
{
    juce::String name;
    std::vector<Vexla::PatternData> chain;
};
/** A question about a section's whole chain: a choice for it lands there, wherever the current
    section has moved since, while that section and its chain are as they were. */
using SectionChainQuestion = QuestionSubject<SectionChain>;

/** Whether the song still holds the section a chain question asked about, with the same name
    and a chain that plays the same (a chip that a pending edit wrote back as it was, its sounds
    now spelt out, has not changed), and no song was installed from outside since. */
bool sectionChainStillHolds (const SectionChainQuestion& asked, const SongMode::SectionedProject& song,
                             std::uint64_t currentSongInstalls, PatternEngine& engine);

/** The names of the song's sections, in order: what a section question is checked against. */
std::vector<juce::String> sectionNamesOf (const SongMode::SectionedProject& song);

/** The song's sections with their chains, in order: what a chain question is checked against. */
std::vector<SectionChain> sectionChainsOf (const SongMode::SectionedProject& song);
