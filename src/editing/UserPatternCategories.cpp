/*
 * Gathers category names for a prompt, passing each candidate through one filter that trims it and
 * drops repeats.
 */
#include "editing/UserPatternCategories.h"

#include "engine/PatternLibrary.h"

std::vector<juce::String> collectUserPatternCategories (const PatternEngine& engine, const juce::String& preferred)
{
    std::vector<juce::String> categories;
    const auto add = [&categories] (const juce::String& text)
    {
        const auto category = text.trim();
        if (category.isEmpty())
            return;
        for (const auto& existing : categories)
            if (existing.equalsIgnoreCase (category))
                return;
        categories.push_back (category);
    };

    // The order of these calls matters: the first spelling wins, so a preferred "user" keeps its
    // lower case and suppresses "User".
    add (preferred);
    add ("User");
    for (const auto& category : Vexla::collectPatternCategories (engine.library.cbegin(), engine.library.cend()))
        add (juce::String::fromUTF8 (category.data(), (int)category.size()));
    return categories;
}
