#pragma once

#include "engine/PatternData.h"
#include "engine/SongModel.h"

#include <JuceHeader.h>

/** The JSON view: shows the song as JSON and applies pasted or edited JSON. */
class SongJsonOverlay : public juce::Component
{
public:
    SongJsonOverlay();
    ~SongJsonOverlay() override;

    std::function<void (const Vexla::PatternData&, const juce::String& name)> onPatternApplied;
    std::function<void (const SongMode::SongChain&, const juce::String& name)> onChainApplied;
    std::function<void (const SongMode::SectionedProject&)> onProjectApplied;

    void applyTheme();

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongJsonOverlay)
};
