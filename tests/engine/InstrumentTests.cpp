/*
 * Pins the fixed tables that tie instrument codes, rows, notes and clock divisions together. Text
 * codes and aliases lead to a row, some aliases also to a note, and tables indexed by row or
 * position are checked against their inverse. Lookups are exact, with no trimming or change of
 * case.
 */
#include "engine/Instrument.h"

#include <gtest/gtest.h>

using namespace Vexla;

TEST (Instrument, CodesAndAliasesNameTheirRowsExactly)
{
    struct Case
    {
        const char* code;
        int row;       // -1: not a code
        int aliasNote; // -1: no alias note
    };
    // Several aliases share a row and differ only by note: LT and MT both mean D1, with 41 and 47.
    // HT and AC name a row without choosing a note.
    const Case cases[] = {
        {"BD", BD, -1},
        {"SN", SN, -1},
        {"D1", D1, -1},
        {"D2", D2, -1},
        {"CH", CH, -1},
        {"OH", OH, -1},
        {"CL", SN, 39},
        {"HC", SN, 39},
        {"LT", D1, 41},
        {"MT", D1, 47},
        {"LC", D1, 41},
        {"HT", D2, -1},
        {"CY", D2, 49},
        {"RS", D2, 37},
        {"CB", D2, 51},
        {"AC", D2, -1},
        {"SH", CH, 82},
        {"bd", -1, -1},
        {" BD", -1, -1},
        {"cl", -1, -1},
        {"", -1, -1},
    };

    for (const auto& c : cases)
    {
        auto row = instrumentCodeMap.find (c.code);
        EXPECT_EQ (row == instrumentCodeMap.end() ? -1 : (int)row->second, c.row) << c.code;
        auto note = aliasNoteMap.find (c.code);
        EXPECT_EQ (note == aliasNoteMap.end() ? -1 : note->second, c.aliasNote) << c.code;
    }

    // Six row codes and eleven aliases make 17, and nine of those aliases have a note. The sizes
    // catch an added entry that the cases above do not list.
    EXPECT_EQ (instrumentCodeMap.size(), 17u);
    EXPECT_EQ (aliasNoteMap.size(), 9u);
}

TEST (Instrument, CodeOfEachRowAndNothingOutsideTheRows)
{
    const char* expected[] = {"BD", "SN", "D1", "D2", "CH", "OH"};
    for (auto row : allInstruments)
    {
        EXPECT_EQ (instrumentCode (row), expected[row]);
        EXPECT_EQ (instrumentCodeMap.at (instrumentCode (row)), row);
    }

    EXPECT_EQ (instrumentCode (-1), "");
    EXPECT_EQ (instrumentCode (6), "");
}

TEST (Instrument, DefaultNotesAndSoundChoices)
{
    // The arrays are indexed by row. The first choice and the default row note differ for D2
    // alone, 37 against 47, so one table cannot stand in for the other.
    const int firstChoice[] = {36, 38, 43, 37, 42, 46};
    const int defaultNote[] = {36, 38, 43, 47, 42, 46};
    const size_t choiceCount[] = {2, 3, 6, 6, 2, 2};

    for (auto row : allInstruments)
    {
        const auto& choices = defaultNoteChoices.at (row);
        ASSERT_EQ (choices.size(), choiceCount[row]);
        EXPECT_EQ (choices.front().note, firstChoice[row]);
        EXPECT_EQ (defaultRowNotes.at (row), defaultNote[row]);

        for (size_t i = 0; i < choices.size(); ++i)
            EXPECT_EQ (choices[i].isDefault, i == 0) << row << " " << i;
    }

    EXPECT_EQ (defaultNoteChoices.at (D2)[2].label, "Ride Cymbal 1");
    EXPECT_EQ (instrumentDisplayNames.at (CH), "Closed Hi-Hat");
}

TEST (Instrument, ClockDivisionLabelsAndTheirInverse)
{
    ASSERT_EQ (clockDivisionLabels.size(), 7u);
    for (size_t i = 0; i < clockDivisionLabels.size(); ++i)
    {
        EXPECT_EQ (clockDivisionLabels[i].first, (int)i);
        EXPECT_EQ (clockDivisionIndexMap.at (clockDivisionLabels[i].second), (int)i);
    }

    EXPECT_EQ (clockDivisionLabels[neutralClockDivision].second, "1/16");
    // The labels are case-sensitive: "1/8T" exists, "1/8t" does not.
    EXPECT_EQ (clockDivisionIndexMap.count ("1/8t"), 0u);
    EXPECT_EQ (clockDivisionIndexMap.count ("1/64"), 0u);
}
