/*
 * Moves kits between the list, the draft and the active state. Requests to load, edit or close
 * pass through confirmDiscard, which continues at once when nothing has changed and otherwise
 * waits for the user's answer. Loading then reads the list again, finds the kit by id and fills
 * the draft, the row fields, the baseline texts and a new history from it. Because answers and
 * menu results can arrive late, callbacks hold a SafePointer and their own copy of the id, and the
 * selection is checked against the browser before it is used.
 */
#include "profile_editor/DeviceProfileOverlay.h"

#include "profile_editor/KitDraftRows.h"
#include "profile_editor/StartupFavoriteFile.h"
#include "profiles/ProfileCatalog.h"
#include "profiles/ProfileValidation.h"
#include "profiles/StartupKit.h"
#include "trovik/ui/PopupMenuPlacement.h"

// Choosing, loading and discarding kits: the handlers between the kit list and the draft.

namespace
{
constexpr int drum1Row = 2;
constexpr int drum2Row = 3;

// Values start at 1 because a popup menu reports 0 when it is dismissed without a choice.
enum KitMenuItem
{
    loadItem = 1,
    editItem = 2,
    deleteItem = 3
};

/** Lists count as the same when count, ids, factory flags and revisions agree, index by index. */
bool sameKitList (const std::vector<DeviceProfiles::DeviceProfile>& a, const std::vector<DeviceProfiles::DeviceProfile>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].isFactory != b[i].isFactory || DeviceProfiles::profileRevision (a[i]) != DeviceProfiles::profileRevision (b[i]))
            return false;
    return true;
}

// The result points into the given vector, so it is valid only until that vector is changed or
// replaced. It is null when no kit has the id.
const DeviceProfiles::DeviceProfile* findKit (const std::vector<DeviceProfiles::DeviceProfile>& kits, const juce::String& id)
{
    for (const auto& kit : kits)
        if (kit.id == id)
            return &kit;
    return nullptr;
}
} // namespace

void DeviceProfileOverlay::selectKit (const juce::String& kitIdToSelect)
{
    // The id may belong to a kit button that the list rebuild below deletes.
    const juce::String kitId = kitIdToSelect;

    // The list is fetched unless a cached revision proves it current. Without a profilesRevision
    // callback or a cached value, each selection fetches it.
    const bool listMayHaveChanged = !callbacks.profilesRevision || !cachedProfilesRevision.has_value() || callbacks.profilesRevision() != *cachedProfilesRevision;
    if (listMayHaveChanged)
    {
        auto fetched = callbacks.listProfiles();
        // The comparison must come before the move, while profiles still holds the old list. Equal
        // lists skip setKits, so the existing kit buttons are not rebuilt for nothing.
        const bool changed = !sameKitList (fetched, profiles);
        profiles = std::move (fetched);
        if (changed)
            browser.setKits (profiles, kitId);
    }

    selectedProfile.reset();
    if (const auto* kit = findKit (profiles, kitId))
        selectedProfile = *kit;

    browser.setSelectedKit (selectedProfile.has_value() ? kitId : juce::String());
    // If the browser ends up with no selection, the copy is dropped too, so that both agree on
    // whether a kit is selected.
    if (browser.getSelectedKitId().isEmpty())
        selectedProfile.reset();

    showStatus ({}, false);
}

void DeviceProfileOverlay::refreshProfiles()
{
    // The revision is read before the list. If the kits change between the two calls, the cached
    // value is the older one and the next selectKit fetches again instead of missing the change.
    cachedProfilesRevision.reset();
    if (callbacks.profilesRevision)
        cachedProfilesRevision = callbacks.profilesRevision();
    profiles = callbacks.listProfiles();
    browser.setKits (profiles, selectedProfile.has_value() ? selectedProfile->id : juce::String());
}

void DeviceProfileOverlay::reloadKitIntoDraft (const juce::String& kitIdToLoad)
{
    // The caller's reference may point into profiles or selectedProfile, and refreshProfiles
    // replaces the list.
    const juce::String kitId = kitIdToLoad;
    endCapture();
    refreshControls();
    refreshProfiles();
    // The lookup runs on the refreshed list, so the draft gets the current content. If the kit is
    // gone, draft, loadedProfile and baselineTexts stay as they are.
    if (const auto* kit = findKit (profiles, kitId))
    {
        loadProfileIntoDraft (DeviceProfiles::DeviceProfile (*kit));
        return;
    }
    showStatusError ("This kit no longer exists. Your edits are still visible.");
}

