/*
 * Derives the state of the controls from the mode, the draft, the text fields and the edit
 * history, and handles edits to a row's note and channel. refreshControls is the centre: it
 * records a pending edit, updates the shared buttons and labels, then lets refreshRowControls
 * rebuild each of the six rows and add its notes to the audition keyboard's masks. The field
 * handlers commit what was typed where needed and finish with that same pass. A row's fields hold
 * the text of its default sound, so they take precedence over the draft when notes are shown or
 * changes are detected.
 */
#include "profile_editor/DeviceProfileOverlay.h"

#include "profile_editor/KitDraftRows.h"
#include "profile_editor/KitNoteText.h"
#include "profile_editor/RowAccentColour.h"
#include "trovik/ui/KeyNames.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

// The draft's rows and the one pass that derives every control's state from the overlay's
// members.

namespace
{
// Counted from zero, rows 2 and 3 are Drum 1 and Drum 2, which share one set of sounds.
bool isDrumRow (int k) { return k == 2 || k == 3; }

juce::String countText (size_t count)
{
    // Zero takes the plural too: "0 notes".
    return juce::String ((int)count) + (count == 1 ? " note" : " notes");
}

/** The bit of the audition keyboard's row mask that marks row k; both drum rows share one. */
int keyboardGroupBit (int k) { return isDrumRow (k) ? 2 : k; }
} // namespace

