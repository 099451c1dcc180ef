/*
 * Gives the tests direct references to an overlay's private widgets and state, so a test can
 * click, type and inspect without going through the screen. The helpers hold nothing; each call
 * reads the overlay passed in.
 */
#pragma once

#include "library/ProjectLibraryOverlay.h"

/** Reaches the project library's children and state. */
struct ProjectLibraryOverlayTestAccess
{
    using Overlay = ProjectLibraryOverlay;
    static int selectedIndex (Overlay& o) { return o.selectedIndex; }
    static bool confirming (Overlay& o) { return o.confirming; }
    static juce::TextButton& row (Overlay& o, int i) { return *o.rowButtons[i]; }
    static juce::Label& mark (Overlay& o, int i) { return *o.dirtyMarks[i]; }
    static juce::TextEditor& nameField (Overlay& o) { return o.nameField; }
    static juce::TextEditor& descriptionField (Overlay& o) { return o.descriptionField; }
    /* Matches the component name or the current text, first match in the listed order, so a
       relabelled button can be found by its label. With no match the result is the close button. */
    static juce::TextButton& button (Overlay& o, const juce::String& name)
    {
        for (auto* b : {&o.saveButton, &o.loadButton, &o.deleteButton, &o.confirmButton, &o.cancelButton, &o.closeButton})
            if (b->getName() == name || b->getButtonText() == name)
                return *b;
        return o.closeButton;
    }
    static juce::Label& status (Overlay& o) { return o.statusLabel; }
    static juce::Label& confirmMessage (Overlay& o) { return o.confirmMessage; }
    static juce::Component& list (Overlay& o) { return o.listViewport; }
    static juce::Component& emptyLabel (Overlay& o) { return o.emptyLabel; }
    static juce::HyperlinkButton& link (Overlay& o) { return o.folderLink; }
};
