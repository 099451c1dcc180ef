#include "editor/VexlaAudioProcessorEditor.h"

// The window's event handlers, its controls' callbacks and the kit overlay's hooks. Their
// behaviour arrives with the parts of the window they serve; until then they do nothing.

void VexlaAudioProcessorEditor::showPresetHistory() {}
void VexlaAudioProcessorEditor::resetPatternToBase() {}
void VexlaAudioProcessorEditor::toggleFillMode() {}
void VexlaAudioProcessorEditor::onInstrumentRowChanged() {}
void VexlaAudioProcessorEditor::onGridEdited() {}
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

std::vector<DeviceProfiles::DeviceProfile> VexlaAudioProcessorEditor::listProfiles() { return {}; }
juce::String VexlaAudioProcessorEditor::activeProfileId() { return {}; }
juce::Result VexlaAudioProcessorEditor::saveProfile (DeviceProfiles::DeviceProfile&, bool, const juce::String&, bool&) { return juce::Result::fail ({}); }
juce::Result VexlaAudioProcessorEditor::deleteProfile (const juce::String&, const juce::String&, bool&) { return juce::Result::fail ({}); }
void VexlaAudioProcessorEditor::showKitMessage (juce::MessageBoxOptions, std::function<void (int)>) {}
std::uint64_t VexlaAudioProcessorEditor::beginNoteCapture() { return 0; }
void VexlaAudioProcessorEditor::cancelNoteCaptureToken (std::uint64_t) {}
std::optional<int> VexlaAudioProcessorEditor::pollCapturedNote (std::uint64_t) { return std::nullopt; }
juce::Result VexlaAudioProcessorEditor::activateProfile (const juce::String&) { return juce::Result::fail ({}); }
bool VexlaAudioProcessorEditor::auditionNoteOn (int, int) { return false; }
void VexlaAudioProcessorEditor::stopAuditions() {}
void VexlaAudioProcessorEditor::setRowPreview (int, int, int) {}
void VexlaAudioProcessorEditor::clearRowPreviews() {}
bool VexlaAudioProcessorEditor::isHostPlaying() { return false; }
bool VexlaAudioProcessorEditor::startHeldAudition (int, int) { return false; }
void VexlaAudioProcessorEditor::releaseHeldAudition() {}
HostMidiNoteActivity::Snapshot VexlaAudioProcessorEditor::hostNoteActivity() { return {}; }
std::uint64_t VexlaAudioProcessorEditor::profilesRevision() { return 0; }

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

void VexlaAudioProcessorEditor::updateSectionEditState() {}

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
