#pragma once

#include "editor/VexlaAudioProcessorEditor.h"

/** Shows a dragged chip's pattern under the pointer. */
class VexlaAudioProcessorEditor::PatternDragGhost : public juce::Component
{
public:
    PatternDragGhost() = default;
    ~PatternDragGhost() override = default;

    /** The dragged pattern; only its name is shown. */
    Vexla::PatternData pattern;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternDragGhost)
};
