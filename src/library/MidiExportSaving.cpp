/*
 * Passes a finished export file to the save controller and words the outcome for the status line,
 * using the same label for both.
 */
#include "library/MidiExportSaving.h"

namespace MidiExportSaving
{
namespace
{
const juce::String label ("Pattern");
}

bool saveFile (trovik::MidiFileSaveController& controller, juce::Component& owner, const juce::File& file,
               const juce::String& saveLabel, std::function<void (const trovik::MidiFileSaveController::Result&)> completion)
{
    // The bytes are read before the save starts, so the controller works from memory and not from
    // the built file.
    juce::MemoryBlock data;
    if (!file.loadFileAsData (data))
        return false;

    controller.save (owner, std::move (data), "Vexla-" + file.getFileNameWithoutExtension(), label,
                     trovik::MidiFileSaveController::Presentation::fromTheme ("Vexla / " + saveLabel), std::move (completion));
    return true;
}

juce::String statusText (const trovik::MidiFileSaveController::Result& result)
{
    const auto sentence = result.message (label);
    return sentence.isNotEmpty() ? "Status: " + sentence : juce::String();
}
} // namespace MidiExportSaving
