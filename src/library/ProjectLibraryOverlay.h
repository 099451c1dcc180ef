#pragma once

#include "library/ProjectEntry.h"
#include "trovik/ui/SmoothViewport.h"

#include <JuceHeader.h>

#include <functional>
#include <vector>

/** The project library over the whole editor: save the song under a name and a description,
    load or delete a saved project, open the projects folder. It does no file work itself: the
    callbacks hand every request to the editor, which reports back through setStatus and
    setProjectEntries. */
class ProjectLibraryOverlay : public juce::Component
{
public:
    ProjectLibraryOverlay();
    ~ProjectLibraryOverlay() override;

    std::function<void (const juce::String& name, const juce::String& description)> onSaveProject;
    std::function<void (const juce::File&)> onLoadProject;
    std::function<void (const juce::File&)> onDeleteProject;
    std::function<void()> onOpenProjectsFolder;

    /** Empties the form and the status line, drops a confirmation, lists the entries with the
        given file selected and shows the overlay over its parent with the name field focused. */
    void show (std::vector<ProjectEntry> entries, const juce::File& selectedFile);

    /** Replaces the list; the selection is the entry with exactly that path, if any. */
    void setProjectEntries (std::vector<ProjectEntry> entries, const juce::File& selectedFile);

    /** Marks the open project and whether it has unsaved changes; does nothing when neither
        changed. A file that is not there marks nothing. */
    void setCurrentProject (const juce::File& file, bool dirty);

    /** Asks inline before running the action; Confirm or Return runs it, Cancel, Escape or a row
        click drops it. The overlay stays open either way. */
    void showConfirmation (const juce::String& message, const juce::String& confirmText,
                           std::function<void()> action, bool destructive);

    void setStatus (const juce::String& text, bool isError);

    /** The selected entry's file; none without a selection. */
    juce::File selectedFile() const;

    /** Drops any confirmation and hides. */
    void close();

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    friend struct ProjectLibraryOverlayTestAccess;

    /** Takes the parent's whole area, shows itself in front with keyboard focus, lays out. */
    void coverParent();
    void rebuildProjectButtons();
    void layoutRows();
    void selectRow (int index);
    void fillFieldsFromSelection();
    void updateControlStates();
    void updateRowColours();
    void applyThemeColours();
    void styleConfirmButton();
    void handleSave();
    void handleLoad();
    void handleDelete();
    void confirmPendingAction();
    void cancelConfirmation();
    bool hasSelection() const;
    /** The selection for Load and Delete: none while confirming, and none (asking for a choice
        on the status line) without a selection. */
    const ProjectEntry* entryToActOn();

    juce::String title{"Project Library"};
    juce::Label nameLabel{{}, "Name"};
    juce::TextEditor nameField;
    juce::Label descriptionLabel{{}, "Description"};
    juce::TextEditor descriptionField;
    juce::TextButton saveButton{"Save"};
    trovik::SmoothViewport listViewport;
    juce::Component listContent;
    juce::OwnedArray<juce::TextButton> rowButtons;
    juce::OwnedArray<juce::Label> dirtyMarks;
    juce::HyperlinkButton folderLink{"Open Projects Folder", juce::URL()};
    juce::Label emptyLabel{{}, "No saved projects"};
    juce::TextButton loadButton{"Load"};
    juce::TextButton deleteButton{"Delete"};
    juce::Label confirmMessage;
    juce::TextButton confirmButton{"Confirm"};
    juce::TextButton cancelButton{"Cancel"};
    juce::Label statusLabel;
    juce::TextButton closeButton{"Close"};
    std::vector<ProjectEntry> entries;
    int selectedIndex = -1;
    juce::String currentProjectPath;
    bool currentProjectDirty = false;
    bool confirming = false;
    bool confirmDestructive = false;
    bool statusIsError = false;
    std::function<void()> pendingAction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectLibraryOverlay)
};
