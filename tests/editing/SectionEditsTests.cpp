/*
 * Checks the edits that reorder sections and that send a pattern chip from the current section to
 * another section or to a new one. The tests build small songs, apply an edit and compare section
 * names, pattern chains and the active index with the expected result. A source section that loses
 * its last chip is deleted, which shifts later indices, so landing positions are those of the
 * order after the edit.
 */
#include "editing/SectionEdits.h"
#include "editing/SongAreaTestSupport.h"
#include "engine/InitPattern.h"

#include <gtest/gtest.h>

namespace
{
using vexla::test::chipPattern;
using vexla::test::songOf;

juce::StringArray namesOf (const SongMode::SectionedProject& song)
{
    juce::StringArray names;
    for (const auto& section : song.sections)
        names.add (section.name);
    return names;
}

std::vector<std::string> chainOf (const SongMode::Section& section)
{
    std::vector<std::string> names;
    for (const auto& pattern : section.sequence)
        names.push_back (pattern.name);
    return names;
}

TEST (SectionEditsMove, TheMovedSectionAndTheCurrentOneLandWhereTheDragSays)
{
    struct Case
    {
        const char* what;
        // insertIndex counts the gaps of the order before the move, 0 to 5 for five sections.
        // Taking the section out shifts the gaps after it down by one, so from 0 with insertIndex
        // 5 gives index 4.
        int from, insertIndex, active;
        int expectedTo, expectedActive;
        const char* expectedOrder;
    };
    const Case cases[] = {
        {"third to the front, it was current", 2, 0, 2, 0, 0, "S3,S1,S2,S4,S5"},
        {"third to the front, the first was current", 2, 0, 0, 0, 1, "S3,S1,S2,S4,S5"},
        {"first to the end, a later one current", 0, 5, 3, 4, 2, "S2,S3,S4,S5,S1"},
        {"an unrelated current section stays", 1, 3, 4, 2, 4, "S1,S3,S2,S4,S5"},
        {"an insert index past the end is clamped", 3, 99, 0, 4, 0, "S1,S2,S3,S5,S4"},
    };
    for (const auto& c : cases)
    {
        auto song = songOf (5, c.active);
        const auto to = SectionEdits::movedSectionIndex (c.from, c.insertIndex, 5);
        ASSERT_EQ (to, c.expectedTo) << c.what;
        SectionEdits::moveSection (song, c.from, to);
        EXPECT_EQ (namesOf (song).joinIntoString (","), c.expectedOrder) << c.what;
        // The same section stays current, not the same index: with S4 current at index 3, moving
        // S1 from the front to the end leaves S4 at index 2.
        EXPECT_EQ (song.activeSectionIndex, c.expectedActive) << c.what;
    }

    // The gaps on both sides of a section leave it where it is.
    EXPECT_EQ (SectionEdits::movedSectionIndex (1, 1, 5), 1);
    // Gap 2 lies just after section 1, and taking that section out turns it back into index 1.
    EXPECT_EQ (SectionEdits::movedSectionIndex (1, 2, 5), 1);
}

TEST (SectionEditsSendChip, AChipMovesIntoAnotherSectionUnlessItsChainIsFull)
{
    using Result = SectionEdits::ChipSendResult;

    // The only chip of the current section goes onto a later tab: the empty source goes.
    {
        auto song = songOf (3, 0);
        SectionEdits::ChipLanding landing;
        // The arguments are the chip's index in the current section's chain and the target's index
        // before the edit. S1 is erased once empty, so target 2 becomes section 1, where P1 lands
        // behind P3 as chip 1.
        ASSERT_EQ (SectionEdits::sendChipToSection (song, 0, 2, landing), Result::sent);
        EXPECT_EQ (namesOf (song).joinIntoString (","), "S2,S3");
        EXPECT_EQ (chainOf (song.sections[1]), (std::vector<std::string>{"P3", "P1"}));
        EXPECT_EQ (song.activeSectionIndex, 1);
        EXPECT_EQ (landing.section, 1);
        EXPECT_EQ (landing.chip, 1);
    }
    // A lone blank "Init" is replaced rather than appended to; the source keeps its other chip.
    {
        auto song = songOf (2, 1);
        song.sections[0].sequence = {makeInitPattern()};
        song.sections[1].sequence.push_back (chipPattern ("Q"));
        SectionEdits::ChipLanding landing;
        ASSERT_EQ (SectionEdits::sendChipToSection (song, 1, 0, landing), Result::sent);
        EXPECT_EQ (chainOf (song.sections[0]), (std::vector<std::string>{"Q"}));
        EXPECT_EQ (chainOf (song.sections[1]), (std::vector<std::string>{"P2"}));
        // The target becomes current even though the source section still exists.
        EXPECT_EQ (song.activeSectionIndex, 0);
        EXPECT_EQ (landing.chip, 0);
    }
    // A full target and the chip's own section change nothing.
    {
        auto song = songOf (2, 0);
        song.sections[1].sequence.assign (SongMode::maxChainLength, chipPattern ("F"));
        const auto before = song;
        SectionEdits::ChipLanding landing;
        EXPECT_EQ (SectionEdits::sendChipToSection (song, 0, 1, landing), Result::limitReached);
        EXPECT_EQ (SectionEdits::sendChipToSection (song, 0, 0, landing), Result::sameSection);
        // Section 0 holds one chip, so chip index 3 does not exist. The target is full as well,
        // which shows that a bad index is reported ahead of the limit.
        EXPECT_EQ (SectionEdits::sendChipToSection (song, 3, 1, landing), Result::invalid);
        EXPECT_EQ (namesOf (song), namesOf (before));
        EXPECT_EQ (song.sections[0].sequence, before.sections[0].sequence);
        EXPECT_EQ (song.sections[1].sequence, before.sections[1].sequence);
    }
}

// The number in the new name is the section count after the edit: 3 + 1 = 4 if the source stays, 2
// + 1 = 3 if it is deleted. Gap 3 likewise becomes index 2 when the section before it goes.
TEST (SectionEditsSendChip, AChipDroppedInAGapBecomesANewSectionNamedAfterTheCount)
{
    struct Case
    {
        const char* what;
        bool sourceKeepsAChip;
        const char* expectedOrder;
        int expectedIndex;
    };
    const Case cases[] = {
        {"source keeps a chip", true, "S1,S2,S3,Section 4", 3},
        {"source emptied and deleted", false, "S1,S3,Section 3", 2},
    };
    for (const auto& c : cases)
    {
        auto song = songOf (3, 1);
        // Use this reference only for the setup. The send below changes the section list, so the
        // checks index song.sections again.
        auto& source = song.sections[1];
        source.speed = 4;
        source.humanize = 0.25f;
        source.drift = 0.5f;
        source.chaos = 0.75f;
        source.repeatCount = 3;
        if (c.sourceKeepsAChip)
            source.sequence.push_back (chipPattern ("Kept"));

        SectionEdits::ChipLanding landing;
        ASSERT_TRUE (SectionEdits::sendChipToNewSection (song, 0, 3, landing)) << c.what;
        EXPECT_EQ (namesOf (song).joinIntoString (","), c.expectedOrder) << c.what;
        EXPECT_EQ (song.activeSectionIndex, c.expectedIndex) << c.what;
        EXPECT_EQ (landing.section, c.expectedIndex) << c.what;
        EXPECT_EQ (landing.chip, 0) << c.what;

        const auto& added = song.sections[(size_t)c.expectedIndex];
        EXPECT_EQ (chainOf (added), (std::vector<std::string>{"P2"})) << c.what;
        EXPECT_EQ (added.speed, 4) << c.what;
        EXPECT_EQ (added.humanize, 0.25f) << c.what;
        EXPECT_EQ (added.drift, 0.5f) << c.what;
        EXPECT_EQ (added.chaos, 0.75f) << c.what;
        // Speed, humanize, drift and chaos come from the source section, but its repeat count of 3
        // does not: the new section starts at 1.
        EXPECT_EQ (added.repeatCount, 1) << c.what;
    }

    // The only chip of the only section still becomes a section of its own.
    auto single = songOf (1);
    SectionEdits::ChipLanding landing;
    ASSERT_TRUE (SectionEdits::sendChipToNewSection (single, 0, 0, landing));
    // The emptied section no longer counts when the name is made, so this is not "Section 2".
    EXPECT_EQ (namesOf (single).joinIntoString (","), "Section 1");
    EXPECT_EQ (chainOf (single.sections[0]), (std::vector<std::string>{"P1"}));
}
} // namespace
