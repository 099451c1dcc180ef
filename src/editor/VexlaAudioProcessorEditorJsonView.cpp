#include "editor/VexlaAudioProcessorEditor.h"

#include "engine/SongJson.h"

// The JSON view's side in the editor: opening it on the current song, and what an applied song,
// chain or pattern does to the song.

void VexlaAudioProcessorEditor::openProjectJson()
{
    if (jsonOverlay == nullptr)
        return;

    auto song = *processor.editEngine.getSong();
    SongMode::normaliseSong (song);
    jsonOverlay->open (SongMode::projectToVar (song, false));
}
