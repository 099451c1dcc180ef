/*
 * Builds the controls of the kit window, wires their handlers and routes its mouse and keyboard
 * input. One mode member switches between the kit list and the editor. Most handlers wired here
 * change a member or the draft elsewhere in the class and rely on refreshControls to bring the
 * controls back in line. Hover state is three indexes, with -1 for none, that mouse events from
 * the sound cards and the row buttons update. Leaving the editor, hiding the window and destroying
 * it each release the held key, the row previews and the running auditions.
 */
#include "profile_editor/DeviceProfileOverlay.h"

#include "profile_editor/RowAccentColour.h"
#include "profiles/ProfileCatalog.h"
#include "profiles/StartupKit.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

DeviceProfileOverlay::DeviceProfileOverlay (Callbacks callbacksToUse)
    : callbacks (std::move (callbacksToUse))
{
    // The ids set here and below are plain strings by which a control can be found, so changing
    // one breaks whatever looks it up.
    tooltipWindow.setComponentID ("kit-tooltips");
    tooltipWindow.setOpaque (false);
    tooltipWindow.refreshColours();

    // Messages always have somewhere to go: JUCE's own box when the owner gave none.
    if (!callbacks.showKitMessage)
        callbacks.showKitMessage = [] (juce::MessageBoxOptions options, std::function<void (int)> onResult)
        {
            // showAsync returns before the user answers, so the inner lambda keeps its own copy of
            // onResult.
            juce::AlertWindow::showAsync (options, [onResult] (int result)
                                          {
                                              // A caller that needs no answer may pass an empty
                                              // function, and calling one would throw.
                                              if (onResult)
                                                  onResult (result); });
        };

    // With focus on the overlay, or on a child that leaves a key unused, keyPressed gets the undo,
    // redo and Escape keys.
    setWantsKeyboardFocus (true);

    titleLabel.setText ("MIDI Kits", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (24.0f, juce::Font::bold));
    titleLabel.setVisible (true);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (browser);
    connectBrowser();

    setUpButton (newKitButton, "+ New kit", "kit-new");
    newKitButton.setTooltip ("Create a kit with your own MIDI notes");
    newKitButton.onClick = [this]
    { newKit(); };
    setUpButton (loadButton, "Load kit", "profile-open-kit");
    loadButton.onClick = [this]
    { loadOrEditSelectedKit (false); };
    setUpButton (editButton, "Edit kit", "profile-map-learn");
    editButton.setTooltip ("Edit the selected kit's names, MIDI notes, and channels");
    editButton.onClick = [this]
    { loadOrEditSelectedKit (true); };
    setUpButton (saveButton, "Save", "profile-save-draft");
    saveButton.onClick = [this]
    { save(); };
    // The button shows an icon and has no text, so the title is what a screen reader can announce.
    setUpButton (undoButton, {}, "profile-undo");
    undoButton.iconKind = IconButton::undo;
    undoButton.setTitle ("Undo");
    undoButton.setTooltip ("Undo kit edit (Ctrl+Z / Cmd+Z)");
    undoButton.onClick = [this]
    { stepKitHistory (-1); };
    setUpButton (redoButton, {}, "profile-redo");
    redoButton.iconKind = IconButton::redo;
    redoButton.setTitle ("Redo");
    redoButton.setTooltip ("Redo kit edit (Ctrl+Shift+Z / Cmd+Shift+Z)");
    redoButton.onClick = [this]
    { stepKitHistory (1); };

    setUpHintLabel (recordProgressLabel, {});
    recordProgressLabel.setComponentID ("profile-record-progress");
    setUpHintLabel (channelLabel, "Channel (all sounds)");
    channelLabel.setFont (juce::Font (12.0f));
    setUpHintLabel (addPromptLabel, {});
    addPromptLabel.setFont (juce::Font (12.0f));
    addPromptLabel.setComponentID ("profile-add-prompt");
    // A minimum scale of 1 stops JUCE from squeezing the glyphs to fit a narrow label.
    addPromptLabel.setMinimumHorizontalScale (1.0f);
    setUpHintLabel (instrumentsLabel, "INSTRUMENTS");
    setUpHintLabel (variantsLabel, "VARIANTS");
    variantsLabel.setFont (juce::Font (12.0f, juce::Font::bold));

    setUpButton (addSoundRow, "+ Add sound", "profile-variant-add");
    addSoundRow.setTitle ("Add sound");
    addSoundRow.onClick = [this]
    { toggleAddSoundRecording(); };
    // setUpButton has just made the overlay its parent. Adding it to soundList moves it there, so
    // it scrolls with the cards.
    soundList.addAndMakeVisible (addSoundRow);
    // The true flag also delivers events from nested children, so moving over a card or its chip
    // reaches updateHoverFromMouse.
    soundList.addMouseListener (this, true);

    soundViewport.setComponentID ("profile-variants");
    // False leaves ownership with this class: soundList is a member, and the viewport must not
    // delete it.
    soundViewport.setViewedComponent (&soundList, false);
    soundViewport.setScrollBarsShown (true, false);
    soundViewport.setScrollBarThickness (8);
    addAndMakeVisible (soundViewport);

    setUpButton (octaveDownButton, "<", "profile-audition-octave-down");
    octaveDownButton.setTooltip ("Show the previous MIDI octave");
    octaveDownButton.onClick = [this]
    { setAuditionBase (auditionBase - 12); };
    setUpButton (octaveUpButton, ">", "profile-audition-octave-up");
    octaveUpButton.setTooltip ("Show the next MIDI octave");
    octaveUpButton.onClick = [this]
    { setAuditionBase (auditionBase + 12); };

    auditionKeyboard.setComponentID ("profile-audition-keyboard");
    // Refusing focus leaves typed keys to the text fields and to keyPressed.
    auditionKeyboard.setWantsKeyboardFocus (false);
    auditionKeyboard.setScrollButtonsVisible (false);
    auditionKeyboard.onNoteDown = [this] (int note)
    { keyboardNoteDown (note); };
    auditionKeyboard.onHoverNote = [this] (int note)
    { keyboardHoverNote (note); };
    auditionKeyboard.onNoteUp = [this]
    {
        if (callbacks.releaseHeldAudition)
            callbacks.releaseHeldAudition();
    };
    addAndMakeVisible (auditionKeyboard);
    setAuditionBase (36);

    nameEditor.setComponentID ("profile-name");
    nameEditor.setTitle ("Kit name");
    nameEditor.setTooltip ("Rename this kit, then click Save");
    nameEditor.applyFontToAllText (juce::Font (18.0f, juce::Font::bold));
    // Undo and redo typed in the name field go through the overlay's own history, so names and
    // notes are undone in one sequence.
    nameEditor.onUndoRedoKey = [this] (const juce::KeyPress& key)
    { return keyPressed (key); };
    nameEditor.onTextChange = [this]
    {
        // The flag is up just while refreshControls runs, which is when recordKitEdit looks at the
        // change. The old value is put back instead of false, so a nested text change does not end
        // an outer one early.
        const auto wasInProgress = nameEditInProgress;
        nameEditInProgress = true;
        refreshControls();
        nameEditInProgress = wasInProgress;
    };
    nameEditor.onFocusLost = [this]
    { lastEditWasName = false; };
    addAndMakeVisible (nameEditor);

    for (int k = 0; k < 6; ++k)
        setUpRow (k);

    setUpButton (deleteButton, "Delete", "profile-delete");
    setUpButton (closeButton, "Close", "profile-close");
    saveButton.setTooltip ("Save the kit name, instrument names, MIDI notes and channels; included kits create your own copy");
    // This one button serves both modes; setMode relabels it Cancel while editing.
    closeButton.onClick = [this]
    { closeOrCancel(); };
    deleteButton.onClick = [this]
    { deleteSelectedProfile(); };

    setUpHintLabel (statusLabel, {});
    statusLabel.setFont (juce::Font (12.0f));
    statusLabel.setMinimumHorizontalScale (1.0f);
    statusLabel.setComponentID ("profile-status");

    // Runs after the controls have been registered in themedButtons and themedLabels by the two
    // setup helpers.
    applyTheme();
    // mode already equals editingMode, so neither transition branch of setMode runs. The call sets
    // the visibilities and refreshes the controls.
    setMode (editingMode);
}

