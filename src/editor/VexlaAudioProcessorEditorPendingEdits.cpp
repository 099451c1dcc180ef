#include "editor/VexlaAudioProcessorEditor.h"

// Pending section edits, loading chain patterns and the edit history, as far as the tick and the
// keys run them. Their behaviour arrives with the editing parts of the window; until then they
// do nothing.

void VexlaAudioProcessorEditor::storeLiveSectionSettings() {}
void VexlaAudioProcessorEditor::refreshSongRow() {}
void VexlaAudioProcessorEditor::loadChainPattern (int, bool, bool, bool, bool) {}
void VexlaAudioProcessorEditor::refreshSectionStrip() {}
void VexlaAudioProcessorEditor::updateEditMarkers() {}
void VexlaAudioProcessorEditor::undoPatternEdit() {}
void VexlaAudioProcessorEditor::redoPatternEdit() {}
void VexlaAudioProcessorEditor::writeSectionChanges() {}
void VexlaAudioProcessorEditor::revertSectionChanges() {}
