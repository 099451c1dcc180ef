/*
 * Builds the plug-in window, wires its parts together and takes them down again. Rows, knobs, the
 * section strip, the song row, overlays and dialogs report through callbacks that capture the
 * editor, whose handlers work with the processor. Knobs and mutes are tied to the parameter tree
 * by attachments, so their values need no copying here. The basic controls are made first, then
 * the song area, overlays and dialogs. The processor outlives the window: a pending section edit
 * is picked up from it at construction, and the destructor must withdraw whatever the processor
 * could still call.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "editor/ChainNameOverlay.h"
#include "editor/ConfirmationOverlay.h"
#include "editor/KnobValueText.h"
#include "editor/PatternDragGhost.h"
#include "editor/ProjectDirtyOverlay.h"
#include "profile_editor/ProcessorKitCallbacks.h"
#include "trovik/services/ServiceEndpoints.h"
#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"

namespace
{
constexpr int timerHz = 30;
// Indexed by instrument row, so the order must follow the Vexla::Instrument values that
// addInstrumentRows casts from the same index.
constexpr const char* muteParameterIds[] = {"muteBD", "muteSN", "muteD1", "muteD2", "muteCH", "muteOH"};
constexpr int songRowScrollBarThickness = 6;
constexpr const char* welcomeMessage = "Vexla turns drum patterns into editable song sections. MIDI only. "
                                       "Place it before an instrument. Use ? for details.";

// The false argument limits the listener to events on the child itself; events on components
// nested inside it are not reported to the editor.
void addClickableListenedTo (juce::Component& child, juce::Component& editor)
{
    child.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    child.addMouseListener (&editor, false);
}

/** A text button named and labelled with the text, shown in the editor, whose hover hints see it. */
std::unique_ptr<juce::TextButton> showListenedButton (const juce::String& text, juce::Component& editor)
{
    auto button = std::make_unique<juce::TextButton> (text);
    editor.addAndMakeVisible (*button);
    addClickableListenedTo (*button, editor);
    return button;
}
} // namespace

// Called inside the themeAttachment initialiser, so the accent role is set and its colour
// refreshed before the attachment is constructed. It returns the editor only so that it can stand
// in that argument. The accent lives in the theme's shared state, not in this window.
juce::Component& VexlaAudioProcessorEditor::withEditorAccent (juce::Component& editor)
{
    trovik::theme::getState().accentRole = trovik::theme::role::teal;
    trovik::theme::refreshAccentColour();
    return editor;
}

