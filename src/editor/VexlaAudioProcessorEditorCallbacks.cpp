#include "editor/VexlaAudioProcessorEditor.h"

// The window's event handlers and its controls' callbacks. Their
// behaviour arrives with the parts of the window they serve; until then they do nothing.

void VexlaAudioProcessorEditor::showPresetHistory() {}
void VexlaAudioProcessorEditor::toggleFillMode() {}
void VexlaAudioProcessorEditor::setHoverHintFromGrid (const juce::String&) {}
void VexlaAudioProcessorEditor::toggleIndividualExports() {}
void VexlaAudioProcessorEditor::openHelpDialog() {}
void VexlaAudioProcessorEditor::shiftOctaveUp() {}
void VexlaAudioProcessorEditor::shiftOctaveDown() {}
void VexlaAudioProcessorEditor::openKitBrowser() {}
void VexlaAudioProcessorEditor::onKitChanged() {}
void VexlaAudioProcessorEditor::onHumanizeChanged() {}
void VexlaAudioProcessorEditor::onDriftChanged() {}
void VexlaAudioProcessorEditor::onSpeedChanged() {}
void VexlaAudioProcessorEditor::onChaosChanged() {}
void VexlaAudioProcessorEditor::toggleAutoAdvance() {}

void VexlaAudioProcessorEditor::applyJsonPattern (const Vexla::PatternData&, const juce::String&) {}
void VexlaAudioProcessorEditor::applyJsonChain (const SongMode::SongChain&, const juce::String&) {}
void VexlaAudioProcessorEditor::applyJsonProject (const SongMode::SectionedProject&) {}
void VexlaAudioProcessorEditor::openProjectJson() {}

void VexlaAudioProcessorEditor::hideHelpDialog() {}
void VexlaAudioProcessorEditor::onHelpTelemetryToggled (bool) {}
void VexlaAudioProcessorEditor::openSupportDialog() {}
juce::String VexlaAudioProcessorEditor::currentHostName() { return {}; }
juce::String VexlaAudioProcessorEditor::buildSupportSnapshot() { return {}; }
void VexlaAudioProcessorEditor::showHelpDialog() {}
void VexlaAudioProcessorEditor::onWelcomeCompleted (bool) {}
void VexlaAudioProcessorEditor::onThemeChanged() {}

void VexlaAudioProcessorEditor::sendOpenHeartbeat()
{
    processor.telemetryClient.sendHeartbeatOnOpenIfAllowed();
}
