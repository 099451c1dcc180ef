/*
 * Hands tests the editor's own members and calls, mostly by reference, so that a test reads and
 * changes the live object and not a copy. Two functions replace the editor's clocks with shared
 * values that the test moves by hand, which lets elapsed time be checked without waiting for it.
 * No state is kept here: the functions work on the editor passed in, and the references they
 * return last no longer than the parts they refer to.
 */
#pragma once

#include "editor/VexlaAudioProcessorEditor.h"

#include <memory>

/** Reaches the editor's status line, hover hints, timer and key handling from tests. */
struct EditorTimerTestAccess
{
    using Editor = VexlaAudioProcessorEditor;

    /** Replaces the editor's millisecond counter with one the test sets. */
    static std::shared_ptr<juce::uint32> injectMillisecondCounter (Editor& e, juce::uint32 startMs)
    {
        /* The lambda holds its own copy of the shared pointer, so the value lives as long as the
           editor keeps the function, even if the test drops the returned handle. */
        auto now = std::make_shared<juce::uint32> (startMs);
        e.millisecondCounter = [now]
        { return *now; };
        return now;
    }

    /* Does the same for the clock in fractional milliseconds: writing 11000.0 through a handle
       that started at 10000.0 makes the editor see one second pass. */
    static std::shared_ptr<double> injectHighResolutionMs (Editor& e, double startMs)
    {
        auto now = std::make_shared<double> (startMs);
        e.highResolutionMs = [now]
        { return *now; };
        return now;
    }

    static void tick (Editor& e) { e.timerCallback(); }
    static PlayheadProgress readPlayheadProgress (Editor& e) { return e.readPlayheadProgress(); }
    static std::pair<int, int> followedPlayPosition (Editor& e) { return e.followedPlayPosition; }
    static juce::TextButton& autoAdvanceToggle (Editor& e) { return e.autoAdvanceButton; }
    static juce::TextButton& kitButton (Editor& e) { return e.kitButton; }
    static DeviceProfileOverlay& kitOverlay (Editor& e) { return *e.kitOverlay; }
    static juce::Component& presetSelectOverlay (Editor& e) { return *e.presetSelectOverlay; }
    static trovik::WelcomeDialog& addWelcomeDialog (Editor& e, trovik::TelemetryClient& client)
    {
        /* The editor owns the dialog, and a second call destroys the first one along with
           references to it. The dialog is added as a child but stays hidden until the test calls
           setVisible (true). */
        e.welcomeDialog = std::make_unique<trovik::WelcomeDialog> (client, trovik::WelcomeDialog::Config{});
        e.addChildComponent (*e.welcomeDialog);
        return *e.welcomeDialog;
    }

    static juce::Label& statusLabel (Editor& e) { return e.statusLabel; }
    static juce::Rectangle<int> statusTextArea (Editor& e) { return e.statusTextArea; }
    static juce::uint32 statusExpiryMs (Editor& e) { return e.statusExpiryMs; }
    static juce::String& hoverText (Editor& e) { return e.hoverText; }
    static bool& showIndividualExports (Editor& e) { return e.showIndividualExports; }

    static void showTimedStatus (Editor& e, const juce::String& text, juce::Colour colour) { e.showTimedStatus (text, colour); }
    static std::optional<juce::String> hoverHintFor (Editor& e, const juce::Component* c) { return e.hoverHintFor (c); }

    static juce::Component& autoAdvanceButton (Editor& e) { return e.autoAdvanceButton; }
    static juce::Component& fillButton (Editor& e) { return *e.fillButton; }
    static juce::Component& exportToggle (Editor& e) { return *e.individualExportToggle; }
    static juce::Component& helpButton (Editor& e) { return *e.helpButton; }
    /* The row goes straight in as an index, so it must be one the editor has a button for. */
    static juce::Component& mute (Editor& e, int row) { return *e.muteButtons[row]; }
    static juce::Component& octaveLabel (Editor& e) { return e.octaveLabel; }
    static RowExportButton& rowExportButton (Editor& e, int row) { return *e.rowExportButtons[row]; }
    static RowExportButton& allRowsExportButton (Editor& e) { return *e.allRowsExportButton; }

    static void saveMidiExport (Editor& e, const juce::File& file) { e.saveMidiExport (file, "Kick row"); }
    /* Called on the class and not on an instance: a SafePointer turns null once its editor is
       deleted, so there may be no editor left to call. */
    static void showMidiSaveResult (juce::Component::SafePointer<Editor> e, const trovik::MidiFileSaveController::Result& r)
    {
        Editor::showMidiSaveResult (e, r);
    }
};
