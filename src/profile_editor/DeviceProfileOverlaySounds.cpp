/*
 * Edits the sound list of the selected row and shows it as cards. The draft holds each row's
 * sounds and a default index, and the row's fields are an editable view of the default sound:
 * commitRowFields() writes them to the draft and fillRowFields() reads them back. Changes
 * generally store an open rename, commit the fields, alter the draft, mirror the list to the other
 * drum row, refill the fields and refresh the cards. Filling before the next commit matters,
 * because a commit would otherwise write old text over the change.
 */
#include "profile_editor/DeviceProfileOverlay.h"

#include "engine/Instrument.h"
#include "profile_editor/KitDraftRows.h"
#include "profile_editor/KitNoteText.h"
#include "profile_editor/KitOverlayLayout.h"
#include "profile_editor/KitStatusTexts.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

// The sound cards of the selected row, the row commit that writes a row's fields into its
// default sound, and the one sound list that the two drum rows share.

namespace
{

bool isDrumRow (int row)
{
    return row == Vexla::D1 || row == Vexla::D2;
}

// Expects a drum row; any row other than D1 gives D1.
int partnerOf (int row)
{
    return row == Vexla::D1 ? Vexla::D2 : Vexla::D1;
}

juce::String labelOf (const DeviceProfiles::NoteChoice& sound)
{
    // Labels are stored as UTF-8, which a plain juce::String built from a char pointer would not
    // decode.
    return juce::String::fromUTF8 (sound.label.c_str());
}

// Index 5 in a list of three gives 2. An empty list gives 0, so callers test for that before
// indexing.
int clampedDefault (const DeviceProfiles::InstrumentMapping& m)
{
    return juce::jlimit (0, juce::jmax ((int)m.choices.size() - 1, 0), m.defaultIndex);
}

int defaultNoteOf (const DeviceProfiles::InstrumentMapping& m)
{
    return m.choices.empty() ? -1 : m.choices[(size_t)clampedDefault (m)].note;
}

// The skip index lets a sound be compared with the others but not with itself. In 36, 38, 40,
// looking for 38 gives 1, and with skip 1 it gives -1.
int indexOfNote (const std::vector<DeviceProfiles::NoteChoice>& sounds, int note, int skip = -1)
{
    for (int i = 0; i < (int)sounds.size(); ++i)
        if (i != skip && sounds[(size_t)i].note == note)
            return i;
    return -1;
}
} // namespace

juce::String DeviceProfileOverlay::rowDisplayName (int row) const
{
    // Reads the field and not the draft, so a name shows while it is still being typed.
    const auto typed = rows[(size_t)row].variantNameEditor.getText().trim();
    return typed.isNotEmpty() ? typed : KitDraftRows::standardRowName (row);
}

juce::String DeviceProfileOverlay::rowTitle (int row) const
{
    // The drum rows share their sounds, so a title taken from the default sound could read the
    // same for both.
    if (row == Vexla::D1)
        return "Drum 1";
    if (row == Vexla::D2)
        return "Drum 2";
    return rowDisplayName (row);
}

// Empty text hides the label. The error flag is kept so that applyTheme() can pick the colour
// again.
void DeviceProfileOverlay::showStatus (const juce::String& text, bool isError)
{
    statusIsError = isError;
    statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, isError ? trovik::theme::readableRed() : trovik::theme::readableGreen());
    statusLabel.setVisible (text.isNotEmpty());
    refreshControls();
}

// Adds cards when the row has more sounds than there are cards, and does not delete any. Surplus
// cards are hidden by refreshSoundCards() and used again for longer rows.
void DeviceProfileOverlay::rebuildVariantControls()
{
    const auto found = draft.instruments.find (selectedRow);
    if (found != draft.instruments.end())
        for (auto k = (int)soundCards.size(); k < (int)found->second.choices.size(); ++k)
            buildSoundCard (k);
    refreshSoundCards();
}

void DeviceProfileOverlay::styleSoundNameEditor (DraftNameEditor& editor)
{
    trovik::theme::styleTextEditor (editor);
    editor.setTextToShowWhenEmpty ("Optional sound name", trovik::theme::roleColour (trovik::theme::role::subtext1));
}

