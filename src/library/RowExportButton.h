#pragma once

#include <JuceHeader.h>

class VexlaAudioProcessor;

/** Exports one row (0 to 5), or all rows for a negative row, as a MIDI file to drag, copy or save. */
class RowExportButton : public juce::DrawableButton
{
public:
    RowExportButton (VexlaAudioProcessor& processor, int row, std::function<void (const juce::String&)> onHover);
    ~RowExportButton() override;

    /** Receives complete status-line texts. */
    std::function<void (const juce::String&)> onStatus;
    /** Receives the built file and its save label. */
    std::function<void (const juce::File&, const juce::String&)> onSaveToDisk;

private:
    VexlaAudioProcessor& processor;
    int row;
    std::function<void (const juce::String&)> onHover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowExportButton)
};