VexlaAudioProcessorEditor::VexlaAudioProcessorEditor (VexlaAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      themeAttachment (withEditorAccent (*this)),
      processor (p),
      brandTitle ("Vexla"),
      drumGrid (p),
      midiSaveController (trovik::MidiFileSaveController::Backend{}),
      focusTracker (*this)
{
    // Knobs, labels, the song-row viewport, the captions and the wrapper are members built above;
    // here they get what is not a constructor argument.
    autoAdvanceButton.setButtonText ("Auto-Advance");
    // JUCE flips the toggle state before it runs onClick, so toggleAutoAdvance finds the button
    // already in its new state.
    autoAdvanceButton.setClickingTogglesState (true);
    autoAdvanceButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The looks get their theme colours before any component is given one of them. Children
    // without a look of their own inherit the editor's, so setting it on the editor is enough for
    // most controls.
    trovik::theme::applyToLookAndFeel (editorButtonLookAndFeel);
    trovik::theme::applyToLookAndFeel (speedSliderLookAndFeel);
    trovik::theme::applyToLookAndFeel (fillModeButtonLookAndFeel);
    setLookAndFeel (&editorButtonLookAndFeel);
    setWantsKeyboardFocus (true);

    keyboardFocusListener = std::make_unique<KeyboardFocusMouseListener> (*this);
    // Unlike the hover listeners, this one is registered with true, so it also hears mouse events
    // from nested children. The editor does not own listeners added this way; the unique_ptr does,
    // and the destructor unregisters it.
    addMouseListener (keyboardFocusListener.get(), true);

    addAndMakeVisible (brandTitle);

    presetSelectOverlay = std::make_unique<PresetSelectOverlay>();
    addChildComponent (*presetSelectOverlay);

    // Makes a button that starts hidden, since addChildComponent does not show it. The caller must
    // store the returned pointer: the component tree does not own the button, and dropping it
    // would delete it.
    const auto makeHeaderButton = [this] (const juce::String& text, std::function<void()> onClick)
    {
        auto button = std::make_unique<juce::TextButton> (text);
        addChildComponent (*button);
        addClickableListenedTo (*button, *this);
        button->onClick = std::move (onClick);
        return button;
    };
    presetHistoryButton = makeHeaderButton (juce::String::fromUTF8 ("\xe2\x86\xba"), [this]
                                            { showPresetHistory(); });
    resetButton = makeHeaderButton ("Reset", [this]
                                    { resetPatternToBase(); });
    fillButton = makeHeaderButton ("Fill", [this]
                                   { toggleFillMode(); });
    fillButton->setLookAndFeel (&fillModeButtonLookAndFeel);
    // A click runs toggleFillMode only; the button does not flip its own toggle state, so it
    // cannot get ahead of the fill mode.
    fillButton->setClickingTogglesState (false);
    syncFillButton();

    addInstrumentRows();

    addAndMakeVisible (drumGrid);
    drumGrid.addMouseListener (this, false);
    drumGrid.onEdit = [this]
    { onGridEdited(); };
    drumGrid.onHoverText = [this] (const juce::String& text)
    { setHoverHintFromGrid (text); };

    allRowsExportButton = std::make_unique<RowExportButton> (processor, -2, [this] (const juce::String& text)
                                                             { setHoverHintFromAllRowsExport (text); });
    allRowsExportButton->onSaveToDisk = [this] (const juce::File& file, const juce::String& label)
    { saveAllRowsExport (file, label); };
    allRowsExportButton->onStatus = [this] (const juce::String& text)
    { showAllRowsExportStatus (text); };
    addAndMakeVisible (*allRowsExportButton);

    individualExportToggle = std::make_unique<juce::DrawableButton> ("IndividualExportToggle", juce::DrawableButton::ImageOnButtonBackground);
    addClickableListenedTo (*individualExportToggle, *this);
    individualExportToggle->onClick = [this]
    { toggleIndividualExports(); };
    updateExportToggleIcon();
    addAndMakeVisible (*individualExportToggle);

    helpButton = std::make_unique<juce::TextButton> ("?");
    addAndMakeVisible (*helpButton);
    helpButton->setTooltip ("Open Help & Privacy dialog");
    addClickableListenedTo (*helpButton, *this);
    helpButton->onClick = [this]
    { openHelpDialog(); };

    octaveUpButton = makeHeaderButton ("+", [this]
                                       { shiftOctaveUp(); });
    octaveDownButton = makeHeaderButton ("-", [this]
                                         { shiftOctaveDown(); });

    addChildComponent (octaveLabel);
    octaveLabel.setText (KnobValueText::octave (processor.editEngine.octaveOffset.load()), juce::dontSendNotification);
    octaveLabel.setJustificationType (juce::Justification::centred);

    // Works on the rows made by addInstrumentRows, so it has to come after that call.
    for (auto* row : instrumentRows)
        row->rebuildSelectorItems();

    addAndMakeVisible (kitButton);
    kitButton.setComponentID ("deviceProfileButton");
    kitButton.setTitle ("MIDI kit library");
    kitButton.setTooltip ("Browse MIDI kits, load an output mapping, or choose Edit kit to modify it");
    addClickableListenedTo (kitButton, *this);
    updateKitButton();
    kitButton.onClick = [this]
    { openKitBrowser(); };

    if (kitOverlay == nullptr)
    {
        kitOverlay = std::make_unique<DeviceProfileOverlay> (makeKitCallbacks());
        addChildComponent (*kitOverlay);
        kitOverlay->onKitChanged = [this]
        { onKitChanged(); };
    }
    updateMuteIcons();

    addAndMakeVisible (statusLabel);
    statusLabel.setFont (juce::Font (12.5f, juce::Font::plain));
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    // Neither the label nor its children take clicks, so the mouse reaches whatever lies beneath
    // the status text.
    statusLabel.setInterceptsMouseClicks (false, false);
    statusLabel.addMouseListener (this, false);

    addKnob (humanizeSlider, humanizeLabel, humanizeValueLabel, humanizeAttachment, {"humanize", "HUMANIZE", KnobValueText::humanize (processor.humanizeValue), nullptr, [this]
                                                                                     { onHumanizeChanged(); }});
    addKnob (driftSlider, driftLabel, driftValueLabel, driftAttachment, {"drift", "DRIFT", KnobValueText::percent (processor.driftValue), nullptr, [this]
                                                                         { onDriftChanged(); }});
    // The speed value pointer may be null, in which case the label starts from 0 instead of
    // reading through it.
    const auto speed = processor.speedValue != nullptr ? processor.speedValue->load() : 0.0f;
    addKnob (speedSlider, speedLabel, speedValueLabel, speedAttachment, {"speed", "SPEED", KnobValueText::speed (speed), &speedSliderLookAndFeel, [this]
                                                                         { onSpeedChanged(); }});
    addKnob (chaosSlider, chaosLabel, chaosValueLabel, chaosAttachment, {"chaos", "CHAOS", KnobValueText::percent (processor.chaosValue), nullptr, [this]
                                                                         { onChaosChanged(); }});

    // Timer callbacks run on the message thread, which this constructor is occupying, so no tick
    // arrives before the components created below exist.
    startTimerHz (timerHz);

    addAndMakeVisible (sectionsLabel);
    sectionsLabel.setText ("SECTIONS", juce::dontSendNotification);
    sectionsLabel.setFont (juce::Font (9.0f, juce::Font::plain));
    sectionsLabel.setJustificationType (juce::Justification::centredRight);

    addAndMakeVisible (autoAdvanceButton);
    autoAdvanceButton.setTitle ("Auto-Advance section playback");
    autoAdvanceButton.addMouseListener (this, false);
    autoAdvanceButton.onClick = [this]
    { toggleAutoAdvance(); };

    // JUCE puts a newly added child above its earlier siblings, so this order stacks the overlays
    // over the song area and the dialogs over the overlays.
    addSongArea();
    addOverlays();
    addDialogs();
    moveChildrenIntoWrapper();
    addViewControls();
    startUp();
}

VexlaAudioProcessorEditor::~VexlaAudioProcessorEditor()
{
    // Cut every path back into the editor first; the processor keeps running.
    processor.sectionSelectCallback = nullptr;
    vblankAttachment.reset();
    displayMenu.reset();
    themeMenu.reset();
    openGLButton.reset();
    midiSaveController.cancel();
    // The listener must be unregistered while the object is still alive, because the component
    // holds only a plain pointer to it.
    removeMouseListener (keyboardFocusListener.get());
    // The look is a member of the editor and is destroyed after this body. JUCE requires that no
    // component still uses a look when it goes, so the editor lets go of it here.
    setLookAndFeel (nullptr);

    // The kit overlay goes before the confirmation overlay, which its openMessage hook reaches
    // through the editor.
    kitOverlay.reset();
    presetSelectOverlay.reset();
    projectDirtyOverlay.reset();
    projectLibrary.reset();
    jsonOverlay.reset();
    confirmationOverlay.reset();
    sectionStrip.reset();
    stopTimer();
    statusLabel.removeMouseListener (this);
    // The update checker belongs to the processor and lives on after the window, so a listener
    // left registered would be called on a destroyed editor.
    processor.updateChecker.removeChangeListener (this);
    helpDialog.reset();

    allRowsExportButton.reset();
    // Their menus draw with the editor's look, which goes before them.
    rowExportButtons.clear();
    // The rows themselves last until the members are destroyed, so an open selector menu is closed
    // here, while the look it draws with still exists.
    for (auto* row : instrumentRows)
        row->getSelector().hidePopup();
    individualExportToggle.reset();
    helpButton.reset();
    presetHistoryButton.reset();
    resetButton.reset();
    // Both controls were given a look of their own, which clearing the editor's look does not
    // remove. The fill button must be detached before its reset, as the pointer is null
    // afterwards.
    speedSlider.setLookAndFeel (nullptr);
    fillButton->setLookAndFeel (nullptr);
    fillButton.reset();
    octaveUpButton.reset();
    octaveDownButton.reset();
}

// Creates the section strip, the Write and Revert buttons and the song row, then restores the
// display of any pending edit. The strip and the row only report indices and positions; changes to
// the song are made by the editor's handlers, which the callbacks reach through the captured
// pointer.
void VexlaAudioProcessorEditor::addSongArea()
{
    sectionStrip = std::make_unique<SectionStripComponent>();
    addAndMakeVisible (*sectionStrip);
    sectionStrip->onRepeatCountChosen = [this] (int section, int repeats)
    { setSectionRepeats (section, repeats); };
    sectionStrip->onSectionChosen = [this] (int section)
    { selectSectionFromStrip (section); };
    // This one is set on the processor, not on the strip: a section chosen from outside the window
    // takes its own path, apart from a click in the strip. Because the processor outlives the
    // editor, the destructor clears it first.
    processor.sectionSelectCallback = [this] (int section)
    { selectSectionFromOutside (section); };
    sectionStrip->onSectionMoved = [this] (int from, int insertIndex)
    { moveSection (from, insertIndex); };
    sectionStrip->onAddSection = [this]
    { addSection(); };
    sectionStrip->onRenameSection = [this] (int section)
    { renameSection (section); };
    sectionStrip->onDuplicateSection = [this] (int section)
    { duplicateSection (section); };
    sectionStrip->onClearSection = [this] (int section)
    { clearSectionToOnePattern (section); };
    sectionStrip->onDeleteSection = [this] (int section)
    { confirmDeleteSection (section); };
    sectionStrip->onSectionQuestion = [this] (int section)
    { return questionCheck (section); };

    writeButton = showListenedButton ("Write", *this);
    writeButton->onClick = [this]
    { writeSectionButton(); };
    revertButton = showListenedButton ("Revert", *this);
    revertButton->onClick = [this]
    { revertSectionButton(); };

    addAndMakeVisible (patternsLabel);
    patternsLabel.setText ("PATTERNS", juce::dontSendNotification);
    patternsLabel.setFont (juce::Font (9.0f, juce::Font::plain));
    patternsLabel.setJustificationType (juce::Justification::centredRight);
    patternsLabel.addMouseListener (this, false);

    songRow = std::make_unique<SongRowComponent>();
    // The false argument leaves ownership with the songRow pointer; with true the viewport would
    // delete the row as well.
    songRowViewport.setViewedComponent (songRow.get(), false);
    // Only the horizontal bar may appear. The last two arguments keep the view from scrolling in a
    // direction that has no bar.
    songRowViewport.setScrollBarsShown (false, true, false, false);
    songRowViewport.setScrollBarThickness (songRowScrollBarThickness);
    // Chips are themselves dragged, to be moved or dropped on a section, so a drag must not scroll
    // the row at the same time.
    songRowViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    addAndMakeVisible (songRowViewport);
    songRow->setVisible (true);
    songRow->onChipChosen = [this] (int chip)
    { selectChainChip (chip); };
    songRow->onBeforeChainEdit = [this]
    { prepareChainEdit(); };
    songRow->onChainEdited = [this]
    { onChainChanged(); };
    songRow->onAddPattern = [this]
    { openPatternChooser(); };
    songRow->onChipDragMove = [this] (int chip, juce::Point<int> screenPosition)
    { highlightDropSection (chip, screenPosition); };
    songRow->onChipDropOutside = [this] (int chip, juce::Point<int> screenPosition)
    { return dropChipOnSection (chip, screenPosition); };
    songRow->onChipDragEnd = [this]
    { endChipDrag(); };
    songRow->onRenameChip = [this] (int chip)
    { renameChainPattern (chip); };
    songRow->onSaveChipAsUserPattern = [this] (int chip)
    { saveChipAsUserPattern (chip); };
    songRow->onReplaceChip = [this] (int chip)
    { replaceChainPattern (chip); };
    songRow->onDeleteAll = [this]
    { chooseOnePatternForChain(); };
    // The current section is read when the row asks, not when this is wired, so the check concerns
    // the section that is current at that moment.
    songRow->onChipQuestion = [this] (int chip)
    { return questionCheck (processor.editEngine.getCurrentSectionIndex(), chip); };

    // A section edit left pending by an earlier window of this processor carries on here.
    refreshSongRow();
    bool editPending = false;
    {
        // The baseline and the dirty flag are copied under one hold of the lock, so they describe
        // the same moment. The inner scope releases the lock before the update calls below run.
        const juce::ScopedLock selection (processor.selectionLock);
        sectionEditBaseline = processor.dirtyProjectBaseline;
        editPending = processor.patternBufferDirty;
    }
    // Both are needed to resume an edit: a dirty flag without a baseline takes the plain branch,
    // as does a baseline without the flag.
    if (editPending && sectionEditBaseline.has_value())
        updateSectionEditState();
    else
        updateEditMarkers();
}

// Creates the overlays hidden and connects them to the editor, then adds the two buttons that open
// the JSON and project views. The JSON apply callbacks return their handler's result to the
// overlay, while the library's callbacks return nothing.
void VexlaAudioProcessorEditor::addOverlays()
{
    jsonOverlay = std::make_unique<SongJsonOverlay>();
    jsonOverlay->applyTheme();
    addChildComponent (*jsonOverlay);
    jsonOverlay->onPatternApplied = [this] (const Vexla::PatternData& pattern, const juce::String& name)
    { return applyJsonPattern (pattern, name); };
    jsonOverlay->onChainApplied = [this] (const SongMode::SongChain& chain, const juce::String& name)
    { return applyJsonChain (chain, name); };
    jsonOverlay->onProjectApplied = [this] (const SongMode::SectionedProject& project)
    { return applyJsonProject (project); };

    projectLibrary = std::make_unique<ProjectLibraryOverlay>();
    addChildComponent (*projectLibrary);
    projectLibrary->onSaveProject = [this] (const juce::String& name, const juce::String& description)
    { saveProjectAs (name, description); };
    // Loading does not start directly: the file first goes through runAfterProjectDirtyDecision,
    // whereas saving and deleting go straight to their handlers.
    projectLibrary->onLoadProject = [this] (const juce::File& file)
    { runAfterProjectDirtyDecision (file); };
    projectLibrary->onDeleteProject = [this] (const juce::File& file)
    { deleteProjectFile (file); };
    projectLibrary->onOpenProjectsFolder = [this]
    { openProjectsFolder(); };

    // These three overlays get no callbacks here. The confirmation overlay also serves the kit
    // editor, whose hook was made earlier and therefore tests the pointer when it is used.
    projectDirtyOverlay = std::make_unique<ProjectDirtyOverlay>();
    addChildComponent (*projectDirtyOverlay);
    chainNameOverlay = std::make_unique<ChainNameOverlay>();
    addChildComponent (*chainNameOverlay);
    confirmationOverlay = std::make_unique<ConfirmationOverlay>();
    addChildComponent (*confirmationOverlay);

    jsonButton = showListenedButton ("{}", *this);
    projectsButton = showListenedButton ("Projects", *this);
    projectsButton->onClick = [this]
    { showProjectLibrary(); };
    jsonButton->onClick = [this]
    { openProjectJson(); };
}

// Creates the help, support and welcome dialogs, all hidden. Help leads to support through
// onContactSupport, and closing support shows help again, so the user returns to where they
// started.
void VexlaAudioProcessorEditor::addDialogs()
{
    helpDialog = std::make_unique<HelpComponent>();
    // Without a bridge the dialog receives an empty instance id, so a null mcpBridge is a valid
    // state here.
    helpDialog->setMcpInstanceId (processor.mcpBridge != nullptr ? processor.mcpBridge->getInstanceId() : juce::String());
    helpDialog->onClose = [this]
    { hideHelpDialog(); };
    helpDialog->onTelemetryChanged = [this] (bool enabled)
    { onHelpTelemetryToggled (enabled); };
    helpDialog->onContactSupport = [this]
    { openSupportDialog(); };
    addChildComponent (*helpDialog);

    const auto& telemetry = processor.telemetryClient.getConfig();
    trovik::SupportDialog::Config support;
    support.productId = "vexla";
    support.productName = "Vexla";
    support.version = telemetry.version;
    support.pluginFormat = telemetry.pluginFormat;
    support.attachProjectText = "Include current project JSON";
    support.endpointUrl = trovik::services::getSupportEndpointUrl();
    // The host name is supplied as a function and read when the dialog asks for it, while the
    // version and plug-in format are copied now.
    support.dawNameProvider = [this]
    { return currentHostName(); };
    // The settings are moved into the dialog, so support must be complete before this line and not
    // be read after it. The project snapshot is set on the dialog itself and is built only on
    // request.
    supportDialog = std::make_unique<trovik::SupportDialog> (std::move (support));
    supportDialog->projectJsonProvider = [this]
    { return buildSupportSnapshot(); };
    supportDialog->onClosed = [this]
    { showHelpDialog(); };
    addChildComponent (*supportDialog);

    trovik::WelcomeDialog::Config welcome;
    welcome.message = welcomeMessage;
    welcome.termsUrl = trovik::services::makeServiceUrl ("/terms");
    welcomeDialog = std::make_unique<trovik::WelcomeDialog> (processor.telemetryClient, std::move (welcome));
    welcomeDialog->onComplete = [this] (bool telemetryChosen)
    { onWelcomeCompleted (telemetryChosen); };
    addChildComponent (*welcomeDialog);
}

void VexlaAudioProcessorEditor::addInstrumentRows()
{
    // The index i stands for the instrument, the export row and the mute parameter at once.
    // EditorLayout::rowCount must therefore not exceed the six entries of muteParameterIds, or the
    // lookup below would read past the array.
    for (int i = 0; i < EditorLayout::rowCount; ++i)
    {
        auto* row = instrumentRows.add (std::make_unique<InstrumentRowComponent> ((Vexla::Instrument)i, processor.editEngine));
        row->onSoundChanged = [this]
        { onInstrumentRowChanged(); };
        addAndMakeVisible (*row);

        auto* exportButton = rowExportButtons.add (std::make_unique<RowExportButton> (processor, i, [this] (const juce::String& text)
                                                                                      { setHoverHintFromRowExport (text); }));
        exportButton->onSaveToDisk = [this] (const juce::File& file, const juce::String& label)
        { saveRowExport (file, label); };
        exportButton->onStatus = [this] (const juce::String& text)
        { showRowExportStatus (text); };
        addAndMakeVisible (*exportButton);
        // addAndMakeVisible has just shown the button, so this brings it back in line with the
        // current setting. Hidden export buttons still exist and need only be made visible later.
        exportButton->setVisible (showIndividualExports);

        auto* mute = muteButtons.add (std::make_unique<juce::DrawableButton> ("Mute", juce::DrawableButton::ImageOnButtonBackground));
        mute->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        mute->setClickingTogglesState (true);
        // A parameter the tree does not hold leaves the slot empty: the button toggles without effect.
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
        if (processor.parameters.getParameter (muteParameterIds[i]) != nullptr)
            attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters, muteParameterIds[i], *mute);
        // An empty attachment is added too, so that entry i of muteAttachments keeps matching
        // entry i of muteButtons.
        muteAttachments.add (std::move (attachment));
        mute->addMouseListener (this, false);
        addAndMakeVisible (*mute);
    }
}

