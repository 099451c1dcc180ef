/*
 * Single-row and all-rows exports share one path: both hand their file to saveMidiExport, which
 * starts the save and gives it a callback. A save that cannot start is reported at once, any other
 * outcome when the callback runs. Both kinds also share one status style, based on the theme's
 * accent colour.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "library/MidiExportSaving.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

// The export buttons' callbacks: their hover hints, their status texts and saving a built MIDI
// file where the user chooses.

void VexlaAudioProcessorEditor::setHoverHintFromRowExport (const juce::String& text)
{
    hoverText = text;
}

void VexlaAudioProcessorEditor::setHoverHintFromAllRowsExport (const juce::String& text)
{
    hoverText = text;
}

void VexlaAudioProcessorEditor::saveRowExport (const juce::File& file, const juce::String& label)
{
    saveMidiExport (file, label);
}

void VexlaAudioProcessorEditor::saveAllRowsExport (const juce::File& file, const juce::String& label)
{
    saveMidiExport (file, label);
}

void VexlaAudioProcessorEditor::showRowExportStatus (const juce::String& text)
{
    showTimedStatus (text, trovik::theme::readableOnBackground (juce::Colour (trovik::theme::getState().accentColour)));
}

void VexlaAudioProcessorEditor::showAllRowsExportStatus (const juce::String& text)
{
    showRowExportStatus (text);
}

void VexlaAudioProcessorEditor::saveMidiExport (const juce::File& file, const juce::String& label)
{
    // The callback holds a SafePointer instead of a plain this, because the window may be closed
    // before the result arrives; the pointer then reads as null.
    const auto started = MidiExportSaving::saveFile (midiSaveController, *this, file, label,
                                                     [editor = juce::Component::SafePointer<VexlaAudioProcessorEditor> (this)] (const auto& result)
                                                     { showMidiSaveResult (editor, result); });
    if (!started)
        showTimedStatus (MidiExportSaving::couldNotPrepareText, trovik::theme::readableRed());
}

void VexlaAudioProcessorEditor::showMidiSaveResult (juce::Component::SafePointer<VexlaAudioProcessorEditor> editor,
                                                    const trovik::MidiFileSaveController::Result& result)
{
    using Result = trovik::MidiFileSaveController::Result;
    // The null test must come first, since everything below uses the editor. A cancelled save
    // leaves the status line as it was.
    if (editor == nullptr || result.status == Result::cancelled)
        return;

    // With cancelled already handled, any status other than failed is shown in green.
    const auto colour = result.status == Result::failed ? trovik::theme::readableRed() : trovik::theme::readableGreen();
    editor->showTimedStatus (MidiExportSaving::statusText (result), colour);
}
