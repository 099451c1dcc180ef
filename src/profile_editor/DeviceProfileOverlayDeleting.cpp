/*
 * Deletes a kit from the overlay once the user has confirmed it. The kit is chosen first, then the
 * question goes out through callbacks.showKitMessage, and the deletion itself happens in the
 * answer callback. After a successful delete the list, the draft and the selection are brought in
 * line before onKitChanged runs.
 */
#include "profile_editor/DeviceProfileOverlay.h"

#include "profiles/ProfileValidation.h"

void DeviceProfileOverlay::deleteSelectedProfile()
{
    std::optional<DeviceProfiles::DeviceProfile> kit;
    // While editing, the target is loadedProfile rather than the draft, so the question and the
    // revision use the kit as it was loaded, not a half-typed name. In the list, the selected copy
    // counts only while the browser still has the same id selected.
    if (mode == editingMode)
        kit = loadedProfile;
    else if (selectedProfile.has_value() && selectedProfile->id == browser.getSelectedKitId())
        kit = selectedProfile;
    if (!kit.has_value() || kit->isFactory)
        return;

    cancelNoteCapture();

    auto message = "Delete \"" + kit->name + "\"? This cannot be undone.";
    // The edited texts belong to loadedProfile, so deleting a different kit loses none of them.
    if (kit->id == loadedProfile.id && collectEditableTexts() != baselineTexts)
        message << "\nUnsaved edits to this kit will also be discarded.";
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("Delete kit?")
                             .withMessage (message)
                             .withButton ("Delete")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);
    // The answer can arrive after the overlay is gone, hence the SafePointer. The id and revision
    // are copied now, so the deletion concerns the kit that was asked about even if the selection
    // has moved on.
    callbacks.showKitMessage (options, [overlay = juce::Component::SafePointer<DeviceProfileOverlay> (this), id = kit->id, revision = DeviceProfiles::profileRevision (*kit)] (int answer)
                              {
                                  if (answer != 1 || overlay == nullptr)
                                      return;
                                  bool conflict = false;
                                  const auto result = overlay->callbacks.deleteProfile (id, revision, conflict);
                                  if (result.failed())
                                  {
                                      overlay->showStatus (result.getErrorMessage(), true);
                                      return;
                                  }

                                  overlay->selectedProfile.reset();
                                  // Deleting a kit that is not loaded leaves the draft alone and
                                  // only reads the list again.
                                  if (id != overlay->loadedProfile.id)
                                      overlay->refreshProfiles();
                                  else // the processor may have fallen back to another kit
                                      overlay->reloadKitIntoDraft (overlay->callbacks.activeProfileId());
                                  overlay->browser.setSelectedKit ({});
                                  // Loading a kit clears the status line, so this message has to
                                  // come after the reload.
                                  overlay->showStatus ("Kit deleted.", false);
                                  if (overlay->onKitChanged)
                                      overlay->onKitChanged(); });
}
