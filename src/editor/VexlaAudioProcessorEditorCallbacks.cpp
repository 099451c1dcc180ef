#include "editor/VexlaAudioProcessorEditor.h"

// The window's event handlers and its controls' callbacks. Their
// behaviour arrives with the parts of the window they serve; until then they do nothing.

void VexlaAudioProcessorEditor::applyJsonPattern (const Vexla::PatternData&, const juce::String&) {}
void VexlaAudioProcessorEditor::applyJsonChain (const SongMode::SongChain&, const juce::String&) {}
void VexlaAudioProcessorEditor::applyJsonProject (const SongMode::SectionedProject&) {}
