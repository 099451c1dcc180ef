#pragma once

#include <JuceHeader.h>

/** The pattern browser, shown over the whole editor. */
class PresetSelectOverlay : public juce::Component,
                            public juce::KeyListener
{
public:
    PresetSelectOverlay();
    ~PresetSelectOverlay() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelectOverlay)
};
