#pragma once

#include "trovik/files/FileDragController.h"
#include "trovik/ui/PopupMenuGuard.h"

#include <JuceHeader.h>

class VexlaAudioProcessor;

/** Exports one row (0 to 5), or all rows for a negative row, of the current section as a MIDI
    file: dragged out of the window, or from its right-click menu copied or saved. Every drag and
    menu choice builds a new file in a new folder. Alt holds every note until it sounds again. */
class RowExportButton : public juce::DrawableButton
{
public:
    RowExportButton (VexlaAudioProcessor& processor, int row, std::function<void (const juce::String&)> onHover);
    ~RowExportButton() override;

    /** Receives complete status-line texts. */
    std::function<void (const juce::String&)> onStatus;
    /** Receives the built file and its save label. */
    std::function<void (const juce::File&, const juce::String&)> onSaveToDisk;

    /** Builds the export file in a new folder; an empty file when the folder or the file cannot be made. */
    juce::File createMidiFile (bool holdNotes);

    /** Rebuilds the icon in the current theme's colours. */
    void updateIcon();

    /** The right-click menu: 1 "Copy", 2 "Save to Disk". */
    void showExportOptionsMenu (bool holdNotes);

    /** What a menu choice does: builds the file, then copies (1) or saves (2) it. */
    void runExportOption (int choice, bool holdNotes);

    void copyMidiFileToClipboard (const juce::File& file);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;

private:
    VexlaAudioProcessor& processor;
    int row;
    std::function<void (const juce::String&)> onHover;
    trovik::FileDragController dragController;
    std::unique_ptr<juce::Drawable> icon;
    /** Its menu draws with the look-and-feel inherited from the window. */
    trovik::PopupMenuGuard menus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowExportButton)
};
