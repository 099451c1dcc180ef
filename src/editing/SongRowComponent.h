#pragma once

#include "engine/PatternData.h"

#include <JuceHeader.h>

#include <vector>

/** The chips of the current section's chain, shown in the song-row viewport. */
class SongRowComponent : public juce::Component,
                         public juce::TooltipClient,
                         public juce::Timer
{
public:
    SongRowComponent();
    ~SongRowComponent() override;

    std::function<void (int chip)> onChipChosen;
    std::function<void()> onBeforeChainEdit;
    std::function<void()> onChainEdited;
    std::function<void()> onAddPattern;
    std::function<void (int chip, juce::Point<int> screenPosition)> onChipDragMove;
    std::function<bool (int chip, juce::Point<int> screenPosition)> onChipDropOutside;
    std::function<void()> onChipDragEnd;
    std::function<void (int chip)> onRenameChip;
    std::function<void (int chip)> onSaveChipAsUserPattern;
    std::function<void (int chip)> onReplaceChip;
    std::function<void()> onDeleteAll;

    /** Playback progress 0..1 on a chip; chip -1 clears it. */
    void setPlaybackProgress (int chip, float progress);
    void setSelectedChip (int chip);
    /** Number of patterns in the shown chain, which decides the row's width. */
    int getChainLength() const noexcept { return (int)chain.size(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;
    void timerCallback() override;

private:
    std::vector<Vexla::PatternData> chain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongRowComponent)
};
