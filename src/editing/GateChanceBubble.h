#pragma once

#include <JuceHeader.h>

/** The small bubble that shows a step's chance ("50%") while an Option-drag changes it. It takes
    no clicks and no keyboard focus. */
class GateChanceBubble : public juce::BubbleComponent
{
public:
    static constexpr int contentWidth = 48;
    static constexpr int contentHeight = 24;

    GateChanceBubble();
    ~GateChanceBubble() override;

    /** Background base, outline overlay2. */
    void applyTheme();

    /** Shows the chance followed by "%"; the accessible title becomes "Chance: " and that text. */
    void setChance (int chance);
    const juce::String& getText() const noexcept { return text; }

    void lookAndFeelChanged() override;
    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics& g, int width, int height) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateChanceBubble)
};
