/*
 * Places everything in a fixed logical coordinate space and lets one transform on the content
 * wrapper scale it to the window. A resize sets that transform, then layoutChildren measures texts
 * and asks which controls exist, EditorLayout computes the rectangles from those inputs, and
 * applyLayout hands them out. Because the inputs are gathered anew on each pass, a control that
 * appears or a chain that grows takes effect at the next pass.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "editor/ChainNameOverlay.h"
#include "editor/ConfirmationOverlay.h"
#include "editor/ProjectDirtyOverlay.h"

void VexlaAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Seen only where the scaled content does not cover the window.
    g.fillAll (trovik::theme::roleColour (trovik::theme::role::base));
}

void VexlaAudioProcessorEditor::resized()
{
    // The zoom control hears of the new size first, because makeLayoutInputs reads its scale later
    // in this same call.
    if (zoomControl != nullptr)
        zoomControl->editorResized();

    // The width alone decides the scale: a host that imposes another height gets a band of the
    // editor's own background below or a cut-off bottom, never a distorted window.
    const auto scale = (float)getWidth() / (float)EditorLayout::logicalWidth;
    contentWrapper.setTransform (juce::AffineTransform::scale (scale));
    // The bounds stay at the logical size whatever the window measures. A window twice as wide as
    // logicalWidth gives a scale of 2, while the children keep the same coordinates.
    contentWrapper.setBounds (0, 0, EditorLayout::logicalWidth, EditorLayout::logicalHeight);

    layoutChildren();

    if (resizeCorner != nullptr)
    {
        const auto size = EditorLayout::resizeCornerSize;
        // The corner is placed with the window's real size, not the logical one, so it stays at
        // the bottom right edge at any scale.
        resizeCorner->setBounds (getWidth() - size, getHeight() - size, size, size);
        resizeCorner->toFront (false);
    }

    // This comes last, so that a visible welcome dialog is raised again after the steps above have
    // reordered components.
    if (welcomeDialog != nullptr && welcomeDialog->isVisible())
        welcomeDialog->toFront (true);
}

void VexlaAudioProcessorEditor::layoutChildren()
{
    ++layoutPasses;
    auto inputs = makeLayoutInputs();
    if (displayMenu != nullptr)
    {
        // The display menu stands in for the zoom control, the theme menu and the OpenGL switch;
        // it and its theme button share the theme button's font.
        displayMenu->attachToHeader();
        // The texts are measured with the font the look and feel gives at the status control
        // height, so the computed widths fit what is drawn.
        auto& themeButton = displayMenu->getThemeButton();
        const auto font = themeButton.getLookAndFeel().getTextButtonFont (themeButton, EditorLayout::statusControlHeight);
        inputs.displayMenuTextWidth = font.getStringWidthFloat (displayMenu->getButtonText());
        inputs.themeButtonTextWidth = font.getStringWidthFloat (themeButton.getButtonText());
    }
    applyLayout (EditorLayout (inputs));
}

EditorLayoutInputs VexlaAudioProcessorEditor::makeLayoutInputs() const
{
    // A control that does not exist leaves its default or a false flag, and a missing song row
    // counts as a chain of length 0.
    EditorLayoutInputs inputs;
    if (zoomControl != nullptr)
        inputs.zoomFactor = (float)zoomControl->getScale();
    inputs.titleWidth = brandTitle.getPreferredWidth ((float)EditorLayout::titleHeight);
    inputs.hasHelpButton = helpButton != nullptr;
    inputs.hasJsonButton = jsonButton != nullptr;
    inputs.hasIndividualExportToggle = individualExportToggle != nullptr;
    inputs.chainLength = songRow != nullptr ? songRow->getChainLength() : 0;
    return inputs;
}

void VexlaAudioProcessorEditor::applyLayout (const EditorLayout& layout)
{
    // Optional children go through this helper, so a missing one is skipped while its rectangle is
    // still computed.
    const auto place = [] (juce::Component* child, juce::Rectangle<int> bounds)
    {
        if (child != nullptr)
            child->setBounds (bounds);
    };

    brandTitle.setBounds (layout.brandTitle);
    place (helpButton.get(), layout.helpButton);
    place (jsonButton.get(), layout.jsonButton);
    place (projectsButton.get(), layout.projectsButton);

    headerSeparatorArea = layout.headerSeparatorArea;
    // The areas are kept as members because they are needed after the pass: the drag ghost, for
    // one, takes controlPanelArea as its song area.
    controlPanelArea = layout.controlPanelArea;
    rowsPanelArea = layout.rowsPanelArea;
    leftFooterArea = layout.leftFooterArea;
    rightFooterArea = layout.rightFooterArea;
    statusBarArea = layout.statusBarArea;
    statusTextArea = layout.statusTextArea;

    if (sectionStrip != nullptr)
    {
        sectionsLabel.setBounds (layout.sectionsLabel);
        autoAdvanceButton.setBounds (layout.autoAdvanceButton);
        place (writeButton.get(), layout.writeButton);
        sectionStrip->setBounds (layout.sectionStrip);
    }

    if (songRow != nullptr)
    {
        patternsLabel.setBounds (layout.patternsLabel);
        place (revertButton.get(), layout.revertButton);
        songRowViewport.setBounds (layout.songRowViewport);
        // Only the size is set. The row's position within the viewport is its scroll offset, and
        // setting full bounds here would disturb it.
        songRow->setSize (layout.songRowWidthInViewport, EditorLayout::songRowHeight);
    }

    if (displayMenu != nullptr)
    {
        displayMenu->setBounds (layout.displayMenu);
        displayMenu->getThemeButton().setBounds (layout.themeButton);
    }

    // The status line is placed by the status display once it has text.
    statusLabel.setBounds ({});
    statusLabel.toFront (false);

    place (individualExportToggle.get(), layout.individualExportToggle);
    place (allRowsExportButton.get(), layout.allRowsExportButton);
    kitButton.setBounds (layout.kitButton);

    // Each triple must list the name label, the value label and the slider in that order, because
    // the loop below assigns the cells by position.
    const std::array<std::pair<EditorLayout::KnobColumn, std::array<juce::Component*, 3>>, EditorLayout::knobCount> knobs{{
        {EditorLayout::speedKnob, {&speedLabel, &speedValueLabel, &speedSlider}},
        {EditorLayout::humanizeKnob, {&humanizeLabel, &humanizeValueLabel, &humanizeSlider}},
        {EditorLayout::driftKnob, {&driftLabel, &driftValueLabel, &driftSlider}},
        {EditorLayout::chaosKnob, {&chaosLabel, &chaosValueLabel, &chaosSlider}},
    }};
    for (const auto& [column, parts] : knobs)
    {
        const auto& cells = layout.knobs[(size_t)column];
        parts[0]->setBounds (cells.name);
        parts[1]->setBounds (cells.value);
        parts[2]->setBounds (cells.knob);
    }

    drumGrid.setBounds (layout.drumGrid);
    for (int i = 0; i < EditorLayout::rowCount; ++i)
    {
        place (instrumentRows[i], layout.instrumentRows[(size_t)i]);
        if (auto* exportButton = rowExportButtons[i])
        {
            exportButton->setBounds (layout.rowExportButtons[(size_t)i]);
            // Export and mute buttons are shown by the same flag with opposite sense, so a row
            // shows one or the other, not both.
            exportButton->setVisible (showIndividualExports);
        }
        if (auto* mute = muteButtons[i])
        {
            mute->setBounds (layout.muteButtons[(size_t)i]);
            mute->setVisible (!showIndividualExports);
        }
    }

    // Visible overlays cover the whole window, later ones in front; hidden ones keep their bounds.
    juce::Component* const overlays[] = {jsonOverlay.get(), projectLibrary.get(), projectDirtyOverlay.get(), presetSelectOverlay.get(),
                                         helpDialog.get(), supportDialog.get(), welcomeDialog.get(), kitOverlay.get(),
                                         chainNameOverlay.get(), confirmationOverlay.get()};
    // The array order is the stacking order: each visible overlay is raised above the ones before
    // it, so a visible confirmation ends up in front of the other overlays.
    for (auto* overlay : overlays)
    {
        if (overlay != nullptr && overlay->isVisible())
        {
            overlay->setBounds (layout.overlayArea);
            overlay->toFront (true);
        }
    }
}
