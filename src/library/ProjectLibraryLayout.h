#pragma once

#include <JuceHeader.h>

/** Where the project library draws and places everything, from the overlay's size alone. */
struct ProjectLibraryLayout
{
    static constexpr int headerHeight = 55;
    static constexpr int rowPitch = 34;
    static constexpr int rowHeight = 28;
    static constexpr int scrollBarRoom = 18;

    juce::Rectangle<int> panel, header, title, listHeading, divider;
    juce::Rectangle<int> closeButton, deleteButton, loadButton, saveButton, status;
    juce::Rectangle<int> nameLabel, nameField, descriptionLabel, descriptionField;
    juce::Rectangle<int> folderLink, list;
    /** Empty unless confirming; while confirming Save, Load and Delete get empty bounds instead. */
    juce::Rectangle<int> confirmMessage, cancelButton, confirmButton;

    static ProjectLibraryLayout compute (int width, int height, bool confirming);

    /** A row's button and its dirty mark inside the list's content, for a viewport this wide. */
    static juce::Rectangle<int> rowButton (int viewportWidth, int row);
    static juce::Rectangle<int> dirtyMark (int viewportWidth, int row);
    /** The content's size for that many rows in a viewport of this size. */
    static juce::Rectangle<int> content (int viewportWidth, int viewportHeight, int rows);
};
