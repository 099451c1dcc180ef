/*
 * Writes the song to a project file and loads one back, keeping the editor's record of the current
 * project in step. Both methods stop at the first refusal and show it, and they change that record
 * only after the write or the apply has succeeded. A save returns the refusal's message, or an
 * empty string on success.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "bridge/ApplyPortableProject.h"
#include "editor/ProcessorSelection.h"
#include "library/ProjectFiles.h"
#include "library/ProjectLoading.h"
#include "library/ProjectSaving.h"

juce::String VexlaAudioProcessorEditor::writeProjectFile (const juce::String& name, const juce::String& description,
                                                          const juce::File& target, bool overwriteAllowed)
{
    const auto trimmedName = name.trim();
    const auto trimmedDescription = description.trim();

    // Checked first, so a refused target does not end the pending edit.
    if (const auto refusal = ProjectSaving::checkTarget (trimmedName, target, overwriteAllowed, currentProjectFile, currentProjectHash))
    {
        showProjectOutcome (*refusal);
        return refusal->message;
    }
    // Read before writing, as afterwards the file would exist either way. It decides the project
    // id and the message.
    const bool targetExisted = target.existsAsFile();

    // Saving keeps the pending edit's changes, even when a later step refuses the save.
    if (ProcessorSelection::isEditPending (processor))
    {
        // The live settings must be in the song before the edit is closed and the song is read
        // below.
        storeLiveSectionSettings();
        endSectionEdit (true);
        refreshSongRow();
    }

    const auto project = songToVar (processor.editEngine);
    if (const auto refusal = ProjectSaving::checkSong (project))
    {
        showProjectOutcome (*refusal);
        return refusal->message;
    }

    const auto envelope = ProjectFiles::buildProjectEnvelope (ProjectSaving::projectIdFor (target, targetExisted),
                                                              trimmedName, trimmedDescription, project);
    if (const auto failure = ProjectSaving::writeEnvelope (target, envelope))
    {
        showProjectOutcome (*failure);
        return failure->message;
    }

    currentProjectFile = target;
    // Hashed from the written file, for the next save's target check to compare with.
    currentProjectHash = ProjectFiles::hashOfFile (target);
    currentProjectName = trimmedName;
    currentProjectDescription = trimmedDescription;
    // Follows the four fields because it publishes them to the processor's session.
    markProjectSaved();

    const auto outcome = ProjectSaving::saved (trimmedName, targetExisted);
    showProjectOutcome (outcome);
    if (projectLibrary != nullptr)
    {
        projectLibrary->setStatus (outcome.message, false);
        refreshProjectLibraryEntries (target);
    }
    return {};
}

bool VexlaAudioProcessorEditor::loadProjectFile (const juce::File& file)
{
    ProjectLoading::Contents contents;
    if (const auto refusal = ProjectLoading::read (file, contents))
    {
        showProjectOutcome (*refusal);
        return false;
    }
    if (applyPortableProject (processor, contents.project).failed())
    {
        showProjectOutcome (ProjectLoading::couldNotApply);
        return false;
    }

    currentProjectFile = file;
    currentProjectHash = contents.hash;
    currentProjectName = contents.name;
    currentProjectDescription = contents.description;

    // The restore is this editor's own: the timer must not resynchronise a second time.
    seenRestoreCounter = processor.stateRestoreCounter.load();
    // The baseline and the chip bases belong to the replaced song, so they go before the editor
    // synchronises with the new one.
    sectionEditBaseline.reset();
    chipBasePatterns.clear();
    syncFromProcessor();
    markProjectSaved();

    showProjectOutcome (ProjectLoading::loaded (currentProjectName));
    return true;
}