// Brings the controls in line with the members and can be called after any change. Order matters:
// history first, then the shared controls, the rows, the keyboard text and finally the layout.
void DeviceProfileOverlay::refreshControls()
{
    // Setting a control or laying out can call back into here. Such nested calls are dropped, so a
    // handler that runs during the pass gets no refresh of its own.
    if (refreshingControls)
        return;
    refreshingControls = true;

    // Goes first so that the undo and redo states below see the history with the latest edit in
    // it.
    recordKitEdit();

    const bool editing = mode == editingMode;
    const bool capturing = recordingRow >= 0;
    const juce::String command (trovik::KeyNames::command);

    // historyIndex is the current entry. With three entries, index 1 allows both directions, index
    // 2 only undo and index 0 only redo.
    undoButton.setEnabled (historyIndex != 0);
    redoButton.setEnabled (historyIndex + 1 < (int)history.size());
    undoButton.setTooltip (undoButton.isEnabled() ? "Undo (" + command + "+Z)" : juce::String ("Nothing to undo"));
    redoButton.setTooltip (redoButton.isEnabled() ? "Redo (" + command + "+Shift+Z)" : juce::String ("Nothing to redo"));

    // A new kit counts as changed even before anything is typed, so it can be saved as it is.
    const bool dirty = isNewKit || collectEditableTexts() != baselineTexts;

    // The stored selection counts only while it matches the list's highlighted kit. Both tests are
    // needed, since selectedProfile may be empty.
    const bool hasSelection = selectedProfile.has_value() && selectedProfile->id == browser.getSelectedKitId();
    loadButton.setEnabled (hasSelection);
    loadButton.setTooltip ("Use the selected kit and return to the pattern grid");
    editButton.setEnabled (hasSelection);
    // While editing, Delete is judged by the loaded kit, otherwise by the selected one. Included
    // kits cannot be deleted in either case.
    if (editing)
        deleteButton.setEnabled (loadedProfile.id.isNotEmpty() && !loadedProfile.isFactory);
    else
        deleteButton.setEnabled (hasSelection && !selectedProfile->isFactory);

    recordProgressLabel.setText (rowTitle (selectedRow) + " sounds", juce::dontSendNotification);
    channelLabel.setText (isDrumRow (selectedRow) ? "Channel (all " + rowTitle (selectedRow) + " sounds)" : juce::String ("Channel (all sounds)"),
                          juce::dontSendNotification);

    nameEditor.setReadOnly (capturing);

    // An index of 0 or more means an existing sound gets a new note; -1 means a sound is being
    // added.
    addPromptLabel.setText (recordingSoundIndex >= 0 ? "Play a key or MIDI pad to change this sound's note." : "Play a key or MIDI pad to add a sound.",
                            juce::dontSendNotification);
    addPromptLabel.setColour (juce::Label::textColourId, trovik::theme::readableOnBackground (juce::Colour (trovik::theme::getState().accentColour)));
    addPromptLabel.setVisible (editing && capturing);

    // The reasons that disable Save come first, with recording ahead of an unchanged kit, so the
    // tip explains why the button is off.
    if (capturing)
        saveButton.setTooltip ("Finish recording first");
    else if (!dirty)
        saveButton.setTooltip ("No changes to save");
    else
        saveButton.setTooltip (isNewKit ? "Save new kit" : loadedProfile.isFactory ? "Save as new kit"
                                                                                   : "Save kit");
    saveButton.setVisible (editing);
    saveButton.setEnabled (dirty && !capturing);

    variantsLabel.setText (isDrumRow (selectedRow) ? "SHARED SOUNDS" : "SOUNDS", juce::dontSendNotification);

    // Both limits matter: selectedRow must be a valid index, and a box with no selection reports
    // 0, which becomes channel 1.
    const int keyboardChannel = juce::jlimit (1, 16, rows[(size_t)juce::jlimit (0, 5, selectedRow)].channelBox.getSelectedId());
    if (keyboardChannel != auditionKeyboard.getMidiChannel())
        auditionKeyboard.setMidiChannel (keyboardChannel); // releases the keys it holds first

    // Cleared before the rows run, because refreshRowControls adds bits to the masks and would
    // otherwise keep notes that have been removed.
    auditionKeyboard.selectedNote = -1;
    auditionKeyboard.rowMask.fill (0);

    for (int k = 0; k < 6; ++k)
        refreshRowControls (k, editing, capturing);

    // Lists the marked notes with their groups. Both drum rows use bit 2, so a shared note names
    // "Drums" once and bit 3 stays unset.
    juce::StringArray noteParts;
    for (int n = 0; n < 128; ++n)
    {
        const auto mask = auditionKeyboard.rowMask[(size_t)n];
        if (mask == 0)
            continue;
        juce::StringArray groups;
        for (int bit = 0; bit < 6; ++bit)
            if ((mask & (1 << bit)) != 0)
                groups.add (auditionKeyboard.groupNames[(size_t)bit]);
        noteParts.add ("MIDI " + juce::String (n) + ": " + groups.joinIntoString (", "));
    }
    keyboardDescription = "Explore MIDI notes. " + noteParts.joinIntoString ("; ") + ". Default MIDI note: " + juce::String (auditionKeyboard.selectedNote) + ".";
    // Uses the keyboardDescription built just above, so it has to follow it.
    updateKeyboardDescription (auditionKeyboard.hostActive);

    refreshSoundCards();

    auditionKeyboard.repaint();
    // Called directly because JUCE calls it only when the size changes, while here chips and
    // visibilities may have changed.
    resized();
    updateHoveredNote();
    repaint();

    // No path between here and the start may return early, or the flag would stay up and block
    // later refreshes.
    refreshingControls = false;
}

