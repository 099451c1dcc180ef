#pragma once

#include "profiles/NoteChoice.h"

#include <JuceHeader.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vexla
{
/** The six instrument rows every pattern has, in their fixed order. */
enum Instrument : std::int32_t
{
    BD = 0,
    SN = 1,
    D1 = 2,
    D2 = 3,
    CH = 4,
    OH = 5
};

inline constexpr int instrumentCount = 6;

/** The rows in index order, for loops over all of them. */
inline constexpr Instrument allInstruments[instrumentCount] = {BD, SN, D1, D2, CH, OH};

/** Display name of each row ("Kick Drum", ...), for user-facing texts. */
extern const std::map<Instrument, std::string> instrumentDisplayNames;

/** Canonical two-letter code of a row ("BD" ... "OH"); empty for a value outside 0 to 5. */
std::string instrumentCode (int row);

/** Row of a code: the six canonical codes and the aliases that readers accept. Exact bytes. */
extern const std::map<std::string, Instrument> instrumentCodeMap;

/** General MIDI note that an alias code gives its row (every alias except "HT" and "AC"). */
extern const std::map<std::string, int> aliasNoteMap;

/** Built-in General MIDI note of each row, used when a profile enables no sound for it. */
extern const std::map<Instrument, int> defaultRowNotes;

/** Built-in General MIDI sound choices of each row; the first of each row is the default. */
extern const std::map<Instrument, std::vector<DeviceProfiles::NoteChoice>> defaultNoteChoices;

/** The per-row clock divisions as (index, label), in index order. */
extern const std::vector<std::pair<int, std::string>> clockDivisionLabels;

/** Index of a clock-division label; exact bytes, so "1/8t" is not a label. */
extern const std::map<std::string, int> clockDivisionIndexMap;

/** The clock division every row has unless it says otherwise ("1/16"). */
inline constexpr int neutralClockDivision = 2;
} // namespace Vexla

/** Boolean component property: set on a button to have the editor's look and feel draw it
    as the accented (primary) button. */
inline const juce::Identifier vexlaAccentLabel{"vexlaAccentLabel"};