// Prepares the controls of one row, with k from 0 to 5. Component ids use k itself while titles
// count from one, so row 0 has the id "midi-note-0" and the title "Row 1 MIDI note". The handlers
// capture k by value and can therefore outlive this call.
void DeviceProfileOverlay::setUpRow (int k)
{
    auto& row = rows[(size_t)k];
    const juce::String n (k + 1);

    row.variantNameEditor.applyFontToAllText (juce::Font (18.0f, juce::Font::bold));
    row.variantNameEditor.setComponentID ("sound-name-" + juce::String (k));
    row.variantNameEditor.setTitle ("Row " + n + " variant name");
    row.variantNameEditor.setTooltip ("Name this variant, then click Save");
    addAndMakeVisible (row.variantNameEditor);

    row.noteEditor.applyFontToAllText (juce::Font (12.0f));
    row.noteEditor.setJustification (juce::Justification::centred);
    // Three digits still admit 128 to 999, so code that reads the field has to check the range
    // itself.
    row.noteEditor.setInputRestrictions (3, "0123456789");
    row.noteEditor.setComponentID ("midi-note-" + juce::String (k));
    row.noteEditor.setTitle ("Row " + n + " MIDI note");
    row.noteEditor.setTooltip ("MIDI note of the selected sound");
    addAndMakeVisible (row.noteEditor);

    styleComboBox (row.channelBox);
    // The item id equals the channel, so getSelectedId gives 1 to 16 directly, and 0 when nothing
    // is selected.
    for (int channel = 1; channel <= 16; ++channel)
        row.channelBox.addItem (juce::String (channel), channel);
    addAndMakeVisible (row.channelBox);
    row.channelBox.setComponentID ("midi-channel-" + juce::String (k));
    row.channelBox.setTitle ("Row " + n + " MIDI channel");
    row.channelBox.onChange = [this, k]
    { channelBoxChanged (k); };

    setUpButton (row.selectButton, {}, "sound-select-" + juce::String (k));
    // Events of the button itself are enough here, because its count label and chips let the mouse
    // through to it.
    row.selectButton.addMouseListener (this, false);
    row.selectButton.onClick = [this, k]
    { selectInstrumentRow (k); };

    setUpHintLabel (row.countLabel, {});
    row.countLabel.setFont (juce::Font (11.0f));
    row.countLabel.setComponentID ("sound-note-count-" + juce::String (k));
    // Without this the label would swallow clicks meant for the row button underneath.
    row.countLabel.setInterceptsMouseClicks (false, false);
    row.countLabel.setMinimumHorizontalScale (1.0f);
    // Moves the label from the overlay, where setUpHintLabel put it, into the button; its bounds
    // are then relative to the button.
    row.selectButton.addAndMakeVisible (row.countLabel);

    setUpHintLabel (row.overflowChip, {});
    row.overflowChip.setFont (juce::Font (10.5f));
    row.overflowChip.setComponentID ("sound-note-overflow-" + juce::String (k));
    row.overflowChip.setInterceptsMouseClicks (false, false);
    row.selectButton.addAndMakeVisible (row.overflowChip);

    setUpButton (row.auditionButton, juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xb6")), "sound-audition-" + juce::String (k));
    row.auditionButton.onClick = [this, k]
    { auditionRowSound (k); };

    row.variantNameEditor.onTextChange = [this, k]
    { variantNameChanged (k); };
    row.noteEditor.onTextChange = [this, k]
    { noteEditorChanged (k); };
}

// Connects the kit list to the kit actions. Opening a kit selects it first and then chooses it
// with edit false, which asks for loading and not for the editor.
void DeviceProfileOverlay::connectBrowser()
{
    browser.onFavoriteToggled = [this] (const juce::String& id)
    { setStartupFavorite (id); };
    browser.onKitSelected = [this] (const juce::String& id)
    { selectKit (id); };
    browser.onKitOpened = [this] (const juce::String& id)
    {
        selectKit (id);
        chooseKit (id, false);
    };
    browser.onKitContextMenu = [this] (const juce::String& id, juce::Rectangle<int> area)
    { showKitContextMenu (id, area); };
}

// Hands back the held key, the note capture, the previews and the auditions through the callbacks,
// so whatever those callbacks refer to must still exist when the overlay is destroyed.
DeviceProfileOverlay::~DeviceProfileOverlay()
{
    releaseKeyboardHeldKey();
    endCapture();
    refreshControls();
    clearRowPreviewState();
    if (callbacks.stopAuditions)
        callbacks.stopAuditions();
}

// Gives a button its text, id and starting colours, and adds it to the overlay. A caller that
// wants another parent must add it there afterwards.
void DeviceProfileOverlay::setUpButton (juce::Button& button, const juce::String& text, const juce::String& id)
{
    button.setButtonText (text);
    button.setComponentID (id);
    button.setColour (juce::TextButton::buttonColourId, trovik::theme::roleColour (trovik::theme::role::surface0));
    button.setColour (juce::TextButton::buttonOnColourId, trovik::theme::roleColour (trovik::theme::role::surface1));
    button.setColour (juce::TextButton::textColourOffId, trovik::theme::roleColour (trovik::theme::role::text));
    button.setColour (juce::TextButton::textColourOnId, trovik::theme::readableTextOnSurface1());
    // The list holds weak references, so an entry whose button has been destroyed reads as null
    // instead of dangling.
    themedButtons.add (&button);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (button);
}

// Sets a 13 point font, so callers that want another size must call setFont after this. The note
// chips that refreshRowControls creates later pass through here too and join the themed labels.
void DeviceProfileOverlay::setUpHintLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (13.0f));
    label.setBorderSize ({0, 0, 0, 0});
    label.setColour (juce::Label::textColourId, trovik::theme::roleColour (trovik::theme::role::subtext1));
    themedLabels.add (&label);
    addAndMakeVisible (label);
}

