#include "editor/VexlaAudioProcessorEditor.h"

// Whether the song differs from its saved project. Arrives with the project files; until then
// the tick's check does nothing.

void VexlaAudioProcessorEditor::refreshProjectDirtyState() {}
