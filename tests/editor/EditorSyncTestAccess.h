/*
 * Gives tests a way to the editor's theme and sync functions and to the controls they change.
 * Tests call a sync function directly and then read colours, texts and values back through the
 * accessors. Undo history and half-finished edits can also be planted here and checked for
 * afterwards.
 */
#pragma once

#include "editor/VexlaAudioProcessorEditor.h"

/** Reaches the editor's theme application and control-state sync from tests. */
struct EditorSyncTestAccess
{
    using Editor = VexlaAudioProcessorEditor;

    static void applyTheme (Editor& e) { e.applyTheme(); }
    static void syncFillButton (Editor& e) { e.syncFillButton(); }
    static void showUpdateNotice (Editor& e) { e.showUpdateNotice(); }
    static void syncFromProcessor (Editor& e) { e.syncFromProcessor(); }
    static juce::TextButton& fillButton (Editor& e) { return *e.fillButton; }
    static juce::TextButton& helpButton (Editor& e) { return *e.helpButton; }
    static juce::TextButton& kitButton (Editor& e) { return e.kitButton; }
    static juce::Label& statusLabel (Editor& e) { return e.statusLabel; }
    static juce::DrawableButton& mute (Editor& e, int row) { return *e.muteButtons[row]; }
    static juce::Slider& knob (Editor& e, const char* name)
    {
        const std::map<juce::String, juce::Slider*> knobs{{"humanize", &e.humanizeSlider}, {"drift", &e.driftSlider}, {"speed", &e.speedSlider}, {"chaos", &e.chaosSlider}};
        /* at() throws for a name that is not in the map, so a misspelt knob fails the test instead
           of yielding a null pointer. */
        return *knobs.at (name);
    }
    static juce::Label& valueLabel (Editor& e, const char* name)
    {
        const std::map<juce::String, juce::Label*> labels{{"humanize", &e.humanizeValueLabel}, {"drift", &e.driftValueLabel}, {"speed", &e.speedValueLabel}, {"chaos", &e.chaosValueLabel}};
        return *labels.at (name);
    }
    static void startTimedMessage (Editor& e, const juce::String& text, juce::Colour colour) { e.showTimedStatus (text, colour); }
    static void leavePendingEditState (Editor& e)
    {
        e.sectionEditBaseline.emplace();
        /* Indexing creates the entry, so the map is no longer empty even though the pattern is a
           default one. */
        e.chipBasePatterns[{0, 0}] = {};
        e.undoHistory.undoStack.emplace_back();
        e.undoHistory.redoStack.emplace_back();
    }
    /* True as soon as one of the two is left, so a false result means both were cleared. */
    static bool pendingEditStateLeft (Editor& e) { return e.sectionEditBaseline.has_value() || !e.chipBasePatterns.empty(); }
    static bool historyEmpty (Editor& e) { return e.undoHistory.undoStack.empty() && e.undoHistory.redoStack.empty(); }
};
