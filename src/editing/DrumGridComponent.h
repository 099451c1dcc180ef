#pragma once

#include <JuceHeader.h>

class VexlaAudioProcessor;

/** The step grid: six instrument rows, one column per step of the edited pattern. */
class DrumGridComponent : public juce::Component,
                          public juce::Timer,
                          public juce::SettableTooltipClient
{
public:
    explicit DrumGridComponent (VexlaAudioProcessor& processor);
    ~DrumGridComponent() override;

    /** Called after a gesture or a wheel step changed the pattern. */
    std::function<void()> onEdit;
    /** Called with the grid's hover hint; empty when there is none. */
    std::function<void (const juce::String&)> onHoverText;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    VexlaAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumGridComponent)
};
