/*
 * Checks the category list offered for user patterns: its order, the trimming of outer spaces and
 * the removal of repeats. Each case fills an engine's library with one pattern per category and
 * compares the collected list.
 */
#include "editing/UserPatternCategories.h"

#include <gtest/gtest.h>

namespace
{
Vexla::PatternData inCategory (const std::string& category)
{
    Vexla::PatternData p;
    p.name = "Any";
    p.section = category;
    return p;
}

std::vector<juce::String> categoriesFor (const juce::String& preferred, const std::vector<std::string>& libraryCategories)
{
    PatternEngine engine;
    // Only the case's own categories may count, so whatever the engine starts with is removed.
    engine.library.clear();
    for (const auto& category : libraryCategories)
        engine.library.push_back (inCategory (category));
    return collectUserPatternCategories (engine, preferred);
}

using List = std::vector<juce::String>;
} // namespace

TEST (UserPatternCategories, PreferredFirstThenUserThenTheLibrarysInByteOrderNoneTwiceIgnoringCase)
{
    struct Case
    {
        const char* what;
        juce::String preferred;
        std::vector<std::string> library;
        List expected;
    };
    // In byte order capitals come before small letters, so "Techno" is met before "techno" and its
    // spelling is the one kept.
    const Case cases[] = {
        {"preferred, User, then byte order", "Techno", {"House", "Techno", "Breakbeats"}, {"Techno", "User", "Breakbeats", "House"}},
        {"a preferred \"user\" takes User's place", " user ", {"USER", "House"}, {"user", "House"}},
        {"case twins appear once, as byte order meets them", "", {"techno", "Techno", " House "}, {"User", "House", "Techno"}},
        {"empty and blank entries are skipped", "   ", {"", "  ", "Dub"}, {"User", "Dub"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (categoriesFor (c.preferred, c.library), c.expected) << c.what;
}
