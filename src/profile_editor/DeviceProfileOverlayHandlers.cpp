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

void DeviceProfileOverlay::createKit() {}
void DeviceProfileOverlay::save() {}
void DeviceProfileOverlay::deleteSelectedProfile() {}

void DeviceProfileOverlay::stepKitHistory (int) {}
