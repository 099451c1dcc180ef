#pragma once

#include "profile_editor/DraftNameEditor.h"
#include "profile_editor/IconButton.h"
#include "profile_editor/NoteChip.h"
#include "profile_editor/SoundNameLabel.h"

#include <JuceHeader.h>

namespace KitEditorWidgets
{
/** The rounded background of one sound in the kit editor's sound list. It owns the sound's
    controls, but the owner adds them to the same parent as the card (the card first), so the
    card lies under them; its juce::Label::textColourId colour is the row's. */
class SoundCard : public juce::Component
{
public:
    SoundCard();
    ~SoundCard() override;

    void paint (juce::Graphics&) override;

    bool highlighted = false; ///< the card's note is the note under the mouse
    SoundNameLabel nameLabel;
    NoteChip noteChip;
    IconButton defaultButton;
    IconButton playButton;
    IconButton recordButton;
    IconButton removeButton;
    DraftNameEditor soundNameEditor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundCard)
};
} // namespace KitEditorWidgets
