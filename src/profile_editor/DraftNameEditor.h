#pragma once

#include <JuceHeader.h>

namespace KitEditorWidgets
{
/** A name field that hands Ctrl+Z and Ctrl+Shift+Z (Cmd on macOS) to its owner, so kit undo and
    redo work while a name is typed. Ctrl+Alt+Z and every other key stay the text editor's. */
class DraftNameEditor : public juce::TextEditor
{
public:
    DraftNameEditor() = default;
    ~DraftNameEditor() override;

    bool keyPressed (const juce::KeyPress&) override;

    /** Answers an undo or redo key; when empty, the text editor handles the key. */
    std::function<bool (const juce::KeyPress&)> onUndoRedoKey;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraftNameEditor)
};
} // namespace KitEditorWidgets
