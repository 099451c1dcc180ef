/*
 * Holds the fixed tables that tie the six rows to their codes, names, notes, sound choices and
 * clock divisions. Reading a code is many-to-one, since aliases share rows with the canonical
 * codes, while writing gives back the canonical code alone. A separate table therefore keeps the
 * note that an alias stood for.
 */
#include "engine/Instrument.h"

namespace Vexla
{
const std::map<Instrument, std::string> instrumentDisplayNames{
    {BD, "Kick Drum"},
    {SN, "Snare"},
    {D1, "Drum 1"},
    {D2, "Drum 2"},
    {CH, "Closed Hi-Hat"},
    {OH, "Open Hi-Hat"},
};

std::string instrumentCode (int row)
{
    static const char* const codes[instrumentCount] = {"BD", "SN", "D1", "D2", "CH", "OH"};
    // The range is checked before the array is indexed; -1 or 6 gives an empty text.
    return row >= 0 && row < instrumentCount ? codes[row] : "";
}

const std::map<std::string, Instrument> instrumentCodeMap{
    {"BD", BD},
    {"SN", SN},
    {"D1", D1},
    {"D2", D2},
    {"CH", CH},
    {"OH", OH},
    {"CL", SN},
    {"HC", SN},
    {"LT", D1},
    {"MT", D1},
    {"LC", D1},
    {"HT", D2},
    {"CY", D2},
    {"RS", D2},
    {"CB", D2},
    {"AC", D2},
    {"SH", CH},
};

const std::map<std::string, int> aliasNoteMap{
    {"CL", 39},
    {"HC", 39},
    {"LT", 41},
    {"MT", 47},
    {"LC", 41},
    {"CY", 49},
    {"RS", 37},
    {"CB", 51},
    {"SH", 82},
};

// D2's default note (47) is not its first sound choice (37): the two serve different lookups.
const std::map<Instrument, int> defaultRowNotes{
    {BD, 36},
    {SN, 38},
    {D1, 43},
    {D2, 47},
    {CH, 42},
    {OH, 46},
};

namespace
{
std::vector<DeviceProfiles::NoteChoice> choices (std::initializer_list<std::pair<int, const char*>> notes)
{
    std::vector<DeviceProfiles::NoteChoice> result;
    // The emptiness test runs before the element is added, so the flag is true for the first
    // choice of a row and false for the rest.
    for (const auto& [note, label] : notes)
        result.push_back ({note, label, result.empty()});
    return result;
}
} // namespace

const std::map<Instrument, std::vector<DeviceProfiles::NoteChoice>> defaultNoteChoices{
    {BD, choices ({{36, "Kick Drum"}, {35, "Acou Bass"}})},
    {SN, choices ({{38, "Snare"}, {40, "Elec Snare"}, {39, "Clap"}})},
    {D1, choices ({{43, "Drum 1"}, {41, "Lo Floor"}, {45, "Low Tom"}, {47, "Lo-Mid"}, {48, "Hi-Mid"}, {50, "High Tom"}})},
    {D2, choices ({{37, "Drum 2"}, {39, "Clap"}, {51, "Ride Cymbal 1"}, {49, "Crash"}, {69, "Cabasa"}, {48, "Hi-Mid"}})},
    {CH, choices ({{42, "Closed Hi-Hat"}, {82, "Shaker"}})},
    {OH, choices ({{46, "Open Hi-Hat"}, {44, "Pedal HH"}})},
};

// The neutral division is also used as a position in this list, so its entry must stay at the
// position equal to its index.
const std::vector<std::pair<int, std::string>> clockDivisionLabels{
    {0, "1/4"},
    {1, "1/8"},
    {2, "1/16"},
    {3, "1/32"},
    {4, "1/4T"},
    {5, "1/8T"},
    {6, "1/16T"},
};

// Objects in one source file are initialised in order of definition, so this must stay below the
// label list it is built from.
const std::map<std::string, int> clockDivisionIndexMap = []
{
    std::map<std::string, int> map;
    for (const auto& [index, label] : clockDivisionLabels)
        map.emplace (label, index);
    return map;
}();
} // namespace Vexla