// The colours are copied into the box, so they have to be set again after the theme changes.
void DeviceProfileOverlay::styleComboBox (juce::ComboBox& box)
{
    namespace role = trovik::theme::role;
    using trovik::theme::roleColour;
    box.setColour (juce::ComboBox::backgroundColourId, roleColour (role::mantle));
    box.setColour (juce::ComboBox::textColourId, roleColour (role::text));
    box.setColour (juce::ComboBox::outlineColourId, roleColour (role::surface2));
    box.setColour (juce::ComboBox::buttonColourId, roleColour (role::surface0));
    // The accent comes from the theme state and is adjusted to stay readable against the
    // background.
    box.setColour (juce::ComboBox::arrowColourId, trovik::theme::readableOnBackground (juce::Colour (trovik::theme::getState().accentColour)));
    box.setColour (juce::ComboBox::focusedOutlineColourId, trovik::theme::focusOutlineColour());
}

// Loads the active kit into the draft, shows the window, then fills the list and ends in browsing
// mode. activeProfileId is called without a check, so the owner must supply it.
void DeviceProfileOverlay::showBrowser()
{
    clearHover();
    clearRowPreviewState();
    refreshHostNoteActivity();
    selectedRow = 0;
    reloadKitIntoDraft (callbacks.activeProfileId());
    // Passing through editing mode makes the later switch to browsing a real transition even if
    // the overlay was last left browsing, so the release branch of setMode runs.
    setMode (editingMode);
    setVisible (true);

    const auto catalog = DeviceProfiles::loadOutputProfiles();
    browser.setStartupFavoriteId (DeviceProfiles::readStartupKitId (catalog.profiles));
    // Uses the id of the kit that was loaded, so the list and the draft agree.
    browser.resetForOpening (loadedProfile.id);
    selectKit (juce::String (loadedProfile.id));
    setMode (browsingMode);
    // Comes last because JUCE gives keyboard focus only to a component that is showing.
    focusKitSearch();
}