// Builds the card for position k and appends it, so k must equal the current number of cards. The
// handlers capture the position, not a sound, and act on whatever sound the selected row has there
// when they run.
void DeviceProfileOverlay::buildSoundCard (int k)
{
    const juce::String n (k);
    auto card = std::make_unique<SoundCard>();
    card->setComponentID ("profile-variant-card-" + n);
    soundList.addAndMakeVisible (*card);

    auto& name = card->nameLabel;
    setUpHintLabel (name, {});
    name.setComponentID ("profile-variant-identity-" + n);
    name.setFont (juce::Font (13.0f, juce::Font::bold));
    name.setMinimumHorizontalScale (1.0f);
    name.setBorderSize ({0, 5, 0, 5});
    name.setMouseCursor (juce::MouseCursor::IBeamCursor);
    name.setWantsKeyboardFocus (true);
    name.onActivate = [this, k]
    { startSoundRename (k); };

    struct CardButton
    {
        IconButton* button;
        const char* idPrefix;
        void (DeviceProfileOverlay::*handler) (int);
    };
    for (const auto& b : {CardButton{&card->defaultButton, "profile-variant-select-", &DeviceProfileOverlay::makeSoundDefault},
                          CardButton{&card->playButton, "profile-variant-audition-", &DeviceProfileOverlay::playSound},
                          CardButton{&card->recordButton, "profile-variant-record-", &DeviceProfileOverlay::toggleSoundRecording},
                          CardButton{&card->removeButton, "profile-variant-remove-", &DeviceProfileOverlay::removeSound}})
    {
        setUpButton (*b.button, {}, b.idPrefix + n);
        // The handler is copied into the lambda, because the table entry it comes from is gone
        // after the loop.
        b.button->onClick = [this, k, handler = b.handler]
        { (this->*handler) (k); };
    }

    auto& editor = card->soundNameEditor;
    editor.setComponentID ("profile-variant-name-" + n);
    editor.setTitle ("Sound name");
    editor.setFont (juce::Font (13.0f, juce::Font::bold));
    editor.applyFontToAllText (juce::Font (13.0f, juce::Font::bold));
    editor.setBorder ({1, 1, 1, 1});
    editor.setIndents (4, 0);
    editor.setJustification (juce::Justification::centredLeft);
    styleSoundNameEditor (editor);
    editor.onUndoRedoKey = [this] (const juce::KeyPress& key)
    { return keyPressed (key); };
    editor.onTextChange = [this, k]
    {
        // Every keystroke reaches the draft; the history merges them into one step.
        const auto wasInProgress = nameEditInProgress;
        // The earlier value is put back afterwards, so a change made inside another name edit does
        // not end that edit's flag.
        nameEditInProgress = true;
        commitSoundName (k);
        nameEditInProgress = wasInProgress;
    };
    editor.onReturnKey = [this, k]
    { finishSoundRename (k); };
    // Escape keeps the typed name, as the keystrokes are already in the draft. During a recording
    // it cancels the capture instead.
    editor.onEscapeKey = [this, k]
    {
        if (recordingRow < 0)
            finishSoundRename (k);
        else
            cancelNoteCapture();
    };
    editor.onFocusLost = [this, k]
    { soundNameFocusLost (k); };

    setUpHintLabel (card->noteChip, {});
    card->noteChip.setComponentID ("profile-variant-midi-" + n);
    card->noteChip.setFont (juce::Font (11.0f));

    // The parts are added after the card and to the same parent, so they are drawn above it.
    // Hiding the card does not hide them, which is why refreshSoundCards() sets the visibility of
    // each part.
    for (juce::Component* part : {(juce::Component*)&name, (juce::Component*)&card->defaultButton, (juce::Component*)&card->playButton,
                                  (juce::Component*)&card->recordButton, (juce::Component*)&card->removeButton, (juce::Component*)&editor,
                                  (juce::Component*)&card->noteChip})
        soundList.addAndMakeVisible (part);

    soundCards.push_back (std::move (card));
}

