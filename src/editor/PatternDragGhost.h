#pragma once

#include "editor/VexlaAudioProcessorEditor.h"

/** Shows a dragged chip's pattern under the pointer. It takes no mouse clicks, so the drag
    underneath keeps the mouse. */
class VexlaAudioProcessorEditor::PatternDragGhost : public juce::Component
{
public:
    PatternDragGhost();
    ~PatternDragGhost() override = default;

    /** The label's height: smaller on narrow ghosts. */
    static float fontHeightFor (int width);

    /** The pattern's trimmed name, or "Pattern" when it has none. */
    juce::String labelText() const;

    void paint (juce::Graphics&) override;

    /** The dragged pattern; only its name is shown. */
    Vexla::PatternData pattern;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternDragGhost)
};