// Sets up one knob with its name and value labels and ties it to its parameter. The caller passes
// in the attachment's owner, so the link lasts as long as that member; if the parameter does not
// exist, the owner is left as it was and the knob moves without changing a parameter.
void VexlaAudioProcessorEditor::addKnob (juce::Slider& slider, juce::Label& nameLabel, juce::Label& valueLabel,
                                         std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment,
                                         const KnobSettings& settings)
{
    addAndMakeVisible (slider);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // The built-in text box is switched off because valueLabel shows the value instead.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // A null look leaves the slider with the one it inherits from the editor; in the constructor
    // only the speed knob passes its own.
    if (settings.lookAndFeel != nullptr)
        slider.setLookAndFeel (settings.lookAndFeel);
    // The attachment moves the slider to the parameter's value as it is constructed. Since
    // onValueChange is assigned only afterwards, this first move does not run the handler, and the
    // label's first text has to come from settings.valueText.
    if (processor.parameters.getParameter (settings.parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, settings.parameterId, slider);
    slider.onValueChange = settings.onValueChange;
    slider.addMouseListener (this, false);

    addAndMakeVisible (nameLabel);
    nameLabel.setText (settings.name, juce::dontSendNotification);
    nameLabel.setFont (juce::Font (11.0f, juce::Font::plain));
    nameLabel.setJustificationType (juce::Justification::centredRight);

    addAndMakeVisible (valueLabel);
    valueLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    valueLabel.setJustificationType (juce::Justification::centredRight);
    valueLabel.setText (settings.valueText, juce::dontSendNotification);
}

// Builds the callbacks through which the kit overlay reaches the processor and this window. The
// hooks capture the editor, so they must not be used after it is gone; the overlay that holds them
// is reset in the destructor.
DeviceProfileOverlay::Callbacks VexlaAudioProcessorEditor::makeKitCallbacks()
{
    KitEditorWindowHooks hooks;
    // Even the kit that is already active: activating it resets the rows' sounds.
    hooks.kitActivated = [this]
    { reloadPatternForNewKit(); };
    // The kit editor's questions use the window's own card; it is built after the kit overlay.
    hooks.openMessage = [this] (juce::MessageBoxOptions options, std::function<void (int)> onResult)
    {
        // The pointer is tested at call time. Without a card the question is answered with 0 at
        // once, so the asker is not left waiting; an empty callback is skipped.
        if (confirmationOverlay != nullptr)
            confirmationOverlay->openMessage (options, std::move (onResult));
        else if (onResult)
            onResult (0);
    };
    return makeProcessorKitCallbacks (processor, std::move (hooks));
}
