#pragma once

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

/** The names of the song's sections, in order: what a section question is checked against. */
std::vector<juce::String> sectionNamesOf (const SongMode::SectionedProject& song);
