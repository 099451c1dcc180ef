#include "trovik/files/MidiFileSaveController.h"

namespace trovik
{
MidiFileSaveController::MidiFileSaveController (Backend backendToUse)
    : backend (std::move (backendToUse))
{
}

MidiFileSaveController::~MidiFileSaveController() = default;

void MidiFileSaveController::save (juce::Component&, juce::MemoryBlock, const juce::String&, const juce::String&, std::function<void (const Result&)>) {}

void MidiFileSaveController::cancel() {}
} // namespace trovik
