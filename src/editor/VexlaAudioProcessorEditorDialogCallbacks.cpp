/*
 * Dialog requests arrive here and are answered from the processor's update checker, its telemetry
 * client and the edit engine's song. A dialog that does not exist is skipped, so these calls can
 * come at any point in the window's life. Opening the support dialog first hides the help dialog.
 * The support snapshot is built as text from the current song and has no effect on the song or its
 * file.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "bridge/PortableProject.h"
#include "library/ProjectFiles.h"
#include "trovik/core/JsonText.h"

// The help, support and welcome dialogs' callbacks, the opening heartbeat and the theme change.

namespace
{
// Stands in when the project has no name and no existing file to take one from.
constexpr const char* snapshotFallbackName = "Vexla Support Snapshot";

juce::Rectangle<int> wholeWindow()
{
    return {EditorLayout::logicalWidth, EditorLayout::logicalHeight};
}
} // namespace

void VexlaAudioProcessorEditor::openHelpDialog()
{
    if (helpDialog == nullptr)
        return;

    auto& checker = processor.updateChecker;
    // Without an update both fields are set to empty text, which replaces what an earlier opening
    // may have shown.
    if (checker.isUpdateAvailable())
        helpDialog->setUpdateInfo (checker.getLatestVersion(), checker.getDownloadUrl());
    else
        helpDialog->setUpdateInfo ({}, {});
    helpDialog->setVisible (true);
    helpDialog->toFront (true);
    // A layout pass skips hidden overlays, so the dialog takes its bounds here rather than relying
    // on the last pass.
    helpDialog->setBounds (wholeWindow());
}

void VexlaAudioProcessorEditor::hideHelpDialog()
{
    if (helpDialog != nullptr)
        helpDialog->setVisible (false);
}

void VexlaAudioProcessorEditor::showHelpDialog()
{
    if (helpDialog == nullptr)
        return;

    helpDialog->setVisible (true);
    helpDialog->toFront (true);
}

void VexlaAudioProcessorEditor::openSupportDialog()
{
    hideHelpDialog();
    if (supportDialog == nullptr)
        return;

    supportDialog->setBounds (wholeWindow());
    supportDialog->open ({});
}

juce::String VexlaAudioProcessorEditor::currentHostName()
{
    return processor.telemetryClient.getCurrentDaw();
}

// Returns empty text when the song fails validation, so a caller must handle an empty snapshot.
// The name comes from the project name, then the file name without its extension, then the
// fallback.
juce::String VexlaAudioProcessorEditor::buildSupportSnapshot()
{
    auto name = currentProjectName;
    if (name.isEmpty() && currentProjectFile.existsAsFile())
        name = currentProjectFile.getFileNameWithoutExtension();
    if (name.isEmpty())
        name = snapshotFallbackName;

    const auto project = songToVar (processor.editEngine);
    if (Vexla::validatePortableProject (project).failed())
        return {};

    const auto envelope = ProjectFiles::buildProjectEnvelope (ProjectFiles::newProjectId(), name, currentProjectDescription, project);
    return trovik::json::toText (envelope, trovik::json::Layout::oneLine, 15);
}

void VexlaAudioProcessorEditor::onHelpTelemetryToggled (bool enabled)
{
    auto& telemetry = processor.telemetryClient;
    telemetry.setTelemetryEnabled (enabled);
    // The toggle is set from what the client reports after the change, not from the requested
    // value, so it shows the state that took hold.
    if (helpDialog != nullptr)
        helpDialog->setTelemetryToggle (telemetry.isTelemetryEnabled());
    if (enabled)
        telemetry.sendDailyHeartbeatIfAllowed();
}

// The choice is not stored here: it only decides whether a heartbeat is attempted, while the help
// dialog's toggle follows the client's own state.
void VexlaAudioProcessorEditor::onWelcomeCompleted (bool telemetryChosen)
{
    auto& telemetry = processor.telemetryClient;
    if (helpDialog != nullptr)
        helpDialog->setTelemetryToggle (telemetry.isTelemetryEnabled());
    if (telemetryChosen)
        telemetry.sendDailyHeartbeatIfAllowed();
}

void VexlaAudioProcessorEditor::sendOpenHeartbeat()
{
    processor.telemetryClient.sendHeartbeatOnOpenIfAllowed();
}

void VexlaAudioProcessorEditor::onThemeChanged()
{
    applyTheme();
}