// Brings the cards in line with the draft, the row's fields and the capture state. While a note is
// being recorded, the control that cancels it stays enabled and the other card buttons are
// disabled.
void DeviceProfileOverlay::refreshSoundCards()
{
    const auto found = draft.instruments.find (selectedRow);
    const auto* m = found != draft.instruments.end() ? &found->second : nullptr;
    const auto colour = rowAccentColour (selectedRow);
    const bool recording = recordingRow >= 0;
    // A capture without a sound index is one that adds a sound.
    const bool adding = recording && recordingSoundIndex < 0;
    const bool drums = isDrumRow (selectedRow);
    const auto rowName = rowTitle (selectedRow);
    const auto& fields = rows[(size_t)selectedRow];

    addSoundRow.setColour (juce::TextButton::textColourOffId, colour);
    addSoundRow.setButtonText (adding ? AddSoundRow::cancelText : "+ Add sound");
    // During an add this button serves as its cancel button; while a card records it is disabled.
    addSoundRow.setEnabled (adding || !recording);
    addSoundRow.setTooltip (adding ? "Cancel adding a sound" : "Use the next keyboard or MIDI pad note to add a sound, or select it if it is already available");

    const int count = m != nullptr ? (int)m->choices.size() : 0;
    for (int k = 0; k < (int)soundCards.size(); ++k)
    {
        auto& card = *soundCards[(size_t)k];
        const bool shown = k < count;
        const bool renaming = shown && k == renamingSoundIndex;
        for (juce::Component* part : {(juce::Component*)&card, (juce::Component*)&card.noteChip, (juce::Component*)&card.defaultButton,
                                      (juce::Component*)&card.playButton, (juce::Component*)&card.recordButton, (juce::Component*)&card.removeButton})
            part->setVisible (shown);
        card.nameLabel.setVisible (shown && !renaming);
        card.nameLabel.setEnabled (!recording);
        card.soundNameEditor.setVisible (renaming);
        if (!shown)
            continue;

        const bool isDefault = k == m->defaultIndex;
        const auto& sound = m->choices[(size_t)k];
        // The default sound is shown from the row's fields, which may hold text not yet committed,
        // and the others from the draft.
        const auto n = isDefault ? fields.noteEditor.getText() : juce::String (sound.note);
        const auto name = isDefault ? fields.variantNameEditor.getText().trim() : labelOf (sound);
        // A sound without a name is shown by its note, such as "MIDI 36".
        const auto shownName = name.isNotEmpty() ? name : "MIDI " + n;

        card.setColour (juce::Label::textColourId, colour);

        card.nameLabel.setText (shownName, juce::dontSendNotification);
        card.nameLabel.setColour (juce::Label::textColourId, colour);
        card.nameLabel.setTitle ("Rename " + shownName);
        card.nameLabel.setTooltip ("Click to rename " + shownName + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  MIDI ")) + n + "." + (drums ? " This sound is shared by Drum 1 and Drum 2." : ""));

        auto& star = card.defaultButton;
        star.setToggleState (isDefault, juce::dontSendNotification);
        star.setColour (juce::TextButton::buttonColourId, colour.withAlpha ((juce::uint8)0x12));
        star.setColour (juce::TextButton::buttonOnColourId, colour.withAlpha ((juce::uint8)0x2E));
        star.setColour (juce::TextButton::textColourOffId, colour);
        star.setColour (juce::TextButton::textColourOnId, colour);
        star.setEnabled (!recording);
        star.setTitle ((isDefault ? "Default for " : "Set default for ") + rowName + ": " + shownName);
        star.setTooltip ("Use MIDI " + n + " as the default for " + rowName + ". Compare it in the pattern; when stopped, play it once.");

        card.playButton.setEnabled (!recording && callbacks.auditionNoteOn != nullptr);
        card.playButton.setTitle ("Play " + shownName + " (MIDI " + n + ")");
        card.playButton.setTooltip ("Play MIDI " + n + " once without changing the default");

        const bool thisOne = recording && recordingSoundIndex == k;
        auto& record = card.recordButton;
        // The recording card's own button stays enabled, since a second click on it cancels.
        record.setEnabled (thisOne || !recording);
        record.setToggleState (thisOne, juce::dontSendNotification);
        record.setTitle (thisOne ? "Cancel recording " + shownName : "Record " + shownName);
        if (thisOne)
            record.setTooltip ("Cancel recording. This sound keeps its current MIDI note.");
        else if (drums)
            record.setTooltip ("Record a replacement MIDI note for this sound in both drum tracks. Defaults follow the new note.");
        else
            record.setTooltip ("Record the next keyboard or MIDI pad note for this sound");

        auto& remove = card.removeButton;
        // A row keeps at least one sound; removeSound() tests this as well.
        remove.setEnabled (!recording && count > 1);
        remove.setTitle ("Remove " + shownName + " (MIDI " + n + ")");
        if (count < 2)
            remove.setTooltip ("Keep at least one sound");
        else if (drums)
            remove.setTooltip ("Remove from both drum tracks. A track using this sound switches to the first remaining sound.");
        else
            remove.setTooltip ("Remove this sound. If it is the default, another remaining sound becomes the default.");

        auto& editor = card.soundNameEditor;
        editor.setReadOnly (recording);
        editor.setDescription ("Sound name for MIDI " + n + ". Press Return to finish editing; Save keeps the kit changes.");
        editor.applyColourToAllText (colour);
        editor.setColour (juce::TextEditor::outlineColourId, colour.withAlpha ((juce::uint8)0x73));
        editor.setColour (juce::TextEditor::focusedOutlineColourId, colour);
        editor.setColour (juce::TextEditor::highlightColourId, colour.withAlpha ((juce::uint8)0x4C));
        editor.setColour (juce::TextEditor::highlightedTextColourId, colour);
        editor.setColour (juce::CaretComponent::caretColourId, colour);
        editor.setTooltip (drums ? "Rename this shared sound for both drum tracks. Save keeps the change." : "Rename this sound. Save keeps the change.");

        card.noteChip.setText (n, juce::dontSendNotification);
        card.noteChip.setColour (juce::Label::textColourId, colour);
        card.noteChip.selected = isDefault;
        card.noteChip.setTitle ("Sound MIDI note " + n);
        card.noteChip.setTooltip ("MIDI " + n + ": " + shownName);
    }
}

// Copies the default sound into the row's name and note fields and leaves the channel box alone.
// Passing false keeps the editors from reporting a text change, so filling them does not set off
// another commit. A row without sounds keeps its present text.
void DeviceProfileOverlay::fillRowFields (int row)
{
    const auto found = draft.instruments.find (row);
    if (found == draft.instruments.end() || found->second.choices.empty())
        return;
    const auto& sound = found->second.choices[(size_t)clampedDefault (found->second)];
    rows[(size_t)row].variantNameEditor.setText (labelOf (sound), false);
    rows[(size_t)row].noteEditor.setText (juce::String (sound.note), false);
}

// Writes the row's note, name and channel to the draft and returns true, or returns false and
// writes none of them when the note cannot be read or another sound of the row has it. With
// reportErrors the failing row is also selected and the reason shown; without it the failure is
// silent, which suits text that is still being typed.
bool DeviceProfileOverlay::commitRowFields (int row, bool reportErrors)
{
    // The code below indexes the list with defaultIndex and relies on this call to provide a
    // default sound.
    KitDraftRows::ensureDefaultSound (draft, row);
    auto& m = draft.instruments[row];

    auto& fields = rows[(size_t)row];
    const auto typed = fields.noteEditor.getText().trim();
    const auto note = KitNoteText::parse (typed);
    // The default sound itself is left out of the search. With sounds 36 and 38 and 36 as the
    // default, 36 and 40 are accepted and 38 is refused.
    const bool duplicate = note.has_value() && indexOfNote (m.choices, *note, m.defaultIndex) >= 0;
    if (note.has_value() && !duplicate)
    {
        auto& sound = m.choices[(size_t)m.defaultIndex];
        // The old note and label are kept to tell whether anything changed, and the other drum row
        // needs the old note to find the sound it must follow.
        const int oldNote = sound.note;
        const auto oldLabel = sound.label;
        sound.note = *note;
        sound.label = fields.variantNameEditor.getText().trim().toStdString();
        // The channel belongs to the row and is not mirrored, so the two drum rows may use
        // different ones.
        m.channel = fields.channelBox.getSelectedId();

        const bool labelChanged = sound.label != oldLabel;
        if (oldNote != *note || labelChanged)
            mirrorSharedSounds (row, oldNote, labelChanged, -1);
        // The drum rows' defaults sound at once, since the partner's list changed under them.
        if (isDrumRow (row) && oldNote != *note)
            setRowPreviewFor (row, *note, fields.channelBox.getSelectedId());
        return true;
    }

    if (reportErrors)
    {
        // The row is set directly, because selectInstrumentRow() would first commit the row being
        // left and could fail on it.
        selectedRow = row;
        rebuildVariantControls();
        setMode (editingMode);
        showStatus (duplicate ? "MIDI " + typed + " is already available. Choose it below." : juce::String (KitStatusTexts::noteNeeded), true);
    }
    return false;
}

void DeviceProfileOverlay::setRowPreviewFor (int row, int note, int channel)
{
    // The preview is noted even without a callback; tick() reads these flags to decide whether
    // previews need clearing when the active kit changes.
    rowPreviewActive[(size_t)row] = true;
    rowPreviewNote[(size_t)row] = note;
    rowPreviewChannel[(size_t)row] = channel;
    if (callbacks.setRowPreview)
        callbacks.setRowPreview (row, note, channel);
}

// Replaces the other drum row's list with this row's, while that row keeps its own default note,
// and its own labels for sounds it already has. oldNote is the note just replaced, or -1 for none.
// index names the edited sound, with -1 for the row's default. keepEditedLabel makes the edited
// sound's new label win over the partner's. Other rows are left alone.
void DeviceProfileOverlay::mirrorSharedSounds (int row, int oldNote, bool keepEditedLabel, int index)
{
    if (!isDrumRow (row))
        return;
    const int partner = partnerOf (row);
    const auto foundA = draft.instruments.find (row);
    const auto foundB = draft.instruments.find (partner);
    if (foundA == draft.instruments.end() || foundB == draft.instruments.end())
        return;
    const auto& a = foundA->second;
    auto& b = foundB->second;

    const int edited = index >= 0 ? index : a.defaultIndex;
    const int editedNote = edited >= 0 && edited < (int)a.choices.size() ? a.choices[(size_t)edited].note : -1;
    const int before = defaultNoteOf (b);
    // If this row changes 36 to 40, a partner whose default was 36 moves to 40, while one whose
    // default was 38 stays on 38.
    const int target = before == oldNote ? editedNote : before;

    auto list = a.choices;
    for (auto& sound : list)
    {
        // Sounds are matched by note, since their positions may differ between the lists. A sound
        // whose note was just replaced is not found that way, so its old note is tried next.
        int match = indexOfNote (b.choices, sound.note);
        if (match < 0 && oldNote >= 0 && sound.note == editedNote)
            match = indexOfNote (b.choices, oldNote);
        // A sound that is new to the partner keeps the label and flag it has in this row.
        if (match < 0)
            continue;
        const auto& theirs = b.choices[(size_t)match];
        if (!(keepEditedLabel && sound.note == editedNote))
            sound.label = theirs.label;
        sound.isDefault = theirs.isDefault;
    }

    // Moved in after the loop, because the loop still reads the partner's old list.
    b.choices = std::move (list);
    // A target that is no longer in the list gives -1, which becomes 0, so the first sound takes
    // over as the default.
    b.defaultIndex = juce::jmax (indexOfNote (b.choices, target), 0);
    fillRowFields (partner);

    // The partner's preview is sent again just when its default note changed.
    if (const int after = defaultNoteOf (b); after != before)
        setRowPreviewFor (partner, after, rows[(size_t)partner].channelBox.getSelectedId());
}

// Commits the selected row and previews its default sound. If the fields cannot be committed, the
// previous preview stays.
void DeviceProfileOverlay::pushRowPreview (bool play)
{
    if (!commitRowFields (selectedRow, false))
        return;
    const auto& m = draft.instruments[selectedRow];
    setRowPreviewFor (selectedRow, defaultNoteOf (m), rows[(size_t)selectedRow].channelBox.getSelectedId());
    // The single audition is skipped while the host plays. Without an isHostPlaying callback the
    // host counts as stopped.
    if (play && !(callbacks.isHostPlaying && callbacks.isHostPlaying()))
        auditionRowSound (selectedRow);
}

void DeviceProfileOverlay::auditionRowSound (int row)
{
    if (mode != editingMode || recordingRow >= 0 || !callbacks.auditionNoteOn)
        return;
    const auto& fields = rows[(size_t)row];
    // The note comes from the field, so what is heard matches what is shown, even before a commit.
    if (const auto note = KitNoteText::parse (fields.noteEditor.getText()))
    {
        if (!callbacks.auditionNoteOn (*note, fields.channelBox.getSelectedId()))
            showStatus (KitStatusTexts::auditionFailed, true);
        return;
    }
    showStatus (KitStatusTexts::noteNeeded, true);
}

// Stores the text of the open rename in the draft. It acts just on the sound being renamed and not
// during a capture, so late editor events for another card change nothing.
void DeviceProfileOverlay::commitSoundName (int index)
{
    if (recordingRow >= 0 || index != renamingSoundIndex || index >= (int)soundCards.size())
        return;
    const auto found = draft.instruments.find (selectedRow);
    if (found == draft.instruments.end() || index >= (int)found->second.choices.size())
        return;
    auto& sound = found->second.choices[(size_t)index];
    const auto name = soundCards[(size_t)index]->soundNameEditor.getText().trim();
    if (name == labelOf (sound))
        return;

    sound.label = name.toStdString();
    // The row's name field has to follow, or the next commitRowFields() would write the old name
    // back.
    if (index == found->second.defaultIndex)
        fillRowFields (selectedRow);
    // The label is marked as the edited one, otherwise the partner's old name would replace it in
    // the partner's list.
    mirrorSharedSounds (selectedRow, -1, true, index);
    refreshControls();
}

void DeviceProfileOverlay::finishSoundRename (int index)
{
    if (recordingRow >= 0 || index != renamingSoundIndex)
        return;
    commitSoundName (index);
    // Cleared after the commit, which requires it, and before focus moves, so the editor's
    // focus-lost handler finds no rename left to finish.
    renamingSoundIndex = -1;
    lastEditWasName = false;
    refreshControls();
    scrollSoundIntoView (index);
    if (index < (int)soundCards.size() && soundCards[(size_t)index]->nameLabel.isShowing())
        soundCards[(size_t)index]->nameLabel.grabKeyboardFocus();
}

// Opens the name editor on a card. A rename already open is stored first, and a row whose fields
// cannot be committed shows its error and keeps the editor closed.
void DeviceProfileOverlay::startSoundRename (int index)
{
    if (renamingSoundIndex >= 0)
        commitSoundName (renamingSoundIndex);
    if (recordingRow >= 0 || !commitRowFields (selectedRow, true))
        return;
    const auto& m = draft.instruments[selectedRow];
    if (index < 0 || index >= (int)m.choices.size() || index >= (int)soundCards.size())
        return;

    lastEditWasName = false;
    renamingSoundIndex = index;
    auto& editor = soundCards[(size_t)index]->soundNameEditor;
    // Set without a change message, so opening the editor does not count as an edit.
    editor.setText (labelOf (m.choices[(size_t)index]), false);
    // The rename index is already set when this refreshes the controls; focus is requested later,
    // and just if the editor is showing.
    showStatus ({}, false);
    scrollSoundIntoView (index);
    if (editor.isShowing())
    {
        editor.grabKeyboardFocus();
        editor.selectAll();
    }
}

void DeviceProfileOverlay::soundNameFocusLost (int index)
{
    auto& editor = soundCards[(size_t)index]->soundNameEditor;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus that is still inside the editor does not end the rename.
    if (focused == &editor || editor.isParentOf (focused))
        return;
    // A rename that has ended or moved to another card is left alone.
    if (recordingRow < 0 && index == renamingSoundIndex)
    {
        commitSoundName (index);
        renamingSoundIndex = -1;
        lastEditWasName = false;
        refreshControls();
        scrollSoundIntoView (index);
    }
    lastEditWasName = false;
}

// Moves the list as little as needed to show a card in full, after snapping the position back to a
// whole card.
void DeviceProfileOverlay::scrollSoundIntoView (int index)
{
    using KitOverlayLayout::soundCardHeight;
    using KitOverlayLayout::soundCardPitch;
    // Integer division drops the part of a card: with a pitch of 40, position 95 becomes 80.
    soundViewport.setViewPosition (0, soundCardPitch * (soundViewport.getViewPositionY() / soundCardPitch));

    const int top = soundViewport.getViewPositionY();
    const int height = soundViewport.getHeight();
    const int cardTop = soundCardPitch * index;
    if (cardTop < top)
        soundViewport.setViewPosition (0, cardTop);
    else if (cardTop + soundCardHeight > top + height)
        soundViewport.setViewPosition (0, juce::jmin (cardTop + soundCardHeight - height, cardTop));
}

void DeviceProfileOverlay::makeSoundDefault (int index)
{
    if (recordingRow >= 0)
        return;
    if (renamingSoundIndex >= 0)
        commitSoundName (renamingSoundIndex);
    auto& m = draft.instruments[selectedRow];
    if (index < 0 || index >= (int)m.choices.size())
        return;

    // Text typed for the old default has to reach that sound before the default moves to another
    // one.
    if (!commitRowFields (selectedRow, false))
    {
        // A field that names this very sound only failed as a duplicate: choosing it is the fix.
        const auto typed = KitNoteText::parse (rows[(size_t)selectedRow].noteEditor.getText());
        if (index == m.defaultIndex || !typed.has_value() || *typed != m.choices[(size_t)index].note)
        {
            commitRowFields (selectedRow, true);
            return;
        }
        // The typed name still goes to the old default, but the typed note does not, as it belongs
        // to the chosen sound.
        m.choices[(size_t)m.defaultIndex].label = rows[(size_t)selectedRow].variantNameEditor.getText().trim().toStdString();
        mirrorSharedSounds (selectedRow, -1, true, -1);
    }

    m.defaultIndex = index;
    // The fields must show the new default before pushRowPreview() commits them. With 36 and 38,
    // moving the default to 38 while the field still says 36 would fail as a duplicate, and no
    // preview would be sent.
    fillRowFields (selectedRow);
    pushRowPreview (true);
    showStatus ({}, false);
    scrollSoundIntoView (m.defaultIndex);
}

void DeviceProfileOverlay::playSound (int index)
{
    const auto found = draft.instruments.find (selectedRow);
    if (found == draft.instruments.end() || recordingRow >= 0 || index < 0 || index >= (int)found->second.choices.size() || !callbacks.auditionNoteOn)
        return;
    // The default sound is played through the row's fields, so a note or channel just changed
    // there is heard.
    if (index == found->second.defaultIndex)
    {
        auditionRowSound (selectedRow);
        return;
    }
    if (!callbacks.auditionNoteOn (found->second.choices[(size_t)index].note, rows[(size_t)selectedRow].channelBox.getSelectedId()))
        showStatus (KitStatusTexts::auditionFailed, true);
}

// Starts recording a new note for one sound, or cancels whatever capture is running.
void DeviceProfileOverlay::toggleSoundRecording (int index)
{
    if (recordingRow >= 0)
    {
        cancelNoteCapture();
    }
    else
    {
        // The rename is finished here, since its methods do nothing once recordingRow is set.
        if (renamingSoundIndex >= 0)
            finishSoundRename (renamingSoundIndex);
        const auto found = draft.instruments.find (selectedRow);
        if (found == draft.instruments.end() || index < 0 || index >= (int)found->second.choices.size() || !commitRowFields (selectedRow, true))
            return;
        recordingRow = selectedRow;
        recordingSoundIndex = index;
        beginCaptureIfPossible();
        showStatus ({}, false);
    }
    scrollSoundIntoView (index);
}

// Removes one sound, then repairs the positions that refer to the list: the open rename, this
// row's default and, for a drum row, the partner's default. The last sound of a row cannot be
// removed.
void DeviceProfileOverlay::removeSound (int index)
{
    if (renamingSoundIndex >= 0)
        commitSoundName (renamingSoundIndex);
    if (recordingRow >= 0 || !commitRowFields (selectedRow, true))
        return;
    auto& m = draft.instruments[selectedRow];
    if (index < 0 || index >= (int)m.choices.size() || m.choices.size() < 2)
        return;

    const bool drums = isDrumRow (selectedRow);
    const int oldDefault = m.defaultIndex;
    const int removed = m.choices[(size_t)index].note;
    // Looked up before the removal is mirrored, because mirroring moves the partner to another
    // default.
    bool partnerLost = false;
    if (drums)
        if (const auto partner = draft.instruments.find (partnerOf (selectedRow)); partner != draft.instruments.end())
            partnerLost = removed == defaultNoteOf (partner->second);

    m.choices.erase (m.choices.begin() + index);
    // Later sounds move up by one, so a rename at position 3 continues at 2 when sound 1 is
    // removed.
    if (renamingSoundIndex == index)
        renamingSoundIndex = -1;
    else if (renamingSoundIndex > index)
        --renamingSoundIndex;

    // In 36, 38, 42 with 42 as the default, removing 36 turns index 2 into 1, which is still 42.
    if (index < m.defaultIndex)
        --m.defaultIndex;
    // When the default itself goes, a drum row falls back to its first sound, as mirroring does
    // for the partner. In other rows the next sound takes the place, or the new last one if the
    // default was at the end.
    if (drums && index == oldDefault)
        m.defaultIndex = 0;
    else
        m.defaultIndex = juce::jmin (m.defaultIndex, (int)m.choices.size() - 1);

    // No note was replaced, hence -1; a partner that used the removed note switches to the first
    // sound.
    mirrorSharedSounds (selectedRow, -1, false, -1);
    fillRowFields (selectedRow);
    // The rename may now belong to a different card, whose editor still holds other text.
    if (renamingSoundIndex >= 0 && renamingSoundIndex < (int)soundCards.size())
        soundCards[(size_t)renamingSoundIndex]->soundNameEditor.setText (labelOf (m.choices[(size_t)renamingSoundIndex]), false);

    rebuildVariantControls();
    // Removing another sound leaves the default note as it was, so there is nothing new to preview
    // or play.
    if (index == oldDefault)
        pushRowPreview (true);

    juce::String message;
    if (drums)
    {
        message = "Removed MIDI " + juce::String (removed) + " from both drums.";
        // Both note fields are current here, since this row's were refilled above and mirroring
        // refilled the partner's.
        if (index == oldDefault || partnerLost)
            message << " Defaults: Drum 1 MIDI " << rows[Vexla::D1].noteEditor.getText() << "; Drum 2 MIDI " << rows[Vexla::D2].noteEditor.getText() << ".";
        else
            message << " Defaults are unchanged.";
    }
    else
    {
        message = "Removed MIDI " + juce::String (removed) + ".";
        if (index == oldDefault)
            message << " Default is now MIDI " << defaultNoteOf (m) << ".";
        else
            message << " Default is unchanged.";
    }
    showStatus (message, false);
    scrollSoundIntoView (m.defaultIndex);
}

// Switches to row k once the present row has been committed. If that fails, the old row stays
// selected with its error shown, though hover and the held key are already released.
void DeviceProfileOverlay::selectInstrumentRow (int k)
{
    if (k == selectedRow)
        return;
    clearHover();
    releaseKeyboardHeldKey();
    if (renamingSoundIndex >= 0)
        commitSoundName (renamingSoundIndex);
    if (!commitRowFields (selectedRow, true))
        return;

    // Switching rows ends a pending capture quietly.
    endCapture();
    refreshControls();

    // The rename index is a position in the old row's list and would point at an unrelated sound
    // in the new one.
    renamingSoundIndex = -1;
    selectedRow = k;
    rebuildVariantControls();
    showStatus ({}, false);
    if (const auto found = draft.instruments.find (k); found != draft.instruments.end())
        scrollSoundIntoView (found->second.defaultIndex);
}

void DeviceProfileOverlay::variantNameChanged (int k)
{
    // A drum row's new name reaches its partner at once.
    if (isDrumRow (k))
        commitRowFields (k, false);
    refreshControls();
}
