/*
 * Lists, saves, loads and deletes the files in the projects folder and reports the outcome in the
 * status line or the library panel. A save passes from saveProjectAs, which settles the target
 * file, to saveProjectFile, which asks before an overwrite, and on to writeProjectFile. A load
 * goes through runAfterProjectDirtyDecision, so that unsaved changes are dealt with before another
 * project replaces them. currentProjectFile ties these together: it is the first candidate for a
 * save, and a deletion has to forget it.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "editor/ProjectDirtyOverlay.h"
#include "library/ProjectFiles.h"
#include "library/ProjectSaving.h"
#include "trovik/services/BrowserLauncher.h"
#include "trovik/ui/ThemeColours.h"

namespace
{
/** How long the line asks to save or discard before a load: longer than other messages. */
constexpr juce::uint32 saveOrDiscardMs = 2500;

bool createFolderIfMissing (const juce::File& folder)
{
    // The answer comes from a second look at the disk and not from createDirectory: a folder that
    // is there by now counts as success however it got there, and a plain file of that name as
    // failure.
    if (!folder.isDirectory())
        folder.createDirectory();
    return folder.isDirectory();
}

juce::File existingFileOrNone (const juce::File& file)
{
    // A remembered file that has since gone from the disk becomes the empty File, so the library
    // is not asked to select it.
    return file.existsAsFile() ? file : juce::File();
}
} // namespace

void VexlaAudioProcessorEditor::showProjectLibrary()
{
    auto entries = ProjectFiles::readProjectEntries (ProjectFiles::listProjectFiles (ProjectFiles::projectsFolder()));
    updateProjectDirtyNow();
    if (projectLibrary != nullptr)
        projectLibrary->show (std::move (entries), existingFileOrNone (currentProjectFile));
}

void VexlaAudioProcessorEditor::refreshProjectLibraryEntries (const juce::File& selectedFile)
{
    if (projectLibrary != nullptr)
        projectLibrary->setProjectEntries (ProjectFiles::readProjectEntries (ProjectFiles::listProjectFiles (ProjectFiles::projectsFolder())),
                                           selectedFile);
}

// Projects are matched by the name readProjectName gives, not by file name. The open project is
// tried first, so of two files with the same name the open one is saved over. After that the first
// match in the list wins, and without a match the file made from the typed name is used.
void VexlaAudioProcessorEditor::saveProjectAs (const juce::String& name, const juce::String& description)
{
    const auto trimmedName = name.trim();
    const auto folder = ProjectFiles::projectsFolder();
    const auto fileForName = ProjectSaving::fileForName (folder, trimmedName);
    // Tested before the folder is created, so a refused name leaves nothing on the disk.
    if (!fileForName.has_value())
    {
        showProjectStatus (ProjectSaving::nameRequiredStatus, trovik::theme::readablePeach(), true);
        return;
    }
    if (!createFolderIfMissing (folder))
    {
        showProjectStatus ("Status: Could not create project folder", trovik::theme::readableRed(), true);
        return;
    }

    // A saved project of that name, in any letter case, is saved over under its own file name.
    auto target = *fileForName;
    if (currentProjectFile.existsAsFile() && ProjectFiles::readProjectName (currentProjectFile).equalsIgnoreCase (trimmedName))
    {
        target = currentProjectFile;
    }
    else
    {
        for (const auto& file : ProjectFiles::listProjectFiles (folder))
            if (ProjectFiles::readProjectName (file).equalsIgnoreCase (trimmedName))
            {
                target = file;
                break;
            }
    }

    // Existence is tested on the final target: even with no project of that name, the file name
    // made from it may be taken, and that too must lead to the overwrite question.
    saveProjectFile (trimmedName, description.trim(), target, target.existsAsFile());
}

void VexlaAudioProcessorEditor::saveProjectFile (const juce::String& name, const juce::String& description,
                                                 const juce::File& target, bool targetExists)
{
    // Without a library panel there is nowhere to ask, so an existing target is then written at
    // once.
    if (targetExists && projectLibrary != nullptr)
    {
        // Named as the file holds it: a typed name in other letter case, or one whose legal file
        // name is another project's, replaces that project.
        projectLibrary->showConfirmation (
            "Overwrite existing project \"" + ProjectFiles::readProjectName (target) + "\"?", "Overwrite",
            [this, name, description, target, stillAsked = projectQuestionCheck()]
            {
                // The check is taken when the question opens and run when it is answered, so an
                // answer that no longer fits writes nothing.
                if (stillAsked())
                    writeProjectFile (name, description, target, true);
            },
            false);
        return;
    }
    writeProjectFile (name, description, target, targetExists);
}

void VexlaAudioProcessorEditor::loadProjectAndCloseLibrary (const juce::File& file)
{
    // After a failed load the library stays open, so another project can be picked.
    if (loadProjectFile (file) && projectLibrary != nullptr)
        projectLibrary->close();
}

void VexlaAudioProcessorEditor::runAfterProjectDirtyDecision (const juce::File& file)
{
    if (!isProjectDirty())
    {
        loadProjectAndCloseLibrary (file);
        return;
    }
    // With unsaved changes and no overlay to ask in, the load is refused and the changes stay.
    if (projectDirtyOverlay == nullptr)
    {
        showTimedStatus ("Status: Save or discard the project first", trovik::theme::readablePeach(), saveOrDiscardMs);
        return;
    }

    showProjectDirtyDecision (file);
}

void VexlaAudioProcessorEditor::deleteProjectFile (const juce::File& file)
{
    // Read before the deletion, because the name comes from the file and the messages below still
    // need it.
    const auto name = ProjectFiles::readProjectName (file);
    if (!file.deleteFile())
    {
        showProjectStatus ("Status: Could not delete project", trovik::theme::readableRed(), true);
        return;
    }

    // Linux file names are case-sensitive: only the very same path is the open project.
    if (currentProjectFile != juce::File() && currentProjectFile.getFullPathName() == file.getFullPathName())
        forgetCurrentProject();

    showProjectStatus ("Status: Project deleted - " + name, trovik::theme::readableGreen(), false);
    if (projectLibrary != nullptr)
    {
        projectLibrary->setStatus ("Deleted: " + name, false);
        refreshProjectLibraryEntries (projectLibrary->selectedFile());
    }
}

void VexlaAudioProcessorEditor::openProjectsFolder()
{
    const auto folder = ProjectFiles::projectsFolder();
    if (createFolderIfMissing (folder) && trovik::services::openFolder (folder))
        return;
    if (projectLibrary != nullptr)
        projectLibrary->setStatus ("Could not open project folder.", true);
}
