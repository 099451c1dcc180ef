/*
 * Gives the editor short, self-contained accesses to state kept in the processor. Getters return
 * copies made while the lock is held, so no reference outlives it. Two calls in a row are not one
 * atomic step: fields that must agree are written together in one function. activateSection is the
 * exception, going through the edit engine's updateSong instead of the lock.
 */
#include "editor/ProcessorSelection.h"

#include "library/RecentPresets.h"

namespace ProcessorSelection
{
bool isEditPending (VexlaAudioProcessor& processor)
{
    const juce::ScopedLock hold (processor.selectionLock);
    return processor.patternBufferDirty;
}

// Clears the selected pattern, so setSelectedPattern has to be called after this, not before, for
// a pattern to stay selected.
void selectChainSlot (VexlaAudioProcessor& processor, int slot, const juce::String& sectionName)
{
    const juce::ScopedLock hold (processor.selectionLock);
    processor.selectedPatternIndex = -1;
    processor.selectedSongSlotIndex = slot;
    processor.selectedSection = sectionName;
}

bool activateSection (VexlaAudioProcessor& processor, int section)
{
    bool isSection = false;
    // The lambda returns true when it changed the song. A section that is already active returns
    // false there, yet the function still returns true because the section exists.
    processor.editEngine.updateSong ([section, &isSection] (SongMode::SectionedProject& song)
                                     {
                                         isSection = section >= 0 && section < (int) song.sections.size();
                                         if (! isSection || song.activeSectionIndex == section)
                                             return false;
                                         song.activeSectionIndex = section;
                                         return true; });
    return isSection;
}

int selectedChip (VexlaAudioProcessor& processor)
{
    const juce::ScopedLock hold (processor.selectionLock);
    return processor.selectedSongSlotIndex;
}

void setSelectedPattern (VexlaAudioProcessor& processor, int libraryIndex)
{
    const juce::ScopedLock hold (processor.selectionLock);
    processor.selectedPatternIndex = libraryIndex;
}

void setSelectedSection (VexlaAudioProcessor& processor, const juce::String& sectionName)
{
    const juce::ScopedLock hold (processor.selectionLock);
    processor.selectedSection = sectionName;
}

void rememberRecentPreset (VexlaAudioProcessor& processor, int libraryIndex)
{
    const juce::ScopedLock hold (processor.selectionLock);
    RecentPresets::remember (processor.recentPresets, libraryIndex);
}

std::deque<int> recentPresets (VexlaAudioProcessor& processor)
{
    const juce::ScopedLock hold (processor.selectionLock);
    return processor.recentPresets;
}

int selectedPattern (VexlaAudioProcessor& processor)
{
    const juce::ScopedLock hold (processor.selectionLock);
    return processor.selectedPatternIndex;
}

std::optional<int> recentPresetAt (VexlaAudioProcessor& processor, int position)
{
    const juce::ScopedLock hold (processor.selectionLock);
    // Checked under the same lock as the read, since the list could change between two separate
    // calls.
    if (position < 0 || position >= (int)processor.recentPresets.size())
        return std::nullopt;
    return processor.recentPresets[(size_t)position];
}

std::optional<SongMode::SectionedProject> pendingBaseline (VexlaAudioProcessor& processor)
{
    const juce::ScopedLock hold (processor.selectionLock);
    return processor.dirtyProjectBaseline;
}

void publishPendingEdit (VexlaAudioProcessor& processor, std::optional<SongMode::SectionedProject> baseline)
{
    const juce::ScopedLock hold (processor.selectionLock);
    // Must precede the swap, after which baseline holds the old value. Setting both under one lock
    // keeps the flag and the stored baseline in step.
    processor.patternBufferDirty = baseline.has_value();
    std::swap (processor.dirtyProjectBaseline, baseline);
}

ProjectSession projectSession (VexlaAudioProcessor& processor)
{
    const juce::ScopedLock hold (processor.selectionLock);
    return processor.projectSession;
}

void publishProjectSession (VexlaAudioProcessor& processor, ProjectSession session)
{
    const juce::ScopedLock hold (processor.selectionLock);
    // The old session moves into the parameter, which is destroyed after hold has released the
    // lock, so other threads do not wait while it is freed.
    std::swap (processor.projectSession, session);
}
} // namespace ProcessorSelection
