#include "editor/VexlaAudioProcessorEditor.h"

#include "editor/PatternDragGhost.h"

namespace
{
constexpr const char* settingsFolder = "TROVIK/Vexla";
constexpr int openHeartbeatDelayMs = 250;

trovik::EditorScalingConfig zoomConfig()
{
    trovik::EditorScalingConfig config;
    config.logicalWidth = EditorLayout::logicalWidth;
    config.logicalHeight = EditorLayout::logicalHeight;
    config.minimumScale = 0.5;
    config.maximumScale = 2.0;
    config.defaultScale = 1.0;
    config.resizableLogicalSize = false;
    return config;
}
} // namespace

void VexlaAudioProcessorEditor::moveChildrenIntoWrapper()
{
    // Its size never changes (zoom is its transform); given now, before it has an owner to lay
    // out, the window's first resize lays the children out once, not twice.
    contentWrapper.setBounds (0, 0, EditorLayout::logicalWidth, EditorLayout::logicalHeight);
    contentWrapper.setOwner (this);
    addAndMakeVisible (contentWrapper);

    juce::Array<juce::Component*> children;
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* child = getChildComponent (i); child != &contentWrapper)
            children.add (child);

    // Top-most first, each on top of the last: what was in front in the editor ends up behind.
    for (auto* child : children)
        contentWrapper.addChildComponent (child);

    // The host is always on top, so it stays above everything added to the wrapper later.
    contentWrapper.addAndMakeVisible (contentWrapper.popupHost);
}

void VexlaAudioProcessorEditor::addViewControls()
{
    dragGhost = std::make_unique<PatternDragGhost>();
    dragGhost->setInterceptsMouseClicks (false, false);
    contentWrapper.addChildComponent (*dragGhost);

    setResizable (true, false);

    auto& constrainer = *getConstrainer();
    zoomControl = std::make_unique<trovik::EditorScaling> (*this, constrainer, settingsFolder, zoomConfig());
    contentWrapper.addChildComponent (*zoomControl);

    openGLButton = std::make_unique<trovik::OpenGLRendering> (*this, settingsFolder);
    contentWrapper.addChildComponent (*openGLButton);

    themeMenu = std::make_unique<trovik::ThemeMenu> (settingsFolder, juce::File());
    themeMenu->setComponentID ("themeMenu");
    contentWrapper.addChildComponent (*themeMenu);

    displayMenu = std::make_unique<trovik::DisplayMenu> (*zoomControl, *themeMenu, openGLButton.get());
    contentWrapper.addAndMakeVisible (*displayMenu);

    resizeCorner = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (*resizeCorner);
}

void VexlaAudioProcessorEditor::startUp()
{
    // Gives the window its first size, and so its first layout.
    zoomControl->initialise();
    openGLButton->applyStoredPreference();
    applyTheme();
    themeAttachment.onThemeChanged = [this]
    { onThemeChanged(); };
    processor.updateChecker.addChangeListener (this);
    showUpdateNotice();
    helpDialog->setTelemetryToggle (processor.telemetryClient.isTelemetryEnabled());

    welcomeDialog->setBounds (0, 0, EditorLayout::logicalWidth, EditorLayout::logicalHeight);
    if (welcomeDialog->showIfNeeded())
        layoutChildren();

    juce::Timer::callAfterDelay (openHeartbeatDelayMs, [editor = juce::Component::SafePointer<VexlaAudioProcessorEditor> (this)]
                                 {
                                     if (editor != nullptr)
                                         editor->sendOpenHeartbeat(); });

    resumeProjectSession();
    restartUndoHistory();

    // The present state is no outside change for the timer.
    seenRestoreCounter = processor.stateRestoreCounter.load();
    seenChangeCounter = processor.externalChangeCounter.load();
    // The kit may have changed while no window was open.
    loadRowsForActiveKit();
    lastSectionIndex = processor.editEngine.getCurrentSectionIndex();

    vblankAttachment.reset();
    vblankAttachment = std::make_unique<juce::VBlankAttachment> (this, [this]
                                                                 { updatePlayheadOnVBlank(); });
}