// Rebuilds one row from the draft and its fields, then adds it to the keyboard's masks. It relies
// on refreshControls having cleared the masks and selectedNote first.
void DeviceProfileOverlay::refreshRowControls (int k, bool editing, bool capturing)
{
    const auto rowName = rowTitle (k);
    auto& r = rows[(size_t)k];
    // These two fields stay hidden yet hold the default sound's name and note, which the code
    // below and collectEditableTexts read.
    r.variantNameEditor.setVisible (false);
    r.noteEditor.setVisible (false);
    r.channelBox.setVisible (editing && k == selectedRow);
    r.channelBox.setEnabled (!capturing);
    r.selectButton.setVisible (editing);
    r.auditionButton.setVisible (editing);

    if (r.selectButton.getButtonText() != rowName)
        r.selectButton.setButtonText (rowName);
    const auto accent = rowAccentColour (k);
    r.selectButton.setColour (juce::TextButton::textColourOffId, accent);

    // The row's distinct notes in sound order; the default sound's from its field while that
    // holds a valid note.
    r.notes.clear();
    // -1 stands for a row without sounds.
    r.currentNote = -1;
    const auto mapping = draft.instruments.find (k);
    if (mapping != draft.instruments.end() && !mapping->second.choices.empty())
    {
        const auto& choices = mapping->second.choices;
        const int d = KitDraftRows::clampedDefaultIndex (mapping->second);
        const auto fieldNote = KitNoteText::parse (r.noteEditor.getText());
        for (int i = 0; i < (int)choices.size(); ++i)
        {
            // With stored notes 36 and 38, default index 1 and "40" in the field, the row shows 36
            // and 40. If the field does not parse, the stored 38 is used.
            const int n = i == d && fieldNote.has_value() ? *fieldNote : choices[(size_t)i].note;
            if (i == d)
                r.currentNote = n;
            // Notes index the chips and the 128 masks, so values outside 0 to 127 must not get in.
            // A repeated note is listed once.
            if (n >= 0 && n <= 127 && std::find (r.notes.begin(), r.notes.end(), n) == r.notes.end())
                r.notes.push_back (n);
        }
    }

    for (const int n : r.notes)
    {
        // Tested before chipFor, after which a new chip could not be told from an old one.
        const bool created = r.noteChips[(size_t)n] == nullptr;
        auto& chip = *r.chipFor (n);
        if (created)
        {
            setUpHintLabel (chip, juce::String (n));
            chip.setComponentID ("sound-note-chip-" + juce::String (k) + "-" + juce::String (n));
            chip.setInterceptsMouseClicks (false, false);
            chip.setWantsKeyboardFocus (false);
            // Moves the chip from the overlay, its parent since setUpHintLabel, into the row
            // button, where updateHoverFromMouse expects its bounds.
            r.selectButton.addAndMakeVisible (chip);
        }

        const bool selected = n == r.currentNote;
        // A new chip needs its font even if the selected flag already matches, because
        // setUpHintLabel gave it the larger hint font.
        if (chip.selected != selected || created)
        {
            chip.selected = selected;
            chip.setFont (juce::Font (10.5f, selected ? juce::Font::bold : juce::Font::plain));
        }
        chip.setColour (juce::Label::textColourId, accent);
        const juce::String status = isDrumRow (k) ? (selected ? "Selected for this drum track" : "Shared sound")
                                                  : (selected ? "Default variant" : "Kept variant");
        chip.setTitle ("MIDI " + juce::String (n));
        chip.setDescription (status);
        chip.setTooltip ("MIDI " + juce::String (n) + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + status);
        chip.repaint();
    }

    const auto count = countText (r.notes.size());
    r.countLabel.setText (count, juce::dontSendNotification);

    juce::StringArray noteTexts;
    for (const int n : r.notes)
        noteTexts.add (juce::String (n));
    r.selectButton.setTitle ("Select " + rowName + ", " + count);
    r.selectButton.setDescription ("MIDI notes: " + noteTexts.joinIntoString (", ") + ". Default: " + juce::String (r.currentNote) + "." + (recordingRow == k ? " Waiting for a MIDI note." : ""));
    r.selectButton.setTooltip ("Select " + rowName + " to explore " + count + (isDrumRow (k) ? " shared by Drum 1 and Drum 2." : ".") + " Selected MIDI " + juce::String (r.currentNote) + ".");
    r.selectButton.setToggleState (k == selectedRow, juce::dontSendNotification);

    // The owner may leave auditionNoteOn empty; the button is then disabled.
    r.auditionButton.setEnabled (editing && !capturing && callbacks.auditionNoteOn != nullptr);
    r.auditionButton.setTitle ("Audition " + rowName);
    r.auditionButton.setTooltip ("Audition " + rowName + " (MIDI " + r.noteEditor.getText() + ", channel " + juce::String (r.channelBox.getSelectedId()) + ")");

    auditionKeyboard.groupNames[(size_t)k] = isDrumRow (k) ? juce::String ("Drums") : loadedGroupName (k);
    // Bits are combined so that rows can share a note. A note in row 0 and in row 3 gets 1 and 4,
    // together 5.
    for (const int n : r.notes)
        auditionKeyboard.rowMask[(size_t)n] |= (juce::uint8) (1 << keyboardGroupBit (k));
    if (k == selectedRow)
        auditionKeyboard.selectedNote = r.currentNote;
}

