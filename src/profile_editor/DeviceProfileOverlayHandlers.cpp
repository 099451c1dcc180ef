#include "profile_editor/DeviceProfileOverlay.h"

#include "trovik/ui/ThemeColours.h"

// Handlers of the kit list, the draft rows, note learning, the sound cards, the audition
// keyboard, saving and the edit history. They arrive with those parts of the overlay; until
// then they change nothing.

void DeviceProfileOverlay::selectKit (const juce::String&) {}
void DeviceProfileOverlay::reloadKitIntoDraft (const juce::String&) {}
void DeviceProfileOverlay::chooseKit (const juce::String&, bool) {}
void DeviceProfileOverlay::showKitContextMenu (const juce::String&, juce::Rectangle<int>) {}
void DeviceProfileOverlay::setStartupFavorite (const juce::String&) {}
void DeviceProfileOverlay::loadOrEditSelectedKit (bool) {}
void DeviceProfileOverlay::closeOrCancel() {}

void DeviceProfileOverlay::refreshControls()
{
    if (refreshingControls)
        return;
    refreshingControls = true;
    refreshingControls = false;
}

void DeviceProfileOverlay::setHoveredRowNote (int, int) {}
void DeviceProfileOverlay::channelBoxChanged (int) {}
void DeviceProfileOverlay::noteEditorChanged (int) {}

void DeviceProfileOverlay::toggleAddSoundRecording() {}
void DeviceProfileOverlay::cancelNoteCapture()
{
    const bool pending = recordingRow >= 0;
    const bool reRecording = recordingSoundIndex >= 0;
    if (pending && captureToken != 0 && callbacks.cancelNoteCaptureToken)
        callbacks.cancelNoteCaptureToken (captureToken);
    recordingRow = -1;
    captureToken = 0;
    recordingSoundIndex = -1;
    if (!pending)
    {
        refreshControls();
        return;
    }

    statusIsError = false;
    statusLabel.setText (reRecording ? "Note change cancelled. This sound is unchanged." : "Adding a sound cancelled. Your sounds are unchanged.", juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, trovik::theme::readableGreen());
    statusLabel.setVisible (true);
    refreshControls();
}
void DeviceProfileOverlay::refreshHostNoteActivity() {}
void DeviceProfileOverlay::updateHoveredNote() {}

void DeviceProfileOverlay::selectRow (int) {}
void DeviceProfileOverlay::auditionRowSound (int) {}
void DeviceProfileOverlay::variantNameChanged (int) {}
void DeviceProfileOverlay::finishSoundRename (int) {}

void DeviceProfileOverlay::setAuditionBase (int) {}
void DeviceProfileOverlay::keyboardNoteDown (int) {}
void DeviceProfileOverlay::keyboardHoverNote (int) {}

void DeviceProfileOverlay::createKit() {}
void DeviceProfileOverlay::save() {}
void DeviceProfileOverlay::deleteSelectedProfile() {}

void DeviceProfileOverlay::stepKitHistory (int) {}
