#include "editor/ProcessorSelection.h"

namespace ProcessorSelection
{
bool isEditPending (VexlaAudioProcessor& processor)
{
    const juce::ScopedLock hold (processor.selectionLock);
    return processor.patternBufferDirty;
}

void selectChainSlot (VexlaAudioProcessor& processor, int slot, const juce::String& sectionName)
{
    const juce::ScopedLock hold (processor.selectionLock);
    processor.selectedPatternIndex = -1;
    processor.selectedSongSlotIndex = slot;
    processor.selectedSection = sectionName;
}
} // namespace ProcessorSelection
