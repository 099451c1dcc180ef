#pragma once

#include "processor/HostMidiNoteActivity.h"
#include "profile_editor/AddSoundRow.h"
#include "profile_editor/AuditionKeyboard.h"
#include "profile_editor/DeviceProfileBrowser.h"
#include "profile_editor/DraftNameEditor.h"
#include "profile_editor/IconButton.h"
#include "profile_editor/KitEditSnapshot.h"
#include "profile_editor/KitTooltipWindow.h"
#include "profile_editor/NoteChip.h"
#include "profile_editor/RowControls.h"
#include "profile_editor/SoundCard.h"
#include "profile_editor/SoundNameLabel.h"
#include "profile_editor/SoundSelectButton.h"
#include "profiles/DeviceProfile.h"
#include "trovik/ui/PopupMenuGuard.h"
#include "trovik/ui/SmoothViewport.h"

#include <JuceHeader.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

/** The full-window MIDI kit browser and editor. It reaches the processor, the kit store and
    the editor only through its callbacks. */
class DeviceProfileOverlay : public juce::Component
{
public:
    using NoteChip = KitEditorWidgets::NoteChip;
    using SoundCard = KitEditorWidgets::SoundCard;
    using SoundNameLabel = KitEditorWidgets::SoundNameLabel;
    using IconButton = KitEditorWidgets::IconButton;
    using DraftNameEditor = KitEditorWidgets::DraftNameEditor;
    using AuditionKeyboard = KitEditorWidgets::AuditionKeyboard;
    using AddSoundRow = KitEditorWidgets::AddSoundRow;
    using SoundSelectButton = KitEditorWidgets::SoundSelectButton;
    using RowControls = KitEditorWidgets::RowControls;
    using KitTooltipWindow = KitEditorWidgets::KitTooltipWindow;

    /** The 18 hooks the overlay needs from outside, in this order. */
    struct Callbacks
    {
        std::function<std::vector<DeviceProfiles::DeviceProfile>()> listProfiles;
        std::function<juce::String()> activeProfileId;
        std::function<juce::Result (DeviceProfiles::DeviceProfile&, bool createNew, const juce::String& expectedRevision, bool& conflict)> saveProfile;
        std::function<juce::Result (const juce::String& id, const juce::String& expectedRevision, bool& conflict)> deleteProfile;
        std::function<void (juce::MessageBoxOptions, std::function<void (int)>)> showKitMessage;
        std::function<std::uint64_t()> beginNoteCapture;
        std::function<void (std::uint64_t token)> cancelNoteCaptureToken;
        std::function<std::optional<int> (std::uint64_t token)> pollCapturedNote;
        std::function<juce::Result (const juce::String& id)> activateProfile;
        std::function<bool (int note, int channel)> auditionNoteOn;
        std::function<void()> stopAuditions;
        std::function<void (int row, int note, int channel)> setRowPreview;
        std::function<void()> clearRowPreviews;
        std::function<bool()> isHostPlaying;
        std::function<bool (int note, int channel)> startHeldAudition;
        std::function<void()> releaseHeldAudition;
        std::function<HostMidiNoteActivity::Snapshot()> hostNoteActivity;
        std::function<std::uint64_t()> profilesRevision;
    };

    /** Builds the overlay hidden, in editing mode, with nothing loaded. */
    explicit DeviceProfileOverlay (Callbacks callbacks);
    ~DeviceProfileOverlay() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** Called after a kit was loaded for playback, deleted or saved. */
    std::function<void()> onKitChanged;

    /** Opens the overlay on the kit list, always on the active kit. */
    void showBrowser();
    /** Gives the keyboard focus to the kit list's search field. */
    void focusKitSearch();
    /** 1 browsing, 0 editing. */
    void setMode (int newMode);
    /** The per-tick check the editor's timer runs first on every tick. */
    void tick();
    /** The monotonic clock, in milliseconds, that times how long a host note stays lit. */
    std::function<double()> millisecondClock = []
    { return juce::Time::getMillisecondCounterHiRes(); };
    /** Re-colours every control from the current theme. */
    void applyTheme();

