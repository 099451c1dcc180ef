/*
 * Gives each XML name of the saved state a single definition, so that writing and reading code
 * cannot drift apart. The strings are part of the saved format: after a change, documents saved
 * earlier still carry the old name and lookups miss it. They are plain char pointers, so compare
 * them through a JUCE string type, since == between two of them compares addresses.
 */
#pragma once

/** Element and attribute names of the saved-state document "VexlaState", shared by its writer,
    its reader and the readers of its older forms. */
namespace StateNames
{
inline constexpr const char* root = "VexlaState";
inline constexpr const char* payload = "jsonPayload";

inline constexpr const char* selectedSection = "selectedSection";
inline constexpr const char* selectedPatternIndex = "selectedPatternIndex";
inline constexpr const char* selectedSongSlotIndex = "selectedSongSlotIndex";
inline constexpr const char* patternBufferDirty = "patternBufferDirty";
inline constexpr const char* octaveOffset = "octaveOffset";
inline constexpr const char* deviceProfileId = "deviceProfileId";

inline constexpr const char* livePattern = "LivePattern";
inline constexpr const char* dirtyProjectBaseline = "DirtyProjectBaseline";
inline constexpr const char* fillBasePattern = "FillBasePattern";
inline constexpr const char* noteLayers = "NoteLayers";
inline constexpr const char* instrument = "Instrument";
inline constexpr const char* instrumentId = "id";
inline constexpr const char* flags = "flags";
inline constexpr const char* candidateNotes = "candidateNotes";
inline constexpr const char* midiChannels = "MidiChannels";
inline constexpr const char* channel = "Channel";
// Differs from the name "Instrument" above only in letter case, which StateXml::tagNameMatches
// ignores but JUCE's attribute lookup does not.
inline constexpr const char* channelInstrument = "instrument";
inline constexpr const char* channelNumber = "channel";
inline constexpr const char* clockDivisions = "ClockDivisions";
inline constexpr const char* sectionedProject = "SectionedProject";
inline constexpr const char* songChain = "SongChain";
inline constexpr const char* sequence = "sequence";
} // namespace StateNames
