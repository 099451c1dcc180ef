#pragma once

#include "editing/DrumGridComponent.h"
#include "editing/InstrumentRowComponent.h"
#include "editing/SectionStripComponent.h"
#include "editing/SongRowComponent.h"
#include "editor/EditorLayout.h"
#include "editor/HelpComponent.h"
#include "editor/PlayheadProgress.h"
#include "editor/QuestionSubject.h"
#include "editor/StatusLine.h"
#include "engine/PatternLibrary.h"
#include "engine/UndoHistory.h"
#include "library/KeyboardFocusMouseListener.h"
#include "library/PresetSelectOverlay.h"
#include "library/ProjectLibraryOverlay.h"
#include "library/ProjectOutcome.h"
#include "library/RowExportButton.h"
#include "library/SongJsonOverlay.h"
#include "processor/VexlaAudioProcessor.h"
#include "profile_editor/DeviceProfileOverlay.h"
#include "trovik/files/MidiFileSaveController.h"
#include "trovik/services/SupportDialog.h"
#include "trovik/services/WelcomeDialog.h"
#include "trovik/ui/BrandTitle.h"
#include "trovik/ui/DisplayMenu.h"
#include "trovik/ui/EditorScaling.h"
#include "trovik/ui/KeyboardNavigationFocus.h"
#include "trovik/ui/OpenGLRendering.h"
#include "trovik/ui/PopupMenuGuard.h"
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/RoundedShapes.h"
#include "trovik/ui/SmoothViewport.h"
#include "trovik/ui/ThemeAttachment.h"
#include "trovik/ui/ThemeMenu.h"
#include "trovik/ui/WaitingWindowEvents.h"

#include <JuceHeader.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>

/** The plug-in window. Every child is built in the constructor, in a fixed order, and lives in a
    960 x 518 logical space that is scaled to the window as a whole. The members are declared in
    construction order: the shut-down relies on it. */
class VexlaAudioProcessorEditor : public juce::AudioProcessorEditor,
                                  public juce::Timer,
                                  public juce::ChangeListener
{
public:
    explicit VexlaAudioProcessorEditor (VexlaAudioProcessor& processor);
    ~VexlaAudioProcessorEditor() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Places every child that exists from the present zoom, children and chain length; safe at
        any time, also before all children exist. */
    void layoutChildren();

    /** The section auto-advance switch; its look is the editor's own. */
    class AutoAdvanceButton : public juce::TextButton
    {
    public:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    /** Hosts every child and is scaled as a whole; paints the background panels from the
        rectangles the layout stores in the editor. */
    class ContentWrapper : public juce::Component
    {
    public:
        ContentWrapper();
        ~ContentWrapper() override;

        /** Until this is set the wrapper neither lays anything out nor paints. */
        void setOwner (VexlaAudioProcessorEditor* editor);

        void paint (juce::Graphics&) override;
        void resized() override;

        trovik::PopupMenuPlacement::Host popupHost;

    private:
        VexlaAudioProcessorEditor* owner = nullptr;
    };

    /** The section speed knob: the standard knob with a tick for each of the five speeds. */
    class SpeedSliderLookAndFeel : public trovik::theme::RoundedShapes<juce::LookAndFeel_V4>
    {
    public:
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    };

    /** The editor's own look, inherited by every child without one of its own. */
    class EditorButtonLookAndFeel : public trovik::theme::RoundedShapes<juce::LookAndFeel_V4>
    {
    public:
        /** Set to true on a button to mark it as destructive (red). */
        static const juce::Identifier accentLabelProperty;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool highlighted, bool down) override;
        void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool highlighted, bool down) override;
        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                         const juce::Rectangle<float>& body) override;
        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
        void drawLabel (juce::Graphics&, juce::Label&) override;
    };

    /** The fill button: a glossy body with a shadow and an outline of its own colour id. */
    class FillModeButtonLookAndFeel : public trovik::theme::RoundedShapes<juce::LookAndFeel_V4>
    {
    public:
        enum ColourIds
        {
            fillModeOutlineColourId = 0x2002101
        };

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool highlighted, bool down) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    };

    class ProjectDirtyOverlay;
    class ChainNameOverlay;
    class ConfirmationOverlay;
    class PatternDragGhost;

