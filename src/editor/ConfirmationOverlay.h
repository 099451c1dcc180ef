#pragma once

#include "editor/VexlaAudioProcessorEditor.h"

/** The in-window confirmation and message card. */
class VexlaAudioProcessorEditor::ConfirmationOverlay : public juce::Component
{
public:
    ConfirmationOverlay() = default;
    ~ConfirmationOverlay() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmationOverlay)
};
