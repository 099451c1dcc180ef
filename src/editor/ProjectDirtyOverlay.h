#pragma once

#include "editor/VexlaAudioProcessorEditor.h"

/** The in-window question what to do with unsaved changes before another project loads. */
class VexlaAudioProcessorEditor::ProjectDirtyOverlay : public juce::Component
{
public:
    ProjectDirtyOverlay() = default;
    ~ProjectDirtyOverlay() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectDirtyOverlay)
};
