/*
 * Gives the kit list and draft handlers empty bodies, so calls to them return at once. Here
 * collectEditableTexts returns an empty array, so two of its results compare equal and no edit is
 * detected between them.
 */
#include "profile_editor/DeviceProfileOverlay.h"

#include "trovik/ui/ThemeColours.h"

// Handlers of the kit list and the draft rows. They arrive with those parts of the overlay;
// until then they change nothing.

void DeviceProfileOverlay::selectKit (const juce::String&) {}
void DeviceProfileOverlay::reloadKitIntoDraft (const juce::String&) {}
void DeviceProfileOverlay::chooseKit (const juce::String&, bool) {}
void DeviceProfileOverlay::showKitContextMenu (const juce::String&, juce::Rectangle<int>) {}
void DeviceProfileOverlay::setStartupFavorite (const juce::String&) {}
void DeviceProfileOverlay::loadOrEditSelectedKit (bool) {}
void DeviceProfileOverlay::closeOrCancel() {}
void DeviceProfileOverlay::refreshProfiles() {}
void DeviceProfileOverlay::loadProfileIntoDraft (const DeviceProfiles::DeviceProfile&) {}
void DeviceProfileOverlay::confirmDiscard (std::function<void()>) {}

void DeviceProfileOverlay::refreshControls()
{
    // A call that arrives while a refresh is running stops here, so refreshes cannot nest and the
    // inner call cannot lower the flag early.
    if (refreshingControls)
        return;
    refreshingControls = true;
    refreshingControls = false;
}

void DeviceProfileOverlay::setHoveredRowNote (int, int) {}
void DeviceProfileOverlay::channelBoxChanged (int) {}
void DeviceProfileOverlay::noteEditorChanged (int) {}
juce::StringArray DeviceProfileOverlay::collectEditableTexts() const { return {}; }

