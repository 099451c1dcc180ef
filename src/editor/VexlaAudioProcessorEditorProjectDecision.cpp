#include "editor/VexlaAudioProcessorEditor.h"

#include "editor/ProjectDirtyOverlay.h"
#include "editor/QuestionSubject.h"
#include "library/ProjectFiles.h"
#include "library/ProjectSaving.h"
#include "trovik/ui/ThemeColours.h"

namespace
{
/** The open project's name as the question and its save show it. */
juce::String nameOrFileName (const juce::String& name, const juce::File& file)
{
    return name.trim().isNotEmpty() ? name.trim() : file.getFileNameWithoutExtension();
}
} // namespace

std::function<bool()> VexlaAudioProcessorEditor::projectQuestionCheck()
{
    // The question is about the song as it is now: one installed from outside meanwhile would be
    // saved as this project, or thrown away unseen.
    return [this, installs = processor.stateRestoreCounter.load()]
    {
        if (processor.stateRestoreCounter.load() == installs)
            return true;
        showProjectStatus (songChangedStatus, trovik::theme::readablePeach(), true);
        return false;
    };
}

void VexlaAudioProcessorEditor::showProjectDirtyDecision (const juce::File& file)
{
    const bool hasProject = currentProjectFile.existsAsFile();
    const auto projectName = hasProject ? nameOrFileName (currentProjectName, currentProjectFile) : juce::String();

    auto& dialog = *projectDirtyOverlay;
    dialog.title = "Unsaved Project";
    dialog.canSaveInPlace = hasProject;
    dialog.defaultName = hasProject ? projectName + " Copy" : juce::String ("Untitled Project");
    dialog.defaultDescription = currentProjectDescription;

    // A dropped answer closes the card.
    const auto stillAsked = projectQuestionCheck();

    dialog.onDiscardAndLoad = [this, file, stillAsked]
    {
        if (stillAsked())
            loadProjectAndCloseLibrary (file);
    };

    // A refused save shows on the dialog's own line; the copy the library beneath was given would
    // outlast a Cancel.
    const auto loadAfterSave = [this, file] (const juce::String& message)
    {
        if (message.isEmpty())
            loadProjectAndCloseLibrary (file);
        else if (projectLibrary != nullptr)
            projectLibrary->setStatus ({}, false);
        return message;
    };

    dialog.onSaveAndLoad = [this, loadAfterSave, stillAsked]() -> juce::String
    {
        if (!stillAsked())
            return {};
        if (currentProjectFile == juce::File())
            return "No current project to save.";
        return loadAfterSave (writeProjectFile (nameOrFileName (currentProjectName, currentProjectFile), currentProjectDescription, currentProjectFile, true));
    };

    dialog.onSaveCopyAndLoad = [this, loadAfterSave, stillAsked] (const juce::String& name, const juce::String& description) -> juce::String
    {
        if (!stillAsked())
            return {};
        // Unlike saving from the library, no saved project is looked up by name: a file in the
        // way is refused.
        const auto target = ProjectSaving::fileForName (ProjectFiles::projectsFolder(), name);
        if (!target.has_value())
            return ProjectSaving::nameRequiredMessage;
        return loadAfterSave (writeProjectFile (name.trim(), description, *target, false));
    };

    dialog.mode = 0;
    dialog.errorLabel.setText ({}, juce::dontSendNotification);
    dialog.messageLabel.setText (projectName.isNotEmpty() ? "Save changes to \"" + projectName + "\" before loading another project?"
                                                          : juce::String ("Save this unsaved project before loading another project?"),
                                 juce::dontSendNotification);
    dialog.open();
}
