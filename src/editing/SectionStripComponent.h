#pragma once

#include "engine/SongModel.h"

#include <JuceHeader.h>

/** The section tabs above the song row. */
class SectionStripComponent : public juce::Component,
                              public juce::TooltipClient
{
public:
    SectionStripComponent();
    ~SectionStripComponent() override;

    std::function<void (int section, int repeats)> onRepeatCountChosen;
    std::function<void (int section)> onSectionChosen;
    std::function<void (int from, int insertIndex)> onSectionMoved;
    std::function<void()> onAddSection;
    std::function<void (int section)> onRenameSection;
    std::function<void (int section)> onDuplicateSection;
    std::function<void (int section)> onClearSection;
    std::function<void (int section)> onDeleteSection;

    /** Replaces the strip's copy of the song. */
    void setProject (const SongMode::SectionedProject& project);
    /** The playing section (-1 none) and its position as a fraction 0..1. */
    void setPlaybackProgress (int section, float progress);

    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionStripComponent)
};