    /** Whether the tooltip window may show this component's tip: only undo, redo and Save, and
        only while the overlay shows and edits. */
    bool showsTooltipFor (const juce::Component& component) const;

private:
    friend struct KitOverlayTestAccess;
    friend struct KitSoundsTestAccess;

    static constexpr int browsingMode = 1;
    static constexpr int editingMode = 0;

    // Construction helpers
    void setUpButton (juce::Button& button, const juce::String& text, const juce::String& id);
    void setUpHintLabel (juce::Label& label, const juce::String& text);
    void styleComboBox (juce::ComboBox& box);
    void setUpRow (int k);
    void connectBrowser();

    // Lifecycle
    void releaseKeyboardHeldKey();
    void clearRowPreviewState();
    void clearHover();
    void updateHoverFromMouse (const juce::MouseEvent& event);
    void layOutSoundList (int viewportWidth);
    void layOutRowChips (int k);

    // Kit list, choosing and loading
    void selectKit (const juce::String& kitId);
    void reloadKitIntoDraft (const juce::String& kitId);
    void chooseKit (const juce::String& kitId, bool edit);
    void showKitContextMenu (const juce::String& kitId, juce::Rectangle<int> screenArea);
    void setStartupFavorite (const juce::String& kitId);
    void loadOrEditSelectedKit (bool edit);
    void closeOrCancel();
    void refreshProfiles();
    void loadProfileIntoDraft (const DeviceProfiles::DeviceProfile& kit);
    /** Runs the action at once when the draft is clean, else only after the user agrees to
        discard the changes. */
    void confirmDiscard (std::function<void()> action);
    /** The answer of a kit's context menu. */
    void kitMenuChosen (const juce::String& kitId, int result);
    // Draft rows and control refresh
    void refreshControls();
    void setHoveredRowNote (int note, int row);
    juce::Colour rowAccentColour (int row) const;
    juce::Colour rowBackdropColour (juce::Colour colour) const;
    void channelBoxChanged (int k);
    void noteEditorChanged (int k);
    /** The draft's editable texts, type-prefixed; the unsaved-changes test and the history
        compare them. */
    juce::StringArray collectEditableTexts() const;
    void showStatusError (const juce::String& text);
    void refreshRowControls (int k, bool editing, bool capturing);
    /** The keyboard's group name of row k, from the kit as it was loaded. */
    juce::String loadedGroupName (int k) const;
    void updateRowPreviewFromFields (int k);
    // Note learning
    void toggleAddSoundRecording();
    void cancelNoteCapture();
    void applyCapturedNote (int note);
    void beginCaptureIfPossible();
    void endCapture();
    bool visibleWithParents() const;
    void refreshHostNoteActivity();
    void pollHostNotes();
    void updateHoveredNote();
    void updateKeyboardDescription (const AuditionKeyboard::NoteFlags& incoming);
    void showStatus (const juce::String& text, bool isError);
    // Sound cards and row controls
    void rebuildVariantControls();
    void buildSoundCard (int k);
    /** The theme's part of a sound's name field: background, outline and the empty-field hint. The
        row's colour for the text comes with each refresh. */
    static void styleSoundNameEditor (DraftNameEditor& editor);
    void refreshSoundCards();
    bool commitRowFields (int row, bool reportErrors);
    void fillRowFields (int row);
    void pushRowPreview (bool play);
    void setRowPreviewFor (int row, int note, int channel);
    void auditionRowSound (int row);
    void mirrorSharedSounds (int row, int oldNote, bool keepEditedLabel, int index);
    juce::String rowDisplayName (int row) const;
    /** "Drum 1" and "Drum 2" for the drum rows, else rowDisplayName. */
    juce::String rowTitle (int row) const;
    void commitSoundName (int index);
    void finishSoundRename (int index);
    void startSoundRename (int index);
    void soundNameFocusLost (int index);
    void scrollSoundIntoView (int index);
    void makeSoundDefault (int index);
    void playSound (int index);
    void toggleSoundRecording (int index);
    void removeSound (int index);
    void selectInstrumentRow (int k);
    void variantNameChanged (int k);
    // Audition keyboard
    void setAuditionBase (int base);
    void followHostNote (int note);
    void keyboardNoteDown (int note);
    void keyboardHoverNote (int note);
    // Saving, creating and deleting
    void newKit();
    void createKit (const DeviceProfiles::DeviceProfile& templateKit);
    void save();
    void performSave (DeviceProfiles::DeviceProfile kit, bool createNew, const juce::String& expectedRevision);
    void deleteSelectedProfile();
    // Edit history
    KitEditSnapshot captureKitSnapshot() const;
    /** Empties the history and makes the current state its only entry; part of every load. */
    void restartKitHistory();
    void recordKitEdit();
    void stepKitHistory (int direction);

