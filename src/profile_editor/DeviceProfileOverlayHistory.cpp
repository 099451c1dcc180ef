/*
 * Keeps undo and redo for kit edits as a list of complete snapshots, with historyIndex marking the
 * current one. restartKitHistory must run first, because recording and stepping do nothing on an
 * empty list. A new edit drops the entries after the index, and a step writes the neighbouring
 * snapshot back into the draft, the fields and the row previews.
 */
#include "profile_editor/DeviceProfileOverlay.h"

namespace
{
constexpr size_t maxKitHistoryEntries = 128;
} // namespace

KitEditSnapshot DeviceProfileOverlay::captureKitSnapshot() const
{
    // Field contents are stored as raw text beside the draft, so a step brings back what was
    // typed, even if it is not a valid note.
    KitEditSnapshot snapshot;
    snapshot.kit = draft;
    snapshot.kitName = nameEditor.getText();
    snapshot.editableTexts = collectEditableTexts();
    for (size_t k = 0; k < rows.size(); ++k)
    {
        snapshot.soundNameTexts[k] = rows[k].variantNameEditor.getText();
        snapshot.noteTexts[k] = rows[k].noteEditor.getText();
        snapshot.channels[k] = rows[k].channelBox.getSelectedId();
    }
    snapshot.previewActive = rowPreviewActive;
    snapshot.previewNotes = rowPreviewNote;
    snapshot.previewChannels = rowPreviewChannel;
    return snapshot;
}

void DeviceProfileOverlay::restartKitHistory()
{
    history.clear();
    history.push_back (captureKitSnapshot());
    historyIndex = 0;
    lastEditWasName = false;
}

void DeviceProfileOverlay::recordKitEdit()
{
    // Writing a snapshot back or loading a kit must not be recorded as an edit of its own.
    if (applyingHistory || history.empty())
        return;

    auto snapshot = captureKitSnapshot();
    // Only the editable texts decide whether there is a new step; a changed preview alone adds
    // none.
    if (snapshot.editableTexts == history[(size_t)historyIndex].editableTexts)
        return;

    // With five entries and the index at 2, entries 3 and 4 go and the new one becomes entry 3.
    history.erase (history.begin() + historyIndex + 1, history.end());
    // Typing in a name field keeps growing one step, but never overwrites the loaded state.
    if (nameEditInProgress && lastEditWasName && historyIndex != 0)
    {
        history[(size_t)historyIndex] = std::move (snapshot);
    }
    else
    {
        history.push_back (std::move (snapshot));
        historyIndex = (int)history.size() - 1;
        // The 129th entry pushes out the oldest, and the index moves from 128 to 127 to stay on
        // the newest. From then on, undo can no longer reach the state that was loaded.
        if (history.size() > maxKitHistoryEntries)
        {
            history.erase (history.begin());
            --historyIndex;
        }
    }
    lastEditWasName = nameEditInProgress;
}

void DeviceProfileOverlay::stepKitHistory (int direction)
{
    if (mode == browsingMode || history.empty())
        return;

    // Pending input is recorded before stepping, so redo can bring it back after an undo. If this
    // adds an entry, a requested redo has no target left and ends at the range check.
    if (renamingSoundIndex >= 0)
        commitSoundName (renamingSoundIndex);
    recordKitEdit();

    const juce::ScopedValueSetter<bool> applying (applyingHistory, true);

    clearHover();
    releaseKeyboardHeldKey();
    endCapture();
    refreshControls();
    if (callbacks.stopAuditions)
        callbacks.stopAuditions();
    renamingSoundIndex = -1;
    lastEditWasName = false;

    const int target = historyIndex + (direction < 0 ? -1 : 1);
    if (target < 0 || target >= (int)history.size())
    {
        refreshControls();
        return;
    }

    historyIndex = target;
    const auto& entry = history[(size_t)historyIndex];
    draft = entry.kit;
    nameEditor.setText (entry.kitName, juce::dontSendNotification);
    for (size_t k = 0; k < rows.size(); ++k)
    {
        rows[k].variantNameEditor.setText (entry.soundNameTexts[k], juce::dontSendNotification);
        rows[k].noteEditor.setText (entry.noteTexts[k], juce::dontSendNotification);
        rows[k].channelBox.setSelectedId (entry.channels[k], juce::dontSendNotification);
    }

    clearRowPreviewState();
    rowPreviewActive = entry.previewActive;
    rowPreviewNote = entry.previewNotes;
    rowPreviewChannel = entry.previewChannels;
    if (callbacks.setRowPreview)
        for (int k = 0; k < (int)rows.size(); ++k)
            if (rowPreviewActive[(size_t)k])
                callbacks.setRowPreview (k, rowPreviewNote[(size_t)k], rowPreviewChannel[(size_t)k]);

    rebuildVariantControls();
    showStatus (direction < 0 ? "Kit edit undone." : "Kit edit redone.", false);

    // find is used because operator[] would insert an empty instrument into the draft for a row
    // that has none.
    const auto mapping = draft.instruments.find (selectedRow);
    if (mapping != draft.instruments.end())
        scrollSoundIntoView (mapping->second.defaultIndex);
}
