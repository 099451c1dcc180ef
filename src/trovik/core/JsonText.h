#pragma once

#include <JuceHeader.h>

namespace trovik::json
{
/** How a JSON text is laid out: JUCE's layout, either on one line ("a": 1, "b": 2) or across
    lines with two-space indents and "\r\n" line breaks. */
enum class Layout
{
    oneLine,
    multiLine
};

/** Writes a var as JSON in JUCE's layout, but always valid: control characters are escaped as
    \u00XX, other text is written as UTF-8, void and undefined become null, non-finite numbers
    null. Every JSON text the product writes goes through here. */
juce::String toText (const juce::var& value, Layout layout, int maximumDecimalPlaces = 15);

/** Deepest nesting of arrays and objects accepted from outside input. JUCE's parser recurses
    without a limit, so deeper input is refused before it is parsed. */
inline constexpr int maximumNestingDepth = 256;

/** True when the text's arrays and objects nest no deeper than maximumDepth. Strings are seen as
    JUCE's parser sees them: brackets inside double- or single-quoted strings do not count
    (ill-formed UTF-8 bytes read as U+FFFD, as parse reads them). */
bool nestingDepthWithin (const juce::String& text, int maximumDepth = maximumNestingDepth);

/** Parses outside JSON text (must be an object or array at the top) after the nesting check;
    ill-formed UTF-8 bytes read as U+FFFD (JUCE would read some as quotes or digits).
    On failure the result holds JUCE's message, "JSON nesting is too deep" for deep input, or
    "Syntax error in number" for a minus sign without digits, which JUCE would misread. */
juce::Result parse (const juce::String& text, juce::var& result, int maximumDepth = maximumNestingDepth);

/** The object's member when it is a string; an empty text for any other value or no member. */
juce::String stringMember (const juce::var& object, const juce::Identifier& key);

/** True when the value is an object and each of its member names is, exactly and
    case-sensitively, one of the allowed names (an empty object passes). Strict readers of
    outside input use it to refuse fields they do not know. */
bool hasOnlyAllowedKeys (const juce::var& value, const juce::StringArray& allowed);
} // namespace trovik::json