    Callbacks callbacks;
    std::vector<DeviceProfiles::DeviceProfile> profiles;
    std::optional<std::uint64_t> cachedProfilesRevision;
    DeviceProfiles::DeviceProfile loadedProfile;
    DeviceProfiles::DeviceProfile draft;
    std::optional<DeviceProfiles::DeviceProfile> selectedProfile;
    juce::String loadedRevision;
    juce::String loadedActiveId;
    juce::StringArray baselineTexts;
    int mode = 0;
    DeviceProfileBrowser browser;
    juce::Label titleLabel;
    juce::Label channelLabel;
    juce::Label statusLabel;
    juce::Label recordProgressLabel;
    juce::Label addPromptLabel;
    juce::Label instrumentsLabel;
    DraftNameEditor nameEditor;
    juce::Label variantsLabel;
    AddSoundRow addSoundRow;
    juce::Component soundList;
    trovik::SmoothViewport soundViewport;
    IconButton undoButton;
    IconButton redoButton;
    std::vector<std::unique_ptr<SoundCard>> soundCards;
    int renamingSoundIndex = -1;
    int recordingSoundIndex = -1;
    std::array<bool, 6> rowPreviewActive{};
    std::array<int, 6> rowPreviewNote{};
    std::array<int, 6> rowPreviewChannel{};
    juce::MidiKeyboardState keyboardState;
    AuditionKeyboard auditionKeyboard{keyboardState};
    juce::String keyboardDescription;
    std::array<int, 128> hostNoteOnCounts{};
    std::array<double, 128> hostNoteLitUntil{};
    int hostNoteSerial = 0;
    std::array<RowControls, 6> rows;
    juce::TextButton newKitButton, deleteButton, closeButton, loadButton, editButton, saveButton, octaveDownButton, octaveUpButton;
    juce::Rectangle<int> namePanelBounds, soundPanelBounds, rowPanelBounds;
    std::array<juce::Rectangle<int>, 6> rowBounds;
    int selectedRow = 0;
    int recordingRow = -1;
    int hoveredNote = -1;
    int hoveredNoteRow = -1;
    int hoveredCardIndex = -1;
    int auditionBase = 36;
    std::uint64_t captureToken = 0;
    bool isNewKit = false;
    bool refreshingControls = false;
    std::vector<KitEditSnapshot> history;
    int historyIndex = 0;
    bool applyingHistory = false;
    bool nameEditInProgress = false;
    bool lastEditWasName = false;
    juce::Array<juce::WeakReference<juce::Component>> themedButtons, themedLabels;
    bool statusIsError = false;
    KitTooltipWindow tooltipWindow{*this, 500};
    /** The kit menu draws with the look-and-feel inherited from the window. */
    trovik::PopupMenuGuard menus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceProfileOverlay)
};
