/*
 * Starts a new kit as an unsaved draft, copied from the kit selected in the browser when its
 * profile is at hand, otherwise from the loaded one. newKit() lets the user keep unsaved edits
 * first, and createKit() then fills the draft and opens the editor.
 */
#include "profile_editor/DeviceProfileOverlay.h"

#include "profile_editor/KitDraftRows.h"

void DeviceProfileOverlay::newKit()
{
    cancelNoteCapture();
    const bool browsedKit = mode == browsingMode && selectedProfile.has_value() && selectedProfile->id == browser.getSelectedKitId();
    auto templateKit = browsedKit ? *selectedProfile : loadedProfile;
    // The answer may come after the overlay is gone, hence the SafePointer and the template's own
    // copy.
    confirmDiscard ([overlay = juce::Component::SafePointer<DeviceProfileOverlay> (this), templateKit]
                    {
                        if (overlay != nullptr)
                            overlay->createKit (templateKit); });
}

void DeviceProfileOverlay::createKit (const DeviceProfiles::DeviceProfile& templateKit)
{
    // Notes, channels, vendor and description stay the template's; Save gives the kit its own id.
    auto kit = templateKit;
    kit.name = "New kit";
    for (int row = 0; row < (int)rows.size(); ++row)
    {
        const auto rowName = KitDraftRows::standardRowName (row);
        KitDraftRows::ensureDefaultSound (kit, row, rowName).label = rowName.toStdString();
    }

    selectedRow = 0;
    loadProfileIntoDraft (kit);
    isNewKit = true;
    setMode (editingMode);
    if (nameEditor.isShowing())
    {
        nameEditor.grabKeyboardFocus();
        nameEditor.selectAll();
    }
}