private:
    friend struct EditorTestAccess;
    friend struct EditorTimerTestAccess;
    friend struct EditorProjectsTestAccess;
    friend struct EditorSyncTestAccess;
    friend struct EditorPresetsTestAccess;
    friend struct SongAreaEditorTestAccess;
    friend struct EditorPendingEditsTestAccess;
    friend struct EditorActionsTestAccess;
    friend struct EditorCallbacksTestAccess;

    /** Sets the editor's accent (teal) before any member exists, so every child is themed with it. */
    static juce::Component& withEditorAccent (juce::Component& editor);

    /** What differs between the four section knobs. */
    struct KnobSettings
    {
        juce::String parameterId, name, valueText;
        juce::LookAndFeel* lookAndFeel = nullptr;
        std::function<void()> onValueChange;
    };
    void addKnob (juce::Slider& slider, juce::Label& nameLabel, juce::Label& valueLabel,
                  std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment,
                  const KnobSettings& settings);
    void addInstrumentRows();
    DeviceProfileOverlay::Callbacks makeKitCallbacks();
    EditorLayoutInputs makeLayoutInputs() const;
    void applyLayout (const EditorLayout& layout);

    // Header, grid and footer callbacks
    void showPresetHistory();
    void resetPatternToBase();
    void toggleFillMode();
    void onInstrumentRowChanged();
    void setHoverHintFromRowExport (const juce::String& text);
    void saveRowExport (const juce::File& file, const juce::String& label);
    void showRowExportStatus (const juce::String& text);
    void onGridEdited();
    void setHoverHintFromGrid (const juce::String& text);
    void setHoverHintFromAllRowsExport (const juce::String& text);
    void saveAllRowsExport (const juce::File& file, const juce::String& label);
    void showAllRowsExportStatus (const juce::String& text);
    void toggleIndividualExports();
    void openHelpDialog();
    void shiftOctaveUp();
    void shiftOctaveDown();
    /** Moves the octave offset by step, within -4..4, and shows it. */
    void shiftOctave (int step);
    void openKitBrowser();
    void onKitChanged();
    void onHumanizeChanged();
    void onDriftChanged();
    void onSpeedChanged();
    void onChaosChanged();
    void toggleAutoAdvance();

    // Status line and hover hints
    /** Puts the text on the status line at once, in its place in the status bar. */
    void showStatusText (const juce::String& text, juce::Colour colour);
    /** Empties the status line and gives it no size. */
    void hideStatusText();
    /** Reports an action's outcome: the text owns the status line until durationMs have passed. */
    void showTimedStatus (const juce::String& text, juce::Colour colour, juce::uint32 durationMs = StatusLine::timedMessageMs);
    /** The hint of a control that explains itself on the status line; none for other components. */
    std::optional<juce::String> hoverHintFor (const juce::Component* component);
    /** The tick's status line: the first of its rules that applies. */
    void updateStatusLine (const juce::String& stripText, const juce::String& rowText);

    // Timer tick and playhead
    void updatePlayheadDisplay();
    /** The display-refresh callback: the playhead only. */
    void updatePlayheadOnVBlank();
    /** Where the song row and the section strip show the playhead now. */
    PlayheadProgress readPlayheadProgress();
    /** While auto-advancing, makes the section and chip the host plays the edited ones. */
    void followPlayingPosition (bool autoAdvance, bool hostPlaying);
    /** Clears the hover hint and the song area's hover marks while an overlay covers the window. */
    bool clearHoverUnderOverlays();

    // Section editing that the tick and the keys run
    void storeLiveSectionSettings();
    /** Takes the baseline unless one exists and marks the edit pending. */
    void beginSectionEdit();
    /** Records one edit: chipEdit when the live pattern changed, else only the section settings. */
    void handlePatternEdit (bool chipEdit);
    void refreshSongRow();
    void loadChainPattern (int chip, bool setSectionParameter, bool keepPendingEdit, bool restartHistory, bool keepFillAndSettings);
    /** Loads the selected chip again after a kit change, and starts a fresh edit history: the rows
        then show the new kit's sounds for the notes that the pattern names and that playback
        sends, so an edit writes them back unchanged. */
    void reloadPatternForNewKit();
    /** loadRowsForActiveKit when the kit selection or the kits changed since it last looked. */
    void followActiveKit();
    /** reloadPatternForNewKit when the active kit, or its notes, are no longer what the rows were
        loaded for, whoever changed them (the assistant, a new or saved kit, a restored state),
        also while no window was open; else rememberRowsKit. */
    void loadRowsForActiveKit();
    /** Records the active kit as the one the rows show. */
    void rememberRowsKit();
    void refreshSectionStrip();
    void updateEditMarkers();
    void undoPatternEdit();
    void redoPatternEdit();
    void writeSectionChanges();
    void revertSectionChanges();
    void refreshProjectDirtyState();

    // Pending edits, loading chain patterns, selecting sections and the edit history
    /** The section settings the host parameters hold now: the speed index and the amounts. */
    struct LiveSectionSettings
    {
        int speed = 2;
        float humanize = 0.0f, drift = 0.0f, chaos = 0.0f;
    };
    LiveSectionSettings liveSectionSettings() const;
    /** Writes the live pattern into the selected chip and the live settings into the section. */
    void commitEditedChip();
    /** Ends the edit once a JSON apply is in place, records it and counts the song as saved. */
    void finishJsonApply();
    /** Renames the current section; an empty name is ignored. No pending edit, no undo step. */
    void renameCurrentSection (const juce::String& name);
    /** Makes a section the edited one (queued for playback outside Auto-Advance). */
    void selectSection (int index);
    /** Sets the speed, humanize, drift and chaos host parameters from the section. */
    void syncSectionParameters (const SongMode::Section& section);
    void restoreUndoSnapshot (const PatternUndoSnapshot& snapshot);
    /** Undo or redo: the last state of `from` comes back and the present one goes onto `to`. */
    void stepPatternHistory (std::vector<PatternUndoSnapshot>& from, std::vector<PatternUndoSnapshot>& to, const juce::String& message);
    /** After the engine's pattern changed: the rows' sound choices, the fill button and the grid. */
    void refreshPatternViews();

    // MIDI export
    void saveMidiExport (const juce::File& file, const juce::String& label);
    static void showMidiSaveResult (juce::Component::SafePointer<VexlaAudioProcessorEditor> editor,
                                    const trovik::MidiFileSaveController::Result& result);

    // The pattern chooser and the user-pattern actions
    /** The browser's modes below 0 (0 and above replace that chip of the chain). */
    static constexpr int chooseForSectionMode = -4, replaceChainMode = -3, addToChainMode = -1;
    /** Where a choice lands: the section it was asked for, and the chip selected there then. */
    struct ChoiceTarget
    {
        int section = 0, chip = -1;
    };
    /** The chooser or the recent list as it was opened: its mode and title note, where a choice
        lands, and the check, taken then, that the choice is still wanted. A chooser reopened after
        a user pattern's rename or delete keeps it all, so it remembers what changed meanwhile. */
    struct PresetQuestion
    {
        int mode = addToChainMode;
        juce::String headerNote;
        ChoiceTarget target;
        std::function<bool()> stillAsked;
    };
    /** The question a chooser of this mode opened now asks: about the chip for a chip's mode,
        about chooserTargetSection for mode -4, else about the current section's whole chain. */
    PresetQuestion askForPreset (int mode, const juce::String& headerNote);
    void showPresetDialog (int mode, int preselect, const juce::String& headerNote);
    void showPresetDialog (const PresetQuestion& question, int preselect);
    /** The chooser's title where the chosen pattern becomes a whole chain. */
    static inline const juce::String chooseOnePatternTitle{"Choose One Pattern"};
    void confirmDeleteUserPatternFromBrowser (int libraryIndex, const PresetQuestion& question);
    void deleteUserPattern (const Vexla::ChosenUserPattern& chosen, const PresetQuestion& question);
    void renameUserPatternFromBrowser (int libraryIndex, const PresetQuestion& question);
    /** The rename prompt's confirm step. */
    void renameUserPattern (const Vexla::ChosenUserPattern& chosen, const juce::String& newName, const juce::String& newCategory,
                            const PresetQuestion& question);
    /** The library index of the pattern current where the chooser opens, -1 when none. */
    int currentLibraryPatternIndex();
    /** After the user patterns changed: library indices moved, so the recent list and a selection
        naming a user pattern are dropped. */
    void forgetMovedUserPatternIndices();

    // Applying a chosen pattern
    /** Puts the library pattern (or -2, the blank "Init") into the song as the chooser's mode
        says: -4 the target section's one pattern, -3 the target's chain's, a chip index that chip's
        of the current chain, any other negative mode added to the target's chain. */
    void applyPresetChoice (int libraryIndex, int mode, ChoiceTarget target);
    /** The "Recent Presets" popup's result (item ids from 1): adds that recent pattern where the
        popup was opened, unless the question's check drops it. */
    void applyRecentPresetChoice (int menuResult, const PresetQuestion& question);
    bool chooseOnePatternForSection (int section, const Vexla::PatternData& pattern, int libraryIndex);
    bool replaceChainWithPattern (const Vexla::PatternData& pattern, int libraryIndex, int section);
    bool replaceChipWithPattern (const Vexla::PatternData& pattern, int libraryIndex, int chip);
    bool addPatternToChain (const Vexla::PatternData& pattern, int libraryIndex, ChoiceTarget target);
    /** Makes the chain the whole chain of a section that is not the current one, renamed when a
        name is given, within the pending edit: the current section, where playback may have put
        it, keeps its loaded chip. */
    void replaceOtherSectionChain (int section, const std::vector<Vexla::PatternData>& chain, const juce::String& name = {});
    /** Puts the pattern on a chip of a copy of the current chain, commits the chain and loads the
        chip with the pattern as its base. */
    void placePatternOnChip (std::vector<Vexla::PatternData> chain, int chip, const Vexla::PatternData& pattern, int libraryIndex,
                             bool restartHistory);
    /** The blank entry chosen in add mode: a song of one "Section 1" holding "Init", as a
        pending edit that Revert undoes. */
    void startNewSong();

    // Construction after the header and control panel, in this order
    void addSongArea();
    void addOverlays();
    void addDialogs();
    /** Moves every child into the wrapper in reverse stacking order, the popup host on top. */
    void moveChildrenIntoWrapper();
    void addViewControls();
    /** The steps that leave a newly built window in its first consistent state. */
    void startUp();

    // Section strip and processor hook
    void setSectionRepeats (int section, int repeats);
    void selectSectionFromStrip (int section);
    void selectSectionFromOutside (int section);
    void moveSection (int from, int insertIndex);
    void addSection();
    /** True, with a status message, when a song of this many sections has no room for another:
        a project file holds no more. */
    bool refuseAnotherSection (size_t sectionCount);
    void renameSection (int section);
    /** A check, for a question about to open, that the song still holds the section (and the chip
        of the current chain, when one is given) that it is about: false, with a status message,
        after a song was installed from outside or that item changed. A question about a chip also
        needs its section to be the current one still; one about the section's whole chain
        (wholeChain) needs that chain unchanged, wherever the current section moved. */
    std::function<bool()> questionCheck (int section, int chip = noChip);
    static constexpr int noChip = -1, wholeChain = -2;
    void duplicateSection (int section);
    void clearSectionToOnePattern (int section);
    void confirmDeleteSection (int section);
    void writeSectionButton();
    void revertSectionButton();
    /** The rename prompt's and the delete question's confirm steps. */
    void applySectionRename (int section, const juce::String& text);
    void deleteSectionConfirmed (int section);
    /** Installs a song whose current section changed: selects and loads its first chip, keeping
        the pending edit, and re-evaluates it. */
    void installWithNewCurrentSection (SongMode::SectionedProject song, bool restartHistory);
    /** Opens the name prompt to rename something; apply receives the entered text. */
    void openRenamePrompt (const juce::String& title, const juce::String& fieldLabel, const juce::String& initialText,
                           std::function<void (const juce::String&)> apply);
    /** Makes the current section's display name the processor's selected section. */
    void publishSectionName();

    // Song row
    void selectChainChip (int chip);
    void prepareChainEdit();
    void onChainChanged();
    void highlightDropSection (int chip, juce::Point<int> screenPosition);
    bool dropChipOnSection (int chip, juce::Point<int> screenPosition);
    void endChipDrag();
    void renameChainPattern (int chip);
    void saveChipAsUserPattern (int chip);
    void replaceChainPattern (int chip);
    void chooseOnePatternForChain();
    void openPatternChooser();
    /** Drops the strip's drop mark, the row's over-the-strip state and the drag ghost. */
    void clearDropHint();
    /** A chip dropped on a section's tab, or into the gap before section insertIndex. */
    void dropChipOnTab (int chip, int section);
    void dropChipInGap (int chip, int insertIndex);
    /** After a chip landed in another section: loads it there and reports where it went. */
    void finishChipSend (int chip, const Vexla::PatternData& pattern);
    /** The chip rename prompt's and the save prompt's confirm steps. */
    void applyChainPatternRename (int chip, const juce::String& text);
    void saveChipPattern (int chip, const juce::String& name, const juce::String& category);

    // Song state the window takes over when it opens
    void updateSectionEditState();
    PatternUndoSnapshot captureUndoSnapshot();
    /** Records the present state as one undo step, unless an undo state is being restored. */
    void pushUndoStep();
    void restartUndoHistory();

    // JSON view, project library and their buttons
    /** JSON-view applies: each refuses, installing nothing, what the project save would refuse. */
    juce::Result applyJsonPattern (const Vexla::PatternData& pattern, const juce::String& name);
    juce::Result applyJsonChain (const SongMode::SongChain& chain, const juce::String& name);
    juce::Result applyJsonProject (const SongMode::SectionedProject& project);
    void openProjectJson();
    /** Refuses an apply when a song was installed from outside after the view was opened: its
        text is older than the song it would replace. */
    juce::Result checkJsonViewIsCurrent();
    /** checkJsonViewIsCurrent, and for a chain or pattern also that the section the view was
        opened on is there with its name and chain as they were: the apply goes there. */
    juce::Result checkJsonViewSection();
    /** A chain or pattern applied while the current section is another than the view's. */
    juce::Result applyJsonToOtherSection (int section, const std::vector<Vexla::PatternData>& patterns, const juce::String& name);

    // Dialogs, theme and display refresh
    void hideHelpDialog();
    void onHelpTelemetryToggled (bool enabled);
    void openSupportDialog();
    juce::String currentHostName();
    juce::String buildSupportSnapshot();
    void showHelpDialog();
    void onWelcomeCompleted (bool telemetryChosen);
    void sendOpenHeartbeat();
    void onThemeChanged();

    // Chip drag
    /** Shows the dragged chip's pattern over the section strip, on the tab or in the gap a drop
        would use (target kind 1 or 2, as the strip's drop target), else under the pointer. */
    void showPatternDragGhost (const Vexla::PatternData& pattern, juce::Point<int> screenPosition, int targetKind, int targetTab, int insertIndex);

    // Control-state sync
    void syncFillButton();
    void updateExportToggleIcon();
    void updateKitButton();
    void updateMuteIcons();
    void syncFromProcessor();
    void showUpdateNotice();
    /** Recolours every child and rebuilds the icons in the current theme. */
    void applyTheme();

    // The pending edit as far as saving and loading projects end it
    void endSectionEdit (bool restartHistory);

    // Project files, the project's saved state and the project library's actions
    juce::String writeProjectFile (const juce::String& name, const juce::String& description, const juce::File& target, bool overwriteAllowed);
    bool loadProjectFile (const juce::File& file);
    void showProjectOutcome (const ProjectOutcome& outcome);
    bool isProjectDirty();
    void markProjectSaved();
    /** Takes the open project and its saved song from the processor, where an earlier window left
        them or a host restore ended them; the first window takes the song as it finds it as the
        saved one. */
    void resumeProjectSession();
    /** The open project's file is gone: no project is open and no file holds the song. */
    void forgetCurrentProject();
    void publishProjectSession();
    /** Recomputes the dirty flag now and passes it on to the project library. */
    void updateProjectDirtyNow();
    void showProjectStatus (const juce::String& text, juce::Colour colour, bool isError);
    void showProjectLibrary();
    void refreshProjectLibraryEntries (const juce::File& selectedFile);
    void saveProjectAs (const juce::String& name, const juce::String& description);
    void saveProjectFile (const juce::String& name, const juce::String& description, const juce::File& target, bool targetExists);
    void runAfterProjectDirtyDecision (const juce::File& file);
    void showProjectDirtyDecision (const juce::File& file);
    /** A check, for a project question about to open (Overwrite, the unsaved-project question),
        that no song was installed from outside since: false, with the status on the line and in
        the library, once one was. */
    std::function<bool()> projectQuestionCheck();
    void loadProjectAndCloseLibrary (const juce::File& file);
    void deleteProjectFile (const juce::File& file);
    void openProjectsFolder();

    // 1
    trovik::ThemeAttachment themeAttachment;
    // 2, 3: the project file of the current song, the SHA-256 of its contents, its name and description
    juce::File currentProjectFile;
    juce::String currentProjectHash, currentProjectName, currentProjectDescription;
    // 4: the song as last saved or loaded; none when no file holds the song (the session's, kept
    // by the processor for the next window)
    std::optional<SongMode::SectionedProject> savedProjectState;
    juce::uint64 savedChangeCounter = 0;
    bool savedStateMatches = true;
    // 5 - 7
    UndoHistory undoHistory;
    std::unique_ptr<KeyboardFocusMouseListener> keyboardFocusListener;
    VexlaAudioProcessor& processor;
    // 8 - 20
    trovik::BrandTitle brandTitle;
    juce::OwnedArray<InstrumentRowComponent> instrumentRows;
    DrumGridComponent drumGrid;
    trovik::MidiFileSaveController midiSaveController;
    juce::OwnedArray<RowExportButton> rowExportButtons;
    std::unique_ptr<RowExportButton> allRowsExportButton;
    std::unique_ptr<juce::DrawableButton> individualExportToggle;
    std::unique_ptr<juce::TextButton> helpButton;
    std::unique_ptr<juce::TextButton> presetHistoryButton;
    std::unique_ptr<juce::TextButton> resetButton;
    std::unique_ptr<juce::TextButton> fillButton;
    std::unique_ptr<HelpComponent> helpDialog;
    std::unique_ptr<trovik::SupportDialog> supportDialog;
    std::unique_ptr<trovik::WelcomeDialog> welcomeDialog;
    std::unique_ptr<PresetSelectOverlay> presetSelectOverlay;
    // 21 - 26: per-row export buttons shown instead of the mute buttons
    bool showIndividualExports = false;
    std::unique_ptr<juce::Drawable> exportToggleIcon, exportToggleActiveIcon;
    juce::OwnedArray<juce::DrawableButton> muteButtons;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> muteAttachments;
    std::unique_ptr<juce::Drawable> unmutedIcon, mutedIcon;
    std::array<int, EditorLayout::rowCount> paintedMuteStates{-1, -1, -1, -1, -1, -1};
    // 27 - 31
    std::unique_ptr<juce::TextButton> octaveUpButton, octaveDownButton;
    juce::Label octaveLabel;
    juce::TextButton kitButton;
    std::unique_ptr<DeviceProfileOverlay> kitOverlay;
    juce::Label statusLabel;
    // 32 - 37
    juce::String hoverText;
    juce::uint32 statusExpiryMs = 0;
    /** The wrapping millisecond counter and the high-resolution time the status line and the
        playhead read; tests replace them. */
    std::function<juce::uint32()> millisecondCounter = []
    { return juce::Time::getMillisecondCounter(); };
    std::function<double()> highResolutionMs = []
    { return juce::Time::getMillisecondCounterHiRes(); };
    juce::Rectangle<int> headerSeparatorArea, controlPanelArea, rowsPanelArea, leftFooterArea, rightFooterArea, statusBarArea, statusTextArea;
    int fillButtonState = -1;
    bool projectDirty = false;
    trovik::KeyboardNavigationFocus::Tracker focusTracker;
    juce::uint32 lastDirtyCheckMs = 0;
    /** How many layouts have run; start-up must not lay the window out twice without need. */
    int layoutPasses = 0;
    // 38 - 43: the section knobs
    juce::Slider humanizeSlider;
    juce::Label humanizeLabel, humanizeValueLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> humanizeAttachment;
    juce::Slider driftSlider;
    juce::Label driftLabel, driftValueLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> driftAttachment;
    SpeedSliderLookAndFeel speedSliderLookAndFeel;
    EditorButtonLookAndFeel editorButtonLookAndFeel;
    /** The recent-presets menu, which draws with the editor's look: it goes first. */
    trovik::PopupMenuGuard presetHistoryMenu;
    juce::Slider speedSlider;
    juce::Label speedLabel, speedValueLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> speedAttachment;
    juce::Slider chaosSlider;
    juce::Label chaosLabel, chaosValueLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> chaosAttachment;
    // 44 - 50: the song area
    trovik::SmoothViewport songRowViewport;
    std::unique_ptr<SongRowComponent> songRow;
    std::unique_ptr<juce::TextButton> projectsButton, jsonButton, writeButton, revertButton;
    std::unique_ptr<SongJsonOverlay> jsonOverlay;
    std::unique_ptr<ProjectLibraryOverlay> projectLibrary;
    std::unique_ptr<ProjectDirtyOverlay> projectDirtyOverlay;
    juce::Label sectionsLabel;
    AutoAdvanceButton autoAdvanceButton;
    std::unique_ptr<SectionStripComponent> sectionStrip;
    juce::Label patternsLabel;
    std::unique_ptr<ChainNameOverlay> chainNameOverlay;
    std::unique_ptr<ConfirmationOverlay> confirmationOverlay;
    std::unique_ptr<PatternDragGhost> dragGhost;
    // 51: the section-edit state
    bool loadingChainPattern = false;
    bool applyingUndoSnapshot = false;
    std::pair<int, int> followedPlayPosition{-1, -1};
    int lastSectionIndex = -1;
    std::unique_ptr<juce::VBlankAttachment> vblankAttachment;
    juce::uint64 seenRestoreCounter = 0, seenChangeCounter = 0, seenKitSelections = 0, seenKitChanges = 0;
    /** The section the JSON view was last opened on, with its chain and stateRestoreCounter. */
    SectionChainQuestion jsonViewAsked;
    std::optional<SongMode::SectionedProject> sectionEditBaseline;
    std::map<std::pair<int, int>, Vexla::PatternData> chipBasePatterns;
    /** The section whose chain a choice in mode -4 replaces (-1 when none), and the undo state
        taken right after a new section was added, so that choosing its pattern joins that step. */
    int chooserTargetSection = -1;
    std::optional<PatternUndoSnapshot> sectionAddedSnapshot;
    // 52 - 54
    FillModeButtonLookAndFeel fillModeButtonLookAndFeel;
    ContentWrapper contentWrapper;
    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;
    std::unique_ptr<trovik::EditorScaling> zoomControl;
    std::unique_ptr<trovik::OpenGLRendering> openGLButton;
    std::unique_ptr<trovik::ThemeMenu> themeMenu;
    std::unique_ptr<trovik::DisplayMenu> displayMenu;
    /** An idle window makes no traffic of its own that would make JUCE read its events. */
    trovik::WaitingWindowEvents waitingWindowEvents{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexlaAudioProcessorEditor)
};
