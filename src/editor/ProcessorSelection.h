#pragma once

#include "processor/VexlaAudioProcessor.h"

/** The editor's reads and writes of the processor's selection fields, each under its
    selectionLock: hosts save and restore the state from threads other than the message thread. */
namespace ProcessorSelection
{
/** Whether a section edit is neither written nor reverted. */
bool isEditPending (VexlaAudioProcessor& processor);

/** Selects a chip of the chain rather than a library pattern: no selected pattern, the chip's
    slot and the section's name. */
void selectChainSlot (VexlaAudioProcessor& processor, int slot, const juce::String& sectionName);
} // namespace ProcessorSelection