void DeviceProfileOverlay::focusKitSearch()
{
    browser.focusSearchBox();
}

// Work tied to a transition runs only when the mode really changes. The visibilities and
// refreshControls run on each call, so passing the current mode simply brings the controls back in
// line.
void DeviceProfileOverlay::setMode (int newMode)
{
    const int oldMode = mode;
    if (newMode != oldMode)
    {
        // The tip and the highlight belong to controls that are about to be hidden. Once browsing,
        // updateHoverFromMouse returns early and could not clear a hover left behind.
        tooltipWindow.hideTip();
        clearHover();
    }

    if (newMode == editingMode && oldMode == browsingMode)
    {
        refreshHostNoteActivity();
    }
    else if (newMode == browsingMode && oldMode == editingMode)
    {
        // Leaving the editor ends what it may still be sounding: the held piano key, the row
        // previews and the auditions.
        releaseKeyboardHeldKey();
        refreshHostNoteActivity();
        clearRowPreviewState();
        if (callbacks.stopAuditions)
            callbacks.stopAuditions();
    }

    mode = newMode;
    const bool browsing = mode == browsingMode;
    closeButton.setButtonText (browsing ? "Close" : "Cancel");
    closeButton.setTooltip (browsing ? "Close MIDI Kits" : "Return to MIDI Kits without saving changes");

    for (auto* c : std::initializer_list<juce::Component*>{&browser, &newKitButton, &deleteButton, &loadButton, &editButton})
        c->setVisible (browsing);
    // Save and the channel boxes are in neither list because refreshControls decides their
    // visibility. It also narrows addPromptLabel to the time a note is being recorded.
    for (auto* c : std::initializer_list<juce::Component*>{&nameEditor, &auditionKeyboard, &octaveDownButton, &octaveUpButton, &variantsLabel, &addSoundRow, &undoButton, &redoButton, &soundViewport, &recordProgressLabel, &channelLabel, &addPromptLabel, &instrumentsLabel})
        c->setVisible (!browsing);
    for (auto& row : rows)
    {
        row.selectButton.setVisible (!browsing);
        row.countLabel.setVisible (!browsing);
        row.auditionButton.setVisible (!browsing);
    }

    // Must follow the assignment to mode, from which refreshControls derives whether it is
    // editing.
    refreshControls();
}

