/*
 * Pins how a song is repaired into valid ranges and how amounts and speed indices turn into
 * percents, factors and labels. The repair tests feed in values outside the limits and check the
 * result field by field, including what must stay as it was. Each test builds its own data, so
 * they share no state.
 */
#include "engine/SongModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SongMode;

TEST (SongModel, NormalisingAnEmptySongGivesOneDefaultSection)
{
    SectionedProject song;
    song.activeSectionIndex = 4;
    normaliseSong (song);

    ASSERT_EQ (song.sections.size(), 1u);
    EXPECT_EQ (song.activeSectionIndex, 0);
    EXPECT_EQ (song.sections[0].name, "Section 1");
    EXPECT_EQ (song.sections[0].speed, 2);
    EXPECT_EQ (song.sections[0].repeatCount, 1);
    EXPECT_TRUE (song.sections[0].sequence.empty());
}

TEST (SongModel, NormalisingClampsEverySectionAndRenamesOnlyTheFirstInit)
{
    SectionedProject song;
    song.sections.resize (3);
    // The padding shows that the name is trimmed before it is matched. The section at index 1 is
    // also called "Init" and keeps that name, because the rename applies to index 0 alone.
    song.sections[0].name = "  Init ";
    song.sections[0].repeatCount = 0;
    song.sections[0].speed = -2;
    song.sections[0].humanize = 1.5f;
    song.sections[0].drift = -0.1f;
    // NaN compares false with both bounds, so a plain min/max clamp could let it through; 0 is
    // expected instead.
    song.sections[0].chaos = std::nanf ("");
    song.sections[0].sequence.resize (20);
    song.sections[0].sequence[0].repeatCount = 0;
    song.sections[0].sequence[1].repeatCount = 12;
    song.sections[1].name = "Init";
    song.sections[1].repeatCount = 9;
    song.sections[1].speed = 7;
    song.sections[2].name = "init";
    song.activeSectionIndex = -3;

    normaliseSong (song);

    const auto& first = song.sections[0];
    EXPECT_EQ (first.name, "Section 1");
    EXPECT_EQ (first.repeatCount, 1);
    EXPECT_EQ (first.speed, 0);
    EXPECT_EQ (first.humanize, 1.0f);
    EXPECT_EQ (first.drift, 0.0f);
    EXPECT_EQ (first.chaos, 0.0f);
    EXPECT_EQ (first.sequence.size(), 20u) << "the chain length is not cut here";
    EXPECT_EQ (first.sequence[0].repeatCount, 1);
    EXPECT_EQ (first.sequence[1].repeatCount, 8);

    EXPECT_EQ (song.sections[1].name, "Init");
    EXPECT_EQ (song.sections[1].repeatCount, 8);
    EXPECT_EQ (song.sections[1].speed, 4);
    EXPECT_EQ (song.sections[2].name, "init");
    EXPECT_EQ (song.activeSectionIndex, 0);
}

TEST (SongModel, PercentsRoundHalfAwayFromZero)
{
    struct Case
    {
        float amount;
        int percent;
    };
    // 0.125 is exact in binary, so it gives 12.5 percent and must become 13, where rounding half
    // to even would give 12. Amounts are held to 0..1: -0.2 gives 0, 1.7 and infinity give 100,
    // and NaN counts as 0.
    const Case cases[] = {{0.125f, 13}, {0.333f, 33}, {0.335f, 34}, {-0.2f, 0}, {1.7f, 100}, {1.0f, 100}, {0.0f, 0}, {std::nanf (""), 0}, {INFINITY, 100}};
    for (const auto& c : cases)
        EXPECT_EQ (amountToPercent (c.amount), c.percent) << c.amount;
}

TEST (SongModel, SpeedTable)
{
    const double factors[] = {0.5, 0.75, 1.0, 1.5, 2.0};
    const char* labels[] = {"1/8", "1/8T", "1/16", "1/16T", "1/32"};
    // Both tables need at least speedIndexCount entries, since the loop indexes them without a
    // check of its own.
    for (int i = 0; i < speedIndexCount; ++i)
    {
        EXPECT_EQ (speedFactor (i), factors[i]);
        EXPECT_EQ (speedLabel (i), labels[i]);
    }
    EXPECT_EQ (speedFactor (-1), 0.5);
    EXPECT_EQ (speedLabel (9), "1/32");
}

TEST (SongModel, ClearsRoutingOnlyInTheGivenSections)
{
    Vexla::PatternData routed;
    routed.name = "Routed";
    routed.instruments = {{Vexla::BD, "a"}};
    routed.noteLayers = {{Vexla::BD, {36, 35}}};
    routed.noteMappings = {{Vexla::BD, 36}};
    routed.clockDivisions = {{Vexla::BD, 1}};

    std::vector<Section> sections (3);
    for (auto& section : sections)
        section.sequence = {routed, routed};

    // The end iterator is exclusive: indices 0 and 1 are cleared, and index 2 must still equal the
    // original pattern.
    clearPatternRoutingMaps (sections.begin(), sections.begin() + 2);

    for (size_t i = 0; i < 2; ++i)
    {
        for (const auto& pattern : sections[i].sequence)
        {
            EXPECT_TRUE (pattern.noteLayers.empty());
            EXPECT_TRUE (pattern.noteMappings.empty());
            EXPECT_TRUE (pattern.clockDivisions.empty());
            EXPECT_EQ (pattern.instruments, routed.instruments);
            EXPECT_EQ (pattern.name, "Routed");
        }
    }
    EXPECT_EQ (sections[2].sequence[1], routed);
}

TEST (SongModel, MergesNoteLayersKeepingDuplicates)
{
    std::map<Vexla::Instrument, std::vector<int>> layers{{Vexla::SN, {38}}};
    Vexla::PatternData pattern;
    pattern.noteLayers = {{Vexla::BD, {36, 35}}, {Vexla::SN, {38, 40}}};

    // Notes are appended in the pattern's order, neither sorted nor made unique: SN holds 38 and
    // gains 38 and 40, while the missing BD key is created.
    mergeNoteLayers (layers, pattern);

    const std::map<Vexla::Instrument, std::vector<int>> expected{{Vexla::BD, {36, 35}}, {Vexla::SN, {38, 38, 40}}};
    EXPECT_EQ (layers, expected);
}

TEST (SongModel, AssignsOptionals)
{
    std::optional<SectionedProject> project;
    SectionedProject song;
    song.activeSectionIndex = 2;
    EXPECT_EQ (assignOptionalProject (project, song)->activeSectionIndex, 2);
    song.activeSectionIndex = 3;
    // Comparing addresses shows that the caller's own optional comes back by reference, not a copy
    // of it.
    EXPECT_EQ (&assignOptionalProject (project, song), &project);
    EXPECT_EQ (project->activeSectionIndex, 3);

    std::optional<Vexla::PatternData> pattern;
    Vexla::PatternData p;
    p.name = "A";
    EXPECT_EQ (assignOptionalPattern (pattern, p)->name, "A");
}
