#pragma once

#include "profile_editor/NoteChip.h"
#include "profile_editor/SoundSelectButton.h"

#include <JuceHeader.h>

#include <array>
#include <memory>
#include <vector>

namespace KitEditorWidgets
{
/** The kit editor's controls of one instrument row. */
struct RowControls
{
    RowControls();
    ~RowControls();

    /** The row's chip for a note, made on first use; nullptr for a note outside 0..127. */
    NoteChip* chipFor (int note);

    juce::Label countLabel;
    NoteChip overflowChip;
    /** Chips of the notes the row shows, by MIDI note; made on demand. */
    std::array<std::unique_ptr<NoteChip>, 128> noteChips;
    /** The MIDI notes the row currently shows. */
    std::vector<int> notes;
    int currentNote = -1;
    juce::TextEditor variantNameEditor;
    juce::TextEditor noteEditor;
    juce::ComboBox channelBox;
    SoundSelectButton selectButton;
    juce::TextButton auditionButton;

    JUCE_DECLARE_NON_COPYABLE (RowControls)
};
} // namespace KitEditorWidgets