// Names the group after the trimmed label of the default sound. A row without sounds, or with a
// blank label, gets the standard row name.
juce::String DeviceProfileOverlay::loadedGroupName (int k) const
{
    // The kit as loaded, not the draft's unsaved names.
    const auto mapping = loadedProfile.instruments.find (k);
    if (mapping != loadedProfile.instruments.end() && !mapping->second.choices.empty())
    {
        const auto& sound = mapping->second.choices[(size_t)KitDraftRows::clampedDefaultIndex (mapping->second)];
        const auto label = juce::String::fromUTF8 (sound.label.c_str()).trim();
        if (label.isNotEmpty())
            return label;
    }
    return KitDraftRows::standardRowName (k);
}

// The result is compared entry by entry, so the order must stay fixed. The prefixes s, i and b
// keep a text, a number and a flag from being taken for each other.
juce::StringArray DeviceProfileOverlay::collectEditableTexts() const
{
    juce::StringArray texts;
    texts.add ("s" + nameEditor.getText());
    for (int k = 0; k < 6; ++k)
    {
        const auto& r = rows[(size_t)k];
        const auto soundName = r.variantNameEditor.getText();
        const auto noteText = r.noteEditor.getText();
        texts.add ("s" + soundName);
        texts.add ("s" + noteText);
        texts.add ("i" + juce::String (r.channelBox.getSelectedId()));

        const auto mapping = draft.instruments.find (k);
        // A row without a mapping adds just its three field entries.
        if (mapping == draft.instruments.end())
            continue;
        const int d = mapping->second.defaultIndex;
        texts.add ("i" + juce::String (d));
        const auto& choices = mapping->second.choices;
        for (int i = 0; i < (int)choices.size(); ++i)
        {
            const auto& sound = choices[(size_t)i];
            // The default sound takes its texts from the fields, so typing counts as a change
            // before it is committed. With notes 36 and 38, default 1 and "40" typed, the note
            // entries are "s36" and "s40".
            texts.add ("s" + (i == d ? noteText : juce::String (sound.note)));
            texts.add ("s" + (i == d ? soundName : juce::String::fromUTF8 (sound.label.c_str())));
            texts.add (sound.isDefault ? "b1" : "b0");
        }
    }
    return texts;
}

juce::Colour DeviceProfileOverlay::rowBackdropColour (juce::Colour colour) const
{
    return RowAccentColour::backdropFor (colour);
}

void DeviceProfileOverlay::setHoveredRowNote (int note, int row)
{
    // A note out of range means no hover, and the row is dropped with it.
    if (note < 0 || note > 127)
        note = row = -1;
    // The card index is part of the test, so moving from a card to a chip is still noticed.
    if (note == hoveredNote && row == hoveredNoteRow && hoveredCardIndex == -1)
        return;
    hoveredNote = note;
    hoveredNoteRow = row;
    hoveredCardIndex = -1;
    updateHoveredNote();
}

void DeviceProfileOverlay::showStatusError (const juce::String& text)
{
    showStatus (text, true);
}

// Updates a preview that is already running and starts none. While the note text does not parse,
// the preview keeps its last note and channel.
void DeviceProfileOverlay::updateRowPreviewFromFields (int k)
{
    if (!rowPreviewActive[(size_t)k])
        return;
    if (const auto note = KitNoteText::parse (rows[(size_t)k].noteEditor.getText()))
        setRowPreviewFor (k, *note, rows[(size_t)k].channelBox.getSelectedId());
}

void DeviceProfileOverlay::channelBoxChanged (int k)
{
    // The held key is let go before refreshControls moves the keyboard to the new channel.
    if (k == selectedRow)
        releaseKeyboardHeldKey();
    // False keeps a failed commit quiet. The preview is then left alone, but the controls are
    // refreshed all the same.
    if (commitRowFields (k, false))
        updateRowPreviewFromFields (k);
    refreshControls();
}

void DeviceProfileOverlay::noteEditorChanged (int k)
{
    // Drum rows commit at once because they share their sounds, and previewed rows because the
    // preview must follow. Elsewhere the typed note waits in the field, from which
    // refreshRowControls already shows it.
    if ((isDrumRow (k) || rowPreviewActive[(size_t)k]) && commitRowFields (k, false))
        updateRowPreviewFromFields (k);
    refreshControls();
}
