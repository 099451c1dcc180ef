/*
 * Pins down how trovik::json writes and reads text: the exact layout of its output, the 256-level
 * nesting limit, and what it makes of input that JUCE's own parser would misread. The reading
 * cases go through trovik::json::parse and look at its result and the var it fills, while
 * nestingDepthWithin is also called directly with a limit of 1, so that short texts show which
 * brackets count. Written values are read back with JUCE's parser, which checks the writer
 * independently of trovik's reader.
 */
#include "support/CraftedJson.h"
#include "trovik/core/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using trovik::json::Layout;

namespace
{
// The properties keep the order given here, which the layout expectations depend on. The returned
// var holds a counted reference to the new object, so nobody deletes it by hand.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (auto& [key, value] : properties)
        o->setProperty (key, value);
    return juce::var (o);
}
} // namespace

TEST (JsonText, WritesJuceLayoutOnOneLineAndAcrossLines)
{
    auto value = object ({ { "ui", object ({ { "scale", 1.25 } }) }, { "schema", 1 }, { "list", juce::Array<juce::var> { 1, "a" } } });

    EXPECT_EQ (trovik::json::toText (value, Layout::oneLine), R"({"ui": {"scale": 1.25}, "schema": 1, "list": [1, "a"]})");
    EXPECT_EQ (trovik::json::toText (value, Layout::multiLine),
               "{\r\n  \"ui\": {\r\n    \"scale\": 1.25\r\n  },\r\n  \"schema\": 1,\r\n  \"list\": [\r\n    1,\r\n    \"a\"\r\n  ]\r\n}");
    // An empty array stays on one line even in the multi-line layout, while an empty object still
    // breaks between its braces.
    EXPECT_EQ (trovik::json::toText (juce::Array<juce::var>(), Layout::multiLine), "[]");
    EXPECT_EQ (trovik::json::toText (object ({}), Layout::multiLine), "{\r\n}");
}

TEST (JsonText, AlwaysWritesValidJson)
{
    struct Case
    {
        juce::var value;
        const char* expected;
    };
    const Case cases[] = {
        { juce::String::charToString ((juce::juce_wchar) 7), "\"\\u0007\"" },
        { "tab\tquote\"back\\", "\"tab\\tquote\\\"back\\\\\"" },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xf0\x9f\xa5\x81")), "\"\xc3\xa9\xf0\x9f\xa5\x81\"" },
        { juce::var(), "null" },
        { juce::var::undefined(), "null" },
        { std::numeric_limits<double>::infinity(), "null" },
        { std::nan (""), "null" },
        { true, "true" },
        { (juce::int64) 1 << 40, "1099511627776" },
        { 0.1, "0.1" },
        { 2.0, "2.0" },
    };

    for (const auto& c : cases)
    {
        auto text = trovik::json::toText (c.value, Layout::oneLine);
        // The expected text holds raw UTF-8 bytes, so it is decoded explicitly; JUCE's constructor
        // from a plain char pointer expects ASCII.
        EXPECT_EQ (text, juce::String (juce::CharPointer_UTF8 (c.expected)));
        juce::var back;
        // JUCE's parser wants an object or array at the top level, so a bare value such as null is
        // wrapped in brackets first.
        EXPECT_TRUE (juce::JSON::parse ("[" + text + "]", back).wasOk()) << text;
    }
}

TEST (JsonText, RefusesNestingDeeperThanTheLimit)
{
    // The brackets balance, so depth is the one thing wrong with this text.
    auto deep = juce::String::repeatedString ("[", 40000) + juce::String::repeatedString ("]", 40000);
    juce::var result;
    auto parsed = trovik::json::parse (deep, result);
    EXPECT_TRUE (parsed.failed());
    EXPECT_EQ (parsed.getErrorMessage(), "JSON nesting is too deep");

    auto atLimit = juce::String::repeatedString ("[", 256) + juce::String::repeatedString ("]", 256);
    EXPECT_TRUE (trovik::json::parse (atLimit, result).wasOk());

    // Brackets inside strings, escaped quotes included, do not count.
    EXPECT_TRUE (trovik::json::nestingDepthWithin ("[\"\\\"[[[[\"]", 1));
    // The quoted bracket closes nothing, and two arrays are open before it: depth 2 is over the
    // limit of 1.
    EXPECT_FALSE (trovik::json::nestingDepthWithin ("[[\"]\"]]", 1));
}