void DeviceProfileOverlay::releaseKeyboardHeldKey()
{
    auditionKeyboard.releaseHeldNote();
}

// Once the flags are down, updateRowPreviewFromFields returns at once for each row until a preview
// starts again. The stored preview notes and channels keep their old values.
void DeviceProfileOverlay::clearRowPreviewState()
{
    rowPreviewActive.fill (false);
    if (callbacks.clearRowPreviews)
        callbacks.clearRowPreviews();
}

void DeviceProfileOverlay::clearHover()
{
    // Mouse moves arrive often, so nothing is refreshed when there is no hover to clear.
    if (hoveredNote == -1 && hoveredNoteRow == -1 && hoveredCardIndex == -1)
        return;
    hoveredNote = hoveredNoteRow = hoveredCardIndex = -1;
    updateHoveredNote();
}

void DeviceProfileOverlay::visibilityChanged()
{
    // JUCE calls this for showing as well as hiding; the cleanup is for hiding alone, whichever
    // code hid the window.
    if (isVisible())
        return;
    clearHover();
    releaseKeyboardHeldKey();
    refreshHostNoteActivity();
    // A capture left running would keep waiting for a note with no prompt on screen.
    cancelNoteCapture();
    clearRowPreviewState();
    if (callbacks.stopAuditions)
        callbacks.stopAuditions();
}

void DeviceProfileOverlay::lookAndFeelChanged()
{
    // The theme goes first, because refreshControls then sets the rows' accents and the prompt
    // colour, which a later general recolouring could overwrite.
    applyTheme();
    refreshControls();
}

// Returns true for a key it has used, which stops JUCE from offering that key to the parents.
// While browsing it uses none.
bool DeviceProfileOverlay::keyPressed (const juce::KeyPress& key)
{
    if (mode == browsingMode)
        return false;

    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    // Excluding Alt leaves Ctrl+Alt combinations alone, which is how AltGr arrives on Windows.
    // Both letter cases are accepted as the key code.
    if ((mods.isCommandDown() || mods.isCtrlDown()) && !mods.isAltDown() && (code == 'z' || code == 'Z'))
    {
        stepKitHistory (mods.isShiftDown() ? 1 : -1);
        return true;
    }

    if (code == juce::KeyPress::escapeKey && !mods.isAnyModifierKeyDown())
    {
        // One press of Escape handles one thing, and a recording goes before a rename. With
        // neither running, the key passes on to the parent.
        if (recordingRow >= 0)
        {
            cancelNoteCapture();
            return true;
        }
        if (renamingSoundIndex >= 0)
        {
            finishSoundRename (renamingSoundIndex);
            return true;
        }
    }
    return false;
}

