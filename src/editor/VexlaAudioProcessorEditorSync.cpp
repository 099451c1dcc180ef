#include "editor/VexlaAudioProcessorEditor.h"

// Bringing the whole window in line with the processor, and the update notice. Arrive with the
// window's theme and control-state sync; until then they do nothing.

void VexlaAudioProcessorEditor::syncFromProcessor() {}
void VexlaAudioProcessorEditor::showUpdateNotice() {}
