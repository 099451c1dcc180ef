#pragma once

#include "engine/PatternEngine.h"
#include "engine/SongModel.h"

#include <JuceHeader.h>

/** The song arithmetic of the section and chip actions, on a normalised copy of the song that
    the caller then installs whole. */
namespace SectionEdits
{
/** A copy of the engine's song taken under its lock, normalised outside it. */
SongMode::SectionedProject copySong (PatternEngine& engine);

bool isSection (const SongMode::SectionedProject& song, int index) noexcept;

/** Where a section dragged into the gap insertIndex (0..count) ends up; from itself when the
    gap borders it. */
int movedSectionIndex (int from, int insertIndex, int count) noexcept;

/** The active index once section from moved to to: it follows the section that was current. */
int activeIndexAfterMove (int active, int from, int to) noexcept;

/** Takes section from out of the list and inserts it at to, the active index following. */
void moveSection (SongMode::SectionedProject& song, int from, int to);

/** A new section named name with source's speed and amounts, repeated once, holding chain. */
SongMode::Section sectionWithSettingsOf (const SongMode::Section& source, const juce::String& name,
                                         std::vector<Vexla::PatternData> chain);

/** Where a pattern sent to another section landed. */
struct ChipLanding
{
    int section = -1;
    int chip = -1;
};

enum class ChipSendResult
{
    invalid,      ///< no such target section or chip: nothing changed
    sameSection,  ///< the target is the chip's own section: nothing changed
    limitReached, ///< the target's chain is full: nothing changed
    sent
};

/** Moves chip of the current section into section target: in place of a lone blank "Init",
    else appended. A source left empty goes when another section remains; the target becomes
    the current section. */
ChipSendResult sendChipToSection (SongMode::SectionedProject& song, int chip, int target, ChipLanding& landing);

/** Moves chip of the current section into a new section inserted at the gap insertIndex, with
    the source's speed and amounts; a source left empty goes. The new section, named after the
    count it makes, becomes the current one. False, with nothing changed, for an invalid chip. */
bool sendChipToNewSection (SongMode::SectionedProject& song, int chip, int insertIndex, ChipLanding& landing);
} // namespace SectionEdits