bool DeviceProfileOverlay::showsTooltipFor (const juce::Component& component) const
{
    // Compares addresses, so it recognises these very buttons and not others of the same type.
    const bool historyOrSave = &component == &undoButton || &component == &redoButton || &component == &saveButton;
    return historyOrSave && isShowing() && mode == editingMode;
}

// Besides the overlay's own events, this receives those of the sound list's children and of the
// row buttons, through the listeners added during construction.
void DeviceProfileOverlay::mouseMove (const juce::MouseEvent& event)
{
    updateHoverFromMouse (event);
}

void DeviceProfileOverlay::mouseEnter (const juce::MouseEvent& event)
{
    updateHoverFromMouse (event);
}

void DeviceProfileOverlay::mouseExit (const juce::MouseEvent& event)
{
    // Only the row that owns the highlight may clear it; an exit from another row leaves it alone.
    if (hoveredNoteRow >= 0 && event.eventComponent == &rows[(size_t)hoveredNoteRow].selectButton)
    {
        hoveredNote = hoveredNoteRow = hoveredCardIndex = -1;
        updateHoveredNote();
    }
    // An exit can mean that the pointer merely went from a card to one of its children, so the
    // position is tested again instead of dropping the hover.
    if (event.eventComponent == &soundList || soundList.isParentOf (event.eventComponent))
        updateHoverFromMouse (event);
}

// Finds the note under the pointer, first among the sound cards and then among the chips of the
// row buttons. A card hover sets hoveredCardIndex and a row hover sets hoveredNoteRow, with the
// other left at -1.
void DeviceProfileOverlay::updateHoverFromMouse (const juce::MouseEvent& event)
{
    if (mode != editingMode)
        return;

    if (event.eventComponent == &soundList || soundList.isParentOf (event.eventComponent))
    {
        // Card bounds and the view area are both in soundList coordinates, so the point is
        // converted to those first.
        const auto at = event.getEventRelativeTo (&soundList).position.roundToInt();
        if (soundViewport.getViewArea().contains (at))
        {
            for (int i = 0; i < (int)soundCards.size(); ++i)
            {
                const auto& card = *soundCards[(size_t)i];
                if (!card.isVisible() || !card.getBounds().contains (at))
                    continue;
                const auto text = card.noteChip.getText().trim();
                // Only one to three digits count as a note, which also keeps getIntValue from
                // overflowing. "60" gives 60, an empty chip gives -1, and "128" passes here but
                // becomes -1 in the range check below.
                const int note = text.containsOnly ("0123456789") && text.isNotEmpty() && text.length() <= 3 ? text.getIntValue() : -1;
                const int newNote = note >= 0 && note <= 127 ? note : -1;
                const int newCard = newNote >= 0 ? i : -1;
                // Refreshes only on a change, since moving within one card repeats the same
                // result.
                if (newNote != hoveredNote || hoveredNoteRow != -1 || newCard != hoveredCardIndex)
                {
                    hoveredNote = newNote;
                    hoveredNoteRow = -1;
                    hoveredCardIndex = newCard;
                    updateHoveredNote();
                }
                return;
            }
        }
        // The pointer is in the list but on no visible card, for instance over the Add sound row.
        clearHover();
        return;
    }

    // An event from a component that is neither in the sound list nor a row button matches nothing
    // here and leaves the hover as it was.
    for (int k = 0; k < 6; ++k)
    {
        auto& row = rows[(size_t)k];
        if (event.eventComponent != &row.selectButton)
            continue;
        const auto at = event.getEventRelativeTo (&row.selectButton).getPosition();
        // Chips stay in noteChips after their note has left the row, so the search goes through
        // the row's current notes and skips hidden chips.
        for (const auto note : row.notes)
        {
            auto* chip = note >= 0 && note <= 127 ? row.noteChips[(size_t)note].get() : nullptr;
            if (chip != nullptr && chip->isVisible() && chip->getBounds().contains (at))
            {
                setHoveredRowNote (note, k);
                return;
            }
        }
        // The pointer is on the button but between its chips.
        clearHover();
        return;
    }
}

juce::Colour DeviceProfileOverlay::rowAccentColour (int row) const
{
    return RowAccentColour::forRow (row);
}
