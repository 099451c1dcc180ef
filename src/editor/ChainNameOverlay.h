#pragma once

#include "editor/VexlaAudioProcessorEditor.h"

/** The in-window name prompt for chains, chips and user patterns. */
class VexlaAudioProcessorEditor::ChainNameOverlay : public juce::Component
{
public:
    ChainNameOverlay() = default;
    ~ChainNameOverlay() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainNameOverlay)
};
