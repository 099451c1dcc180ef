/*
 * Opens the editor's internal handlers and child controls to tests, which call a handler directly,
 * as the matching button or dialog would, and then read the control it should have changed. The
 * accessors return references into the live editor, so they are valid only as long as it is.
 */
#pragma once

#include "editor/VexlaAudioProcessorEditor.h"

/** Reaches the callbacks the editor gives its controls and dialogs from tests. */
struct EditorCallbacksTestAccess
{
    using Editor = VexlaAudioProcessorEditor;

    static void showPresetHistory (Editor& e) { e.showPresetHistory(); }
    static juce::Component& popupHost (Editor& e) { return e.contentWrapper.popupHost; }
    static void toggleFillMode (Editor& e) { e.toggleFillMode(); }
    static void toggleIndividualExports (Editor& e) { e.toggleIndividualExports(); }
    static void shiftOctaveUp (Editor& e) { e.shiftOctaveUp(); }
    static void shiftOctaveDown (Editor& e) { e.shiftOctaveDown(); }
    static void openKitBrowser (Editor& e) { e.openKitBrowser(); }
    static void onKitChanged (Editor& e) { e.onKitChanged(); }
    static void openHelpDialog (Editor& e) { e.openHelpDialog(); }
    static void hideHelpDialog (Editor& e) { e.hideHelpDialog(); }
    static void showHelpDialog (Editor& e) { e.showHelpDialog(); }
    static void openSupportDialog (Editor& e) { e.openSupportDialog(); }
    static void onHelpTelemetryToggled (Editor& e, bool enabled) { e.onHelpTelemetryToggled (enabled); }
    static juce::String buildSupportSnapshot (Editor& e) { return e.buildSupportSnapshot(); }
    static void openProjectJson (Editor& e) { e.openProjectJson(); }
    static SongJsonOverlay& jsonOverlay (Editor& e) { return *e.jsonOverlay; }

    static juce::Label& octaveLabel (Editor& e) { return e.octaveLabel; }
    static HelpComponent& helpDialog (Editor& e) { return *e.helpDialog; }
    static trovik::SupportDialog& supportDialog (Editor& e) { return *e.supportDialog; }
    /* The row has to exist, since the entry found there is dereferenced at once. */
    static RowExportButton& rowExportButton (Editor& e, int row) { return *e.rowExportButtons[row]; }
    static juce::DrawableButton& muteButton (Editor& e, int row) { return *e.muteButtons[row]; }

    /* Writes both fields straight into the editor without loading anything, so a test can pair a
       name with a file that is missing or is really a folder. */
    static void setCurrentProject (Editor& e, const juce::String& name, const juce::File& file)
    {
        e.currentProjectName = name;
        e.currentProjectFile = file;
    }
};
