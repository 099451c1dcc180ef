#include "editor/VexlaAudioProcessorEditor.h"

#include "editor/ProcessorSelection.h"

// The window's own keys: undo and redo, Write and Revert, and Space for the kit button or the host.

bool VexlaAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    if (welcomeDialog != nullptr && welcomeDialog->isVisible())
        return true;
    if (kitOverlay != nullptr && kitOverlay->isVisible())
        return kitOverlay->keyPressed (key);

    if (key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        if (kitButton.hasKeyboardFocus (false) && kitButton.isEnabled() && !kitButton.isCurrentlyBlockedByAnotherModalComponent())
        {
            kitButton.triggerClick();
            return true;
        }
        // Space belongs to the host's transport: let it through, with no control here keeping focus.
        giveAwayKeyboardFocus();
        return false;
    }

    const auto modifiers = key.getModifiers();
    // Ctrl is the command modifier here; on a Mac Cmd (and Ctrl as well) would count.
    const bool command = (modifiers.getRawFlags() & (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::commandModifier)) != 0;
    if (!command || modifiers.isAltDown())
        return false;

    const auto code = key.getKeyCode();
    if (code == 'Z' || code == 'z')
    {
        if (modifiers.isShiftDown())
            redoPatternEdit();
        else
            undoPatternEdit();
        return true;
    }
    if (code == 'S' || code == 's')
    {
        if (ProcessorSelection::isEditPending (processor))
        {
            if (modifiers.isShiftDown())
                revertSectionChanges();
            else
                writeSectionChanges();
        }
        return true;
    }
    return false;
}

void VexlaAudioProcessorEditor::mouseDown (const juce::MouseEvent&) {}

void VexlaAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.updateChecker)
        showUpdateNotice();
}