void DeviceProfileOverlay::loadProfileIntoDraft (const DeviceProfiles::DeviceProfile& kitToLoad)
{
    // The argument may refer to loadedProfile or draft, which are both overwritten below.
    const DeviceProfiles::DeviceProfile kit = kitToLoad;
    // The earlier value is restored at the end instead of false, so a load inside another history
    // operation does not switch recording back on too soon.
    const bool wasApplyingHistory = applyingHistory;
    applyingHistory = true;

    clearHover();
    releaseKeyboardHeldKey();
    endCapture();
    refreshControls();
    renamingSoundIndex = -1;
    clearRowPreviewState();

    loadedProfile = kit;
    draft = kit;
    // Only New kit marks a draft as new, after this load; a loaded kit is saved in place.
    isNewKit = false;
    loadedRevision = DeviceProfiles::profileRevision (kit);
    loadedActiveId = callbacks.activeProfileId();

    nameEditor.setText (kit.name, false);
    for (int k = 0; k < 6; ++k)
    {
        auto& row = rows[(size_t)k];
        const auto found = kit.instruments.find (k);
        // An instrument can exist with an empty choices list, where no index would be valid. Such
        // a row shows an empty name and note 60 but keeps the instrument's channel; a row without
        // an instrument gets channel 1.
        const bool hasSounds = found != kit.instruments.end() && !found->second.choices.empty();
        if (hasSounds)
        {
            const auto& sound = found->second.choices[(size_t)KitDraftRows::clampedDefaultIndex (found->second)];
            row.variantNameEditor.setText (juce::String::fromUTF8 (sound.label.c_str()), false);
            row.noteEditor.setText (juce::String (sound.note), false);
        }
        else
        {
            row.variantNameEditor.setText ({}, false);
            row.noteEditor.setText ("60", false);
        }
        row.channelBox.setSelectedId (found != kit.instruments.end() ? found->second.channel : 1, juce::dontSendNotification);
        // Only the draft is completed here; loadedProfile keeps the kit exactly as it was passed
        // in.
        KitDraftRows::ensureDefaultSound (draft, k);
    }

    // The loop filled these two rows from the kit before their sounds were shared in the draft, so
    // their fields are filled again afterwards.
    KitDraftRows::shareDrumSounds (draft.instruments[drum1Row], draft.instruments[drum2Row]);
    fillRowFields (drum1Row);
    fillRowFields (drum2Row);

    rebuildVariantControls();
    // The baseline and the first history entry are taken after the defaults and the shared drum
    // sounds are in place. Taken earlier, those additions could look like unsaved edits right
    // after loading.
    baselineTexts = collectEditableTexts();
    restartKitHistory();
    deleteButton.setEnabled (!kit.isFactory);
    showStatus ({}, false);
    scrollSoundIntoView (draft.instruments[juce::jlimit (0, 5, selectedRow)].defaultIndex);

    applyingHistory = wasApplyingHistory;
}

void DeviceProfileOverlay::chooseKit (const juce::String& kitIdToChoose, bool edit)
{
    const juce::String kitId = kitIdToChoose;
    cancelNoteCapture();

    // The current draft can be reopened without a question or a reload only if this kit is loaded,
    // active and selected, and its revision is still the one that was loaded. If just one of these
    // differs, for example after the kit was changed elsewhere, the edit goes through
    // confirmDiscard and a fresh load.
    const bool draftIsThisKitUnchanged = loadedProfile.id == kitId && callbacks.activeProfileId() == kitId && selectedProfile.has_value() && selectedProfile->id == browser.getSelectedKitId() && DeviceProfiles::profileRevision (*selectedProfile) == loadedRevision;
    if (edit && draftIsThisKitUnchanged)
    {
        setMode (editingMode);
        return;
    }

    juce::Component::SafePointer<DeviceProfileOverlay> self (this);
    confirmDiscard ([self, kitId, edit]
                    {
                        if (self == nullptr)
                            return;
                        auto& overlay = *self;
                        // Editing loads the kit into the draft without activating it.
                        if (edit)
                        {
                            overlay.selectedRow = 0;
                            overlay.reloadKitIntoDraft (kitId);
                            overlay.setMode (editingMode);
                            return;
                        }

                        if (!overlay.callbacks.activateProfile)
                        {
                            overlay.showStatusError ("Could not activate the kit.");
                            return;
                        }
                        // Activation comes before the load, so a failure leaves the draft
                        // untouched and the overlay open, and loadProfileIntoDraft reads the
                        // active id after the switch.
                        const auto activated = overlay.callbacks.activateProfile (kitId);
                        if (activated.failed())
                        {
                            overlay.showStatusError (activated.getErrorMessage());
                            return;
                        }
                        // The row is reset before the reload because loading scrolls to the
                        // default sound of selectedRow.
                        overlay.selectedRow = 0;
                        overlay.reloadKitIntoDraft (kitId);
                        overlay.setVisible (false);
                        if (overlay.onKitChanged)
                            overlay.onKitChanged(); });
}

