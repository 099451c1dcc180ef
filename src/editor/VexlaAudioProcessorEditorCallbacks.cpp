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

void VexlaAudioProcessorEditor::setSectionRepeats (int, int) {}
void VexlaAudioProcessorEditor::selectSectionFromStrip (int) {}
void VexlaAudioProcessorEditor::selectSectionFromOutside (int) {}
void VexlaAudioProcessorEditor::moveSection (int, int) {}
void VexlaAudioProcessorEditor::addSection() {}
void VexlaAudioProcessorEditor::renameSection (int) {}
void VexlaAudioProcessorEditor::duplicateSection (int) {}
void VexlaAudioProcessorEditor::clearSectionToOnePattern (int) {}
void VexlaAudioProcessorEditor::confirmDeleteSection (int) {}
void VexlaAudioProcessorEditor::writeSectionButton() {}
void VexlaAudioProcessorEditor::revertSectionButton() {}

void VexlaAudioProcessorEditor::selectChainChip (int) {}
void VexlaAudioProcessorEditor::prepareChainEdit() {}
void VexlaAudioProcessorEditor::onChainChanged() {}
void VexlaAudioProcessorEditor::highlightDropSection (int, juce::Point<int>) {}
bool VexlaAudioProcessorEditor::dropChipOnSection (int, juce::Point<int>) { return false; }
void VexlaAudioProcessorEditor::endChipDrag() {}
void VexlaAudioProcessorEditor::renameChainPattern (int) {}
void VexlaAudioProcessorEditor::saveChipAsUserPattern (int) {}
void VexlaAudioProcessorEditor::replaceChainPattern (int) {}
void VexlaAudioProcessorEditor::chooseOnePatternForChain() {}
void VexlaAudioProcessorEditor::openPatternChooser() {}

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
