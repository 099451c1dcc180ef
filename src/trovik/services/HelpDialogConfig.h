#pragma once

#include <JuceHeader.h>

#include <vector>

namespace trovik
{
/** What a product puts into the maker's help dialog. */
struct HelpDialogConfig
{
    /** A row of two columns: a task and its explanation, or keys and what they do. */
    struct Item
    {
        juce::String label;
        juce::String description;
    };

    struct Section
    {
        juce::String title; ///< empty: no heading
        juce::String body;  ///< may hold line breaks; empty: no paragraph
        std::vector<Item> items;
    };

    juce::String productName;
    juce::String version;  ///< without a leading "v"
    juce::String guideUrl; ///< empty hides the documentation icon
    std::vector<Section> sections;
    juce::String mcpNote;    ///< empty hides the whole assistant block
    juce::String creditText; ///< appended to "Built with JUCE. "; may be empty
    juce::String creditLinkText;
    juce::String creditLinkUrl; ///< empty hides the credit link
};
} // namespace trovik