// Runs the action immediately when the texts match the baseline, otherwise only after answer 1.
// Any other answer drops the action, so callers must put everything that depends on the discard
// inside it.
void DeviceProfileOverlay::confirmDiscard (std::function<void()> action)
{
    // An open rename is committed first so that it counts in the comparison below.
    if (renamingSoundIndex >= 0)
        commitSoundName (renamingSoundIndex);

    if (collectEditableTexts() == baselineTexts)
    {
        action();
        return;
    }

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle ("Unsaved kit changes")
                             .withMessage ("Discard your changes to \"" + loadedProfile.name + "\"?")
                             .withButton ("Discard Changes")
                             .withButton ("Keep Editing")
                             .withAssociatedComponent (this);
    juce::Component::SafePointer<DeviceProfileOverlay> self (this);
    callbacks.showKitMessage (options, [self, action = std::move (action)] (int answer)
                              {
                                  if (self != nullptr && answer == 1)
                                      action(); });
}

void DeviceProfileOverlay::showKitContextMenu (const juce::String& kitIdForMenu, juce::Rectangle<int> screenArea)
{
    const juce::String kitId = kitIdForMenu;
    // Selecting first brings the list up to date, so the menu opens only for a kit that still
    // exists and the Delete entry follows its current factory flag.
    selectKit (kitId);
    if (!selectedProfile.has_value() || selectedProfile->id != browser.getSelectedKitId())
        return;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (loadItem, "Load");
    menu.addItem (editItem, "Edit");
    menu.addItem (deleteItem, "Delete", !selectedProfile->isFactory);

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withTargetScreenArea (screenArea)
                             .withMinimumWidth (140);
    juce::Component::SafePointer<DeviceProfileOverlay> self (this);
    menus.show (std::move (menu), trovik::PopupMenuPlacement::adjustOptions (options), [self, kitId] (int result)
                {
                            if (self != nullptr)
                                self->kitMenuChosen (kitId, result); });
}

void DeviceProfileOverlay::kitMenuChosen (const juce::String& kitId, int result)
{
    // The menu may answer after the overlay was hidden or left the list.
    if (result == 0 || !isVisible() || mode != browsingMode)
        return;
    // The list may have changed while the menu was open, so the kit is selected again; if it has
    // disappeared, the check below ends the call.
    selectKit (kitId);
    if (!selectedProfile.has_value() || selectedProfile->id != browser.getSelectedKitId())
        return;
    if (result == deleteItem)
        deleteSelectedProfile();
    else if (result == editItem)
        chooseKit (kitId, true);
    else if (result == loadItem)
        chooseKit (kitId, false);
}

void DeviceProfileOverlay::loadOrEditSelectedKit (bool edit)
{
    if (selectedProfile.has_value() && selectedProfile->id == browser.getSelectedKitId())
        chooseKit (juce::String (selectedProfile->id), edit);
}

void DeviceProfileOverlay::closeOrCancel()
{
    cancelNoteCapture();
    if (mode == browsingMode)
    {
        setVisible (false);
        return;
    }

    juce::Component::SafePointer<DeviceProfileOverlay> self (this);
    // Leaving the editor returns to the list with the kit that was being edited selected. Its id
    // is copied now because the answer may come later.
    confirmDiscard ([self, kitId = loadedProfile.id]
                    {
                        if (self == nullptr)
                            return;
                        self->showBrowser();
                        self->selectKit (kitId);
                        if (self->browser.getSelectedKitId() == kitId)
                            self->browser.scrollKitIntoView (kitId); });
}

void DeviceProfileOverlay::setStartupFavorite (const juce::String& kitIdToFavor)
{
    const juce::String kitId = kitIdToFavor;
    // The id is checked against a newly loaded catalog, not the cached profiles list. An empty id
    // skips the check and is written as it is, which takes the General MIDI message below.
    const auto catalog = DeviceProfiles::loadOutputProfiles();
    if (kitId.isNotEmpty() && findKit (catalog.profiles, kitId) == nullptr)
    {
        showStatusError ("This kit is no longer available.");
        return;
    }

    if (StartupFavoriteFile::write (kitId).failed())
    {
        showStatusError ("Could not save the startup favorite.");
        return;
    }

    // The browser is given the id that readStartupKitId returns after the write, not kitId itself.
    browser.setStartupFavoriteId (DeviceProfiles::readStartupKitId (catalog.profiles));
    showStatus (kitId.isNotEmpty() ? "Startup favorite saved for new Vexla instances." : "New instances will use General MIDI.", false);
}
