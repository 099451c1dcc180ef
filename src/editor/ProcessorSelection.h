#pragma once

#include "processor/VexlaAudioProcessor.h"

#include <deque>
#include <optional>

/** The editor's reads and writes of the processor's selection fields, each under its
    selectionLock: hosts save and restore the state from threads other than the message thread. */
namespace ProcessorSelection
{
/** Whether a section edit is neither written nor reverted. */
bool isEditPending (VexlaAudioProcessor& processor);

/** Selects a chip of the chain rather than a library pattern: no selected pattern, the chip's
    slot and the section's name. */
void selectChainSlot (VexlaAudioProcessor& processor, int slot, const juce::String& sectionName);
/** The chip the editor has selected in the current section's chain. */
int selectedChip (VexlaAudioProcessor& processor);

/** Names the library pattern last chosen for the selected chip (-1 for none). */
void setSelectedPattern (VexlaAudioProcessor& processor, int libraryIndex);

void setSelectedSection (VexlaAudioProcessor& processor, const juce::String& sectionName);

/** Puts a library index at the front of the recent patterns. */
void rememberRecentPreset (VexlaAudioProcessor& processor, int libraryIndex);

/** A copy of the recent patterns' library indices, most recent first. */
std::deque<int> recentPresets (VexlaAudioProcessor& processor);
/** The library pattern last chosen for the selected chip, -1 for none. */
int selectedPattern (VexlaAudioProcessor& processor);

/** The library index at a position of the recent patterns; nothing outside the list. */
std::optional<int> recentPresetAt (VexlaAudioProcessor& processor, int position);

/** Makes a section of the edit engine's song the active one; false when the song has no such
    section. */
bool activateSection (VexlaAudioProcessor& processor, int section);

/** A copy of the pending edit's baseline as the processor keeps it; none without a pending edit. */
std::optional<SongMode::SectionedProject> pendingBaseline (VexlaAudioProcessor& processor);

/** Marks an edit pending with this baseline, or none pending without one. The copy it replaces is
    freed after the lock. */
void publishPendingEdit (VexlaAudioProcessor& processor, std::optional<SongMode::SectionedProject> baseline);

/** A copy of the session's project as the last window left it. */
ProjectSession projectSession (VexlaAudioProcessor& processor);

/** Keeps the window's open project and saved song for the windows opened later. The copy it
    replaces is freed after the lock. */
void publishProjectSession (VexlaAudioProcessor& processor, ProjectSession session);
} // namespace ProcessorSelection