TEST (JsonText, SeesStringsOfBothQuoteKindsAsJucesParserDoes)
{
    // JUCE also reads single-quoted values: brackets and double quotes inside them are text.
    for (const auto& crafted : vexla::test::craftedDeepJson())
    {
        juce::var result;
        const auto parsed = trovik::json::parse (crafted, result);
        EXPECT_TRUE (parsed.failed());
        EXPECT_TRUE (result.isVoid());
    }

    EXPECT_TRUE (trovik::json::nestingDepthWithin ("['[[[', '\\'[[', \"'[[\"]", 1));
    // A scan that knew double quotes alone would take everything from the first double quote to
    // the next as a string, swallow the inner bracket and report depth 1. Reading the
    // single-quoted value whole leaves the inner array visible, so the depth is 2.
    EXPECT_FALSE (trovik::json::nestingDepthWithin ("['\"', [\"'\"]]", 1));

    // Files written by hand with single-quoted values, or with single quotes inside double-quoted
    // strings as every JSON writer leaves them, read as before.
    juce::var result;
    ASSERT_TRUE (trovik::json::parse (R"({"name": 'Kit \'A\'', "note": "it's [x]", "n": [1, -2, - 3, 1e-5]})", result).wasOk());
    EXPECT_EQ (result["name"].toString(), "Kit 'A'");
    EXPECT_EQ (result["note"].toString(), "it's [x]");
    // Index 2 was written with a blank between the minus sign and the digit, which is accepted.
    EXPECT_EQ ((int) result["n"][2], -3);

    // A minus sign without digits makes JUCE read the next character, a quote or the end of the
    // text, as a digit.
    for (const auto* text : {"[-\"]", "[-'", "[1, -]", "[-", "{\"a\": - x}"})
    {
        const auto parsed = trovik::json::parse (text, result);
        EXPECT_EQ (parsed.getErrorMessage(), "Syntax error in number") << text;
    }
}

TEST (JsonText, ReadsIllFormedUtf8AsReplacementCharacters)
{
    // JUCE would read 0xa7 as a single quote, 0xb8 as the digit 8, 0xc9 as a tab over which it
    // skips the next byte, and 0xc0 0xa2 as a double quote.
    const auto bytes = [] (const char* text)
    { return juce::String::createStringFromData (text, (int) std::strlen (text)); };
    // 300 levels are over the limit of 256, so parse has to fail once the array is seen for what
    // it is.
    const auto deep = juce::String::repeatedString ("[", 300) + juce::String::repeatedString ("]", 300);

    juce::var result;
    // Each prefix could hide the deep array from the depth count. In the first, a reader taking
    // 0xa7 as a quote finds a complete value and then the array, while a scan that does not would
    // open a string at the double quote, and its pairing of quotes would put the brackets inside a
    // string.
    for (const auto* prefix : {"{\"a\": \xa7\"\xa7, \"b\": ", "{\"a\": \xc0\xa2, \"b\": ", "{\"a\": \xc9\"[, \"b\": "})
        EXPECT_TRUE (trovik::json::parse (bytes (prefix) + deep + "}", result).failed()) << prefix;

    // Read as eights, these bytes would extend 35 to a long integer; as replacement characters
    // they are no digits, and the text is an error.
    EXPECT_TRUE (trovik::json::parse (bytes ("[35\xb8\xb8\xb8\xb8\xb8\xb8\xb8\xb8\xb8\xb8\xb8\xb8\xb8\xb8\xb8\xb8\xb8\xb8\xb8]"), result).failed());

    // A file written in another encoding still reads, its stray bytes as U+FFFD.
    ASSERT_TRUE (trovik::json::parse (juce::String (juce::CharPointer_UTF8 ("{\"name\": \"Caf\xe9 \xe2\x82\xac\"}")), result).wasOk());
    EXPECT_EQ (result["name"].toString(), juce::String (juce::CharPointer_UTF8 ("Caf\xef\xbf\xbd \xe2\x82\xac")));
}

TEST (JsonText, ReadsIntegersTooLongForInt64AsHugeDoubles)
{
    struct Case
    {
        juce::String text;
        double expected;
    };
    // Digits alone never give infinity: 400 nines become the largest double. An exponent that is
    // out of range does, unless the integer part was itself too long for int64, as in the last
    // case.
    const Case cases[] = {
        { "[123456789012345678]", 123456789012345678.0 },
        { "[12345678901234567890123]", 1.2345678901234567890123e22 },
        { "[-12345678901234567890123.5]", -1.23456789012345678901235e22 },
        { "[1234567890123456789e2]", 1.234567890123456789e20 },
        { "[" + juce::String::repeatedString ("9", 400) + "]", std::numeric_limits<double>::max() },
        { "['\"', 12345678901234567890123]", 1.2345678901234567890123e22 },
        // JUCE reads the exponent into an int: longer ones mean what 1e400 and 1e-400 mean.
        { "[1e99999999999999999999]", std::numeric_limits<double>::infinity() },
        { "[1.5E-99999999999999999999]", 0.0 },
        { "[2e000000000000000000003]", 2000.0 },
        { "[12345678901234567890123e+99999999999]", std::numeric_limits<double>::max() },
    };

    for (const auto& c : cases)
    {
        juce::var result;
        ASSERT_TRUE (trovik::json::parse (c.text, result).wasOk()) << c.text;
        // The number is the last element, which lets one case put a quoted double quote in front
        // of it.
        const auto value = (double) result[result.size() - 1];
        // EXPECT_DOUBLE_EQ tolerates a few representable steps, and infinity lies one step above
        // the largest double, so an expected infinity is compared exactly.
        if (std::isinf (c.expected))
            EXPECT_EQ (value, c.expected) << c.text;
        else
            EXPECT_DOUBLE_EQ (value, c.expected) << c.text;
    }

    juce::var result;
    // Long digit runs inside names and strings must stay text, and a short integer beside them
    // must stay an int rather than become a double.
    ASSERT_TRUE (trovik::json::parse (R"({"k12345678901234567890123": "12345678901234567890123", "n": 5})", result).wasOk());
    EXPECT_EQ (result["k12345678901234567890123"].toString(), "12345678901234567890123");
    EXPECT_TRUE (result["n"].isInt());
}

TEST (JsonText, HasOnlyAllowedKeysAcceptsObjectsWhoseEveryNameIsListed)
{
    const juce::StringArray allowed{"notes", "channel"};
    // Names match exactly, so a capital letter or a trailing blank is enough to refuse. An empty
    // object has no name to object to and passes, while a value that is not an object fails.
    const struct
    {
        juce::var value;
        bool expected;
    } cases[] = {
        {object ({}), true},
        {object ({{"notes", 1}}), true},
        {object ({{"notes", 1}, {"channel", 2}}), true},
        {object ({{"notes", 1}, {"label", 2}}), false},
        {object ({{"Notes", 1}}), false},
        {object ({{"notes ", 1}}), false},
        {juce::var (juce::Array<juce::var>{}), false},
        {juce::var ("notes"), false},
        {juce::var(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (trovik::json::hasOnlyAllowedKeys (c.value, allowed), c.expected) << trovik::json::toText (c.value, Layout::oneLine);

    EXPECT_FALSE (trovik::json::hasOnlyAllowedKeys (object ({{"notes", 1}}), {}));
}
