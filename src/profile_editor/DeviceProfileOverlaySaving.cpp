/*
 * Turns the draft and the visible fields into a kit and stores it through the saveProfile
 * callback. save() commits the rows and asks before overwriting; performSave() writes the kit,
 * reloads it as the draft and returns to the browser.
 */
#include "profile_editor/DeviceProfileOverlay.h"

#include "profile_editor/KitDraftRows.h"

void DeviceProfileOverlay::save()
{
    // A factory kit is not overwritten: saving it creates a new kit, without the question below.
    const bool createNew = isNewKit || loadedProfile.isFactory;
    cancelNoteCapture();
    if (renamingSoundIndex >= 0)
        commitSoundName (renamingSoundIndex);

    if (!isNewKit && collectEditableTexts() == baselineTexts)
        return;

    // The first row that fails to commit is opened with its message, and nothing is saved.
    for (int row = 0; row < (int)rows.size(); ++row)
        if (!commitRowFields (row, true))
            return;

    // The row commits above accepted every note field, so each reads as a note here.
    auto kit = draft;
    kit.name = nameEditor.getText().trim();
    for (int row = 0; row < (int)rows.size(); ++row)
    {
        const auto& fields = rows[(size_t)row];
        auto& sound = KitDraftRows::ensureDefaultSound (kit, row);
        sound.note = fields.noteEditor.getText().trim().getIntValue();
        const auto label = fields.variantNameEditor.getText().trim();
        // An empty name falls back to the row's standard name, so a saved default sound has a
        // label.
        sound.label = (label.isNotEmpty() ? label : KitDraftRows::standardRowName (row)).toStdString();
        kit.instruments[row].channel = fields.channelBox.getSelectedId();
    }

    if (createNew)
    {
        performSave (std::move (kit), true, loadedRevision);
        return;
    }

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle ("Overwrite kit?")
                             .withMessage ("Save changes to \"" + loadedProfile.name + "\"? This will overwrite the existing kit.")
                             .withButton ("Save")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);
    // Kit and revision are copied now, so Save stores what the fields held when the question was
    // asked. Answer 1 is the Save button.
    callbacks.showKitMessage (options, [overlay = juce::Component::SafePointer<DeviceProfileOverlay> (this), kit, revision = loadedRevision] (int answer)
                              {
                                  if (answer != 1 || overlay == nullptr)
                                      return;
                                  // The draft may have been reloaded while the question was open.
                                  if (kit.id != overlay->loadedProfile.id || revision != overlay->loadedRevision)
                                  {
                                      overlay->showStatus ("The kit changed while Save was open. Your edits are still here.", true);
                                      return;
                                  }
                                  overlay->performSave (kit, false, revision); });
}

void DeviceProfileOverlay::performSave (DeviceProfiles::DeviceProfile kit, bool createNew, const juce::String& expectedRevision)
{
    bool conflict = false;
    const auto result = callbacks.saveProfile (kit, createNew, expectedRevision, conflict);
    if (result.failed())
    {
        // The method returns with the draft untouched, so the user can try again. A conflict gets
        // its own text in place of the callback's error.
        showStatus (conflict ? "The kit changed elsewhere. Your edits are still here." : result.getErrorMessage(), true);
        return;
    }

    loadProfileIntoDraft (kit);
    refreshProfiles();
    if (onKitChanged)
        onKitChanged();
    showBrowser();
    selectKit (kit.id);
    browser.scrollKitIntoView (kit.id);
    showStatus ((createNew ? "Created and activated: " : "Saved: ") + kit.name, false);
}
