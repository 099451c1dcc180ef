#pragma once

#include <JuceHeader.h>

namespace vexla::test
{
/** Outside JSON crafted against readers that see strings differently from JUCE's parser, which
    also reads single-quoted strings and takes the character after a minus sign as a digit.
    Each hides `brackets` nested arrays behind a quote a naive check would take as an unending
    string; JUCE's parser would recurse through all of them. */
inline juce::String deepAfterSingleQuotedQuote (int brackets = 60000)
{
    return "{\"a\": '\"', \"b\": " + juce::String::repeatedString ("[", brackets) + juce::String::repeatedString ("]", brackets) + "}";
}

inline juce::String deepAfterSignedQuote (int brackets = 60000)
{
    return "[-\", " + juce::String::repeatedString ("[", brackets) + juce::String::repeatedString ("]", brackets) + "]";
}

/** Both crafted texts, for tables of unreadable input. */
inline juce::StringArray craftedDeepJson()
{
    return {deepAfterSingleQuotedQuote(), deepAfterSignedQuote()};
}
} // namespace vexla::test
