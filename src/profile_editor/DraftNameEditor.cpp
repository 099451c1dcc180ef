/*
 * Offers Z with Ctrl or Cmd to the owner's callback and returns its answer; other keys go to the
 * text editor.
 */
#include "profile_editor/DraftNameEditor.h"

namespace KitEditorWidgets
{
DraftNameEditor::~DraftNameEditor() = default;

bool DraftNameEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    // Shift is left untested, so one condition covers undo and redo.
    const bool undoKey = !mods.isAltDown() && (mods.isCommandDown() || mods.isCtrlDown()) && (code == 'z' || code == 'Z');
    if (undoKey && onUndoRedoKey)
        return onUndoRedoKey (key);
    return juce::TextEditor::keyPressed (key);
}
} // namespace KitEditorWidgets
