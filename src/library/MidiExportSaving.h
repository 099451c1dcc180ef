#pragma once

#include "trovik/files/MidiFileSaveController.h"

#include <JuceHeader.h>

#include <functional>

/** The save-dialog route of a built export file, as the editor runs it. */
namespace MidiExportSaving
{
/** What the status line shows when the built file cannot be read back. */
inline const juce::String couldNotPrepareText ("Status: Could not prepare MIDI clip for saving.");

/** Reads the file and hands its bytes to the controller with the suggested name "Vexla-" and the
    file's stem, the label "Pattern" and a themed presentation titled "Vexla / " and the save
    label. False, with nothing started, when the file cannot be read. The completion runs as the
    controller says: once, and only while the owner exists. */
bool saveFile (trovik::MidiFileSaveController& controller, juce::Component& owner, const juce::File& file,
               const juce::String& saveLabel, std::function<void (const trovik::MidiFileSaveController::Result&)> completion);

/** "Status: " and the result's sentence for "Pattern"; empty for a cancelled save. */
juce::String statusText (const trovik::MidiFileSaveController::Result& result);
} // namespace MidiExportSaving
