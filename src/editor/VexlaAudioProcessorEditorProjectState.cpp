#include "editor/VexlaAudioProcessorEditor.h"

#include "editor/ProcessorSelection.h"
#include "engine/SongJson.h"
#include "trovik/core/JsonText.h"

namespace
{
constexpr juce::uint32 dirtyCheckIntervalMs = 500;

/** What a project file would hold of the song: its portable JSON. Two songs with the same text
    differ only in what a project file does not keep. */
juce::String projectFileForm (const SongMode::SectionedProject& song)
{
    return trovik::json::toText (SongMode::projectToPortableVar (song), trovik::json::Layout::oneLine);
}
} // namespace

bool VexlaAudioProcessorEditor::isProjectDirty()
{
    if (ProcessorSelection::isEditPending (processor))
        return true;
    // No file holds the song: its project file was deleted.
    if (!savedProjectState.has_value())
        return true;

    // Read before the song: a change in between is compared again at the next check.
    const auto counter = processor.editEngine.changeCounter.load();
    if (counter == savedChangeCounter)
        return !savedStateMatches;

    const auto song = processor.editEngine.getSong();
    savedStateMatches = projectFileForm (*song) == projectFileForm (*savedProjectState);
    savedChangeCounter = counter;
    return !savedStateMatches;
}

void VexlaAudioProcessorEditor::markProjectSaved()
{
    savedChangeCounter = processor.editEngine.changeCounter.load();
    auto song = *processor.editEngine.getSong();
    SongMode::normaliseSong (song);
    savedProjectState = std::move (song);
    savedStateMatches = true;
    projectDirty = false;
    lastDirtyCheckMs = millisecondCounter();
    publishProjectSession();

    if (projectLibrary != nullptr)
        projectLibrary->setCurrentProject (currentProjectFile, projectDirty);
}

void VexlaAudioProcessorEditor::resumeProjectSession()
{
    auto session = ProcessorSelection::projectSession (processor);
    if (!session.started)
        return markProjectSaved();

    currentProjectFile = session.file;
    currentProjectHash = session.hash;
    currentProjectName = session.name;
    currentProjectDescription = session.description;
    savedProjectState = std::move (session.savedSong);
    // The song may have changed while no window was open: the next test compares.
    savedChangeCounter = 0;
    updateProjectDirtyNow();
}

void VexlaAudioProcessorEditor::forgetCurrentProject()
{
    currentProjectFile = juce::File();
    currentProjectHash = {};
    currentProjectName = {};
    currentProjectDescription = {};
    savedProjectState.reset();
    publishProjectSession();
    updateProjectDirtyNow();
}

void VexlaAudioProcessorEditor::publishProjectSession()
{
    ProcessorSelection::publishProjectSession (processor, {currentProjectFile, currentProjectHash, currentProjectName,
                                                           currentProjectDescription, savedProjectState, true});
}

void VexlaAudioProcessorEditor::refreshProjectDirtyState()
{
    const auto now = millisecondCounter();
    // The unsigned difference stays right when the counter wraps.
    if (lastDirtyCheckMs == 0 || now - lastDirtyCheckMs >= dirtyCheckIntervalMs)
    {
        projectDirty = isProjectDirty();
        lastDirtyCheckMs = now;
    }

    if (projectLibrary != nullptr)
        projectLibrary->setCurrentProject (currentProjectFile, projectDirty);
}

void VexlaAudioProcessorEditor::updateProjectDirtyNow()
{
    projectDirty = isProjectDirty();
    lastDirtyCheckMs = millisecondCounter();

    if (projectLibrary != nullptr)
        projectLibrary->setCurrentProject (currentProjectFile, projectDirty);
}

void VexlaAudioProcessorEditor::showProjectStatus (const juce::String& text, juce::Colour colour, bool isError)
{
    showTimedStatus (text, colour);

    if (projectLibrary != nullptr)
        projectLibrary->setStatus (text.fromFirstOccurrenceOf ("Status: ", false, false), isError);
}

void VexlaAudioProcessorEditor::showProjectOutcome (const ProjectOutcome& outcome)
{
    showProjectStatus (outcome.status, outcome.colour(), outcome.isError());
}
