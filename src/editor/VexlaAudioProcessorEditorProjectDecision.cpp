#include "editor/VexlaAudioProcessorEditor.h"

// The unsaved-changes question arrives with its dialog.
void VexlaAudioProcessorEditor::showProjectDirtyDecision (const juce::File&) {}
