/*
 * Pins down the text notation for one instrument row and the rules that validate rows and their
 * chances. Text goes through parseRow into velocities, sub-hits and chances per step, and
 * formatRow turns them back into one canonical spelling. The validators take parsed JSON and
 * answer with a message, where an empty one means accepted. The last test compares single steps of
 * two rows by what they play. Most tests are tables of cases, so a new rule usually means a new
 * line in a table.
 */
#include "engine/RowPattern.h"

#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

using vexla::test::parseJson;
using namespace Vexla;

namespace
{
// A run of off steps, mostly used to pad an expected row to sixteen.
std::string dots (int count) { return std::string ((size_t)count, '.'); }

std::string repeat (const std::string& token, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += token;
    return text;
}

// "[0,5,...]" with count values, all equal to value unless it is negative (then 0, 5, 10, ...).
std::string chanceList (int count, const std::string& value = "100")
{
    // An empty value selects the rising list (i * 5) % 105, which gives 0, 5 and so on up to 100
    // at i = 20 and starts again from 0 at i = 21. Every entry is therefore a valid chance.
    std::string list = "[";
    for (int i = 0; i < count; ++i)
        list += (i > 0 ? "," : "") + (value.empty() ? std::to_string ((i * 5) % 105) : value);
    return list + "]";
}
} // namespace

TEST (RowPattern, ParsesTheNotationAndWritesItBackCanonically)
{
    using Hits = std::vector<std::vector<int>>;
    struct Case
    {
        std::string text;
        // Never below 16 and never above 32 in this table: shorter text is padded with off steps
        // and longer text is cut.
        int length;
        std::vector<int> velocities; // of the first steps; the rest must be off
        Hits subHits;                // of the first steps; the rest must have none
        // The canonical spelling, which may differ from the input: small letters, a digit for a
        // group of equal x hits, and "." for anything that is off.
        std::string written;
    };

    // The letters a, x and g stand for 127, 110 and 70 in either case, and a digit from 2 to 9 for
    // that many hits of 110 in one step. Other characters, such as 1, 0, a space or a stray "]",
    // take up an off step each. A group's first hit gives the step its velocity, so "[.x]" is off
    // and is written as ".". Inside a group a second "[" is an off hit: "[a[x]g" reads as the hits
    // 127, 0, 110 followed by a plain g.
    const Case cases[] = {
        {"", 16, {}, {}, dots (16)},
        {"a.x.g", 16, {127, 0, 110, 0, 70}, {}, "a.x.g" + dots (11)},
        {"AXG", 16, {127, 110, 70}, {}, "axg" + dots (13)},
        {repeat ("x", 40), 32, std::vector<int> (32, 110), {}, repeat ("x", 32)},
        {repeat ("g.", 10), 20, {70, 0, 70, 0, 70, 0, 70, 0, 70, 0, 70, 0, 70, 0, 70, 0, 70, 0, 70, 0}, {}, repeat ("g.", 10)},
        {repeat ("[ga]", 33), 32, std::vector<int> (32, 70), Hits (32, {70, 127}), repeat ("[ga]", 32)},
        {"[xg]", 16, {110}, {{110, 70}}, "[xg]" + dots (15)},
        {"[gx", 16, {70}, {{70, 110}}, "[gx]" + dots (15)},
        {"[.x]a", 16, {0, 127}, {{0, 110}}, ".a" + dots (14)},
        {"[x]", 16, {110}, {{110}}, "x" + dots (15)},
        {"3", 16, {110}, {{110, 110, 110}}, "3" + dots (15)},
        {"9", 16, {110}, {std::vector<int> (9, 110)}, "9" + dots (15)},
        {"10a", 16, {0, 0, 127}, {}, "..a" + dots (13)},
        {"[]a", 16, {0, 127}, {}, ".a" + dots (14)},
        {"a[", 16, {127, 0}, {}, "a" + dots (15)},
        {"[a[x]g", 16, {127, 70}, {{127, 0, 110}}, "[a.x]g" + dots (14)},
        {"- ]0x", 16, {0, 0, 0, 0, 110}, {}, "....x" + dots (11)},
        {"a]x", 16, {127, 0, 110}, {}, "a.x" + dots (13)},
        // A group holds at most nine hits; a longer one, closed or not, is an off step.
        {"[" + repeat ("g", 9) + "]a", 16, {70, 127}, {std::vector<int> (9, 70)}, "[" + repeat ("g", 9) + "]a" + dots (14)},
        {"[" + repeat ("x", 10) + "]a", 16, {0, 127}, {}, ".a" + dots (14)},
        {"a[" + repeat ("x", 1000000), 16, {127, 0}, {}, "a" + dots (15)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("text: " + c.text);
        auto row = parseRow (c.text);
        EXPECT_EQ (row.length, c.length);

        // Runs through the whole storage, not just row.length, so that values left behind past the
        // row's end are noticed.
        for (size_t step = 0; step < (size_t)RowPattern::maxSteps; ++step)
        {
            EXPECT_EQ (row.velocity[step], step < c.velocities.size() ? c.velocities[step] : 0) << "step " << step;
            EXPECT_EQ (row.subHits[step], step < c.subHits.size() ? c.subHits[step] : std::vector<int>()) << "step " << step;
            // The notation has no sign for chance, so parsing text leaves each step at 100.
            EXPECT_EQ (row.chance[step], 100);
        }

        EXPECT_EQ (formatRow (row), c.written);
        // Stable means the spelling, not the data: "[.x]a" becomes ".a", and the group's silent
        // start and its sub-hit are gone after that.
        EXPECT_EQ (formatRow (parseRow (c.written)), c.written) << "canonical text is stable";
    }
}

TEST (RowPattern, WritesVelocitiesAndSubHitsQuantised)
{
    struct Case
    {
        int velocity;
        std::vector<int> subHits;
        std::string token;
    };
    // From 120 up a velocity is written as a, from 100 as x, from 1 as g, and otherwise as ".". An
    // off step stays "." even with sub-hits. Otherwise two or more sub-hits decide the token and
    // the step's own velocity is ignored: 70 with three hits of 110 gives "3". Ten equal hits need
    // brackets, because a digit ends at 9.
    const Case cases[] = {
        {1, {}, "g"},
        {99, {}, "g"},
        {100, {}, "x"},
        {119, {}, "x"},
        {120, {}, "a"},
        {127, {127}, "a"},
        {0, {110, 110}, "."},
        {-3, {}, "."},
        {110, {110, 110}, "2"},
        {70, {110, 110, 110}, "3"},
        {110, std::vector<int> (10, 110), "[" + repeat ("x", 10) + "]"},
        {110, {127, 127, 127}, "[aaa]"},
        {110, {110, 0, -1, 99, 100, 120}, "[x..gxa]"},
    };

    for (const auto& c : cases)
    {
        // A default row has sixteen off steps, so only the first token depends on the case.
        RowPattern row;
        row.velocity[0] = c.velocity;
        row.subHits[0] = c.subHits;
        EXPECT_EQ (formatRow (row), c.token + dots (15)) << c.velocity;
    }

    // Written and read back, a velocity lands on one of the three levels.
    RowPattern row;
    // Each value sits at the edge of a level: 100 is written as x and returns as 110, 99 as g and
    // returns as 70, 120 as a and returns as 127.
    row.velocity[0] = 100;
    row.velocity[1] = 99;
    row.velocity[2] = 120;
    auto back = parseRow (formatRow (row));
    EXPECT_EQ (back.velocity[0], 110);
    EXPECT_EQ (back.velocity[1], 70);
    EXPECT_EQ (back.velocity[2], 127);
}

TEST (RowPattern, ValidatesGroupSizesOfThePatternsRows)
{
    const juce::String tooLong = "A sub-hit group holds at most 9 hits.";
    const struct
    {
        const char* json;
        // Empty when the rows are accepted. Spaces inside a group are not hits, an unclosed group
        // is still measured, and a row under an unknown instrument name is not looked at.
        juce::String message;
    } cases[] = {
        {R"({"instruments": {"BD": "[xxxxxxxxx]", "SN": "9"}})", {}},
        {R"({"instruments": {"BD": "[x x x x x x x x x] . [ga]"}})", {}},
        {R"({"instruments": {"BD": "x", "OH": ".[xxxxxxxxxx]"}})", tooLong},
        {R"({"instruments": {"CL": "[gggggggggg"}})", tooLong},
        {R"({"instruments": {"unknown": "[gggggggggg]"}})", {}},
        {R"({"name": "no rows"})", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (validateRowGroups (parseJson (c.json)), c.message) << c.json;

    // The first "]" after the second "[" closes an empty group and the other nineteen are strays;
    // none of them counts as a hit.
    EXPECT_FALSE (hasOversizedGroup ("[xxxxxxxxx][" + repeat ("]", 20)));
    // The long group comes after forty others, beyond the 32 steps a row can hold, and is still
    // found.
    EXPECT_TRUE (hasOversizedGroup (repeat ("[x]", 40) + "[" + repeat ("x", 10) + "]"));
}

TEST (RowPattern, ValidatesChancesAgainstTheirRows)
{
    const juce::String ok;
    const juce::String notObject = "probabilities must be an instrument object.";
    const juce::String notRow = "probabilities must name an existing canonical instrument row.";
    const juce::String perStep = "probabilities must contain one percentage per step.";
    const juce::String badChance = "Chance must be an integer from 0 to 100 in steps of 5.";

    // Sixteen values with the tested one first. The count fits the row, so only that value can
    // cause the message.
    auto withOne = [] (const std::string& value)
    { return "[" + value + ",100,100,100,100,100,100,100,100,100,100,100,100,100,100,100]"; };
    // Sixteen steps, so a fitting list of chances has sixteen entries.
    const std::string bd = R"("instruments": {"BD": "a..............."})";

    struct Case
    {
        std::string json;
        juce::String message;
    };
    // The list must be as long as the parsed row: "a.x" pads to sixteen steps and needs sixteen
    // chances, not three. Spaces are left out of the count here, so three "x " and fourteen x need
    // 17 chances although the text has 20 characters. A chance must be a JSON integer, which rules
    // out 50.0, "50" and true. 1099511627826 is 2^40 + 50, so cutting it to 32 bits would turn it
    // into an acceptable 50.
    const Case cases[] = {
        {"[1, 2]", ok},
        {"{}", ok},
        {"{" + bd + "}", ok},
        {"{" + bd + R"(, "probabilities": {}})", ok},
        {"{" + bd + R"(, "probabilities": {"BD": )" + chanceList (16, "") + "}}", ok},
        {"{" + bd + R"(, "probabilities": null})", notObject},
        {"{" + bd + R"(, "probabilities": [1]})", notObject},
        {"{" + bd + R"(, "probabilities": "BD"})", notObject},
        {R"({"instruments": {"CL": "a"}, "probabilities": {"CL": )" + chanceList (16) + "}}", notRow},
        {"{" + bd + R"(, "probabilities": {"SN": )" + chanceList (16) + "}}", notRow},
        {"{" + bd + R"(, "probabilities": {"bd": )" + chanceList (16) + "}}", notRow},
        {R"({"probabilities": {"BD": )" + chanceList (16) + "}}", notRow},
        {R"({"instruments": [], "probabilities": {"BD": )" + chanceList (16) + "}}", notRow},
        {"{" + bd + R"(, "probabilities": {"BD": )" + chanceList (15) + "}}", perStep},
        {"{" + bd + R"(, "probabilities": {"BD": )" + chanceList (17) + "}}", perStep},
        {"{" + bd + R"(, "probabilities": {"BD": 100}})", perStep},
        {R"({"instruments": {"BD": "a.x"}, "probabilities": {"BD": )" + chanceList (16) + "}}", ok},
        {R"({"instruments": {"BD": "a.x"}, "probabilities": {"BD": )" + chanceList (3) + "}}", perStep},
        {R"({"instruments": {"BD": ")" + repeat ("x", 20) + R"("}, "probabilities": {"BD": )" + chanceList (20) + "}}", ok},
        {R"({"instruments": {"BD": ")" + repeat ("x", 20) + R"("}, "probabilities": {"BD": )" + chanceList (16) + "}}", perStep},
        {R"({"instruments": {"BD": ")" + repeat ("x ", 3) + repeat ("x", 14) + R"("}, "probabilities": {"BD": )" + chanceList (17) + "}}", ok},
        {R"({"instruments": {"BD": ")" + repeat ("x ", 3) + repeat ("x", 14) + R"("}, "probabilities": {"BD": )" + chanceList (20) + "}}", perStep},
        {"{" + bd + R"(, "probabilities": {"BD": )" + withOne ("101") + "}}", badChance},
        {"{" + bd + R"(, "probabilities": {"BD": )" + withOne ("-5") + "}}", badChance},
        {"{" + bd + R"(, "probabilities": {"BD": )" + withOne ("7") + "}}", badChance},
        {"{" + bd + R"(, "probabilities": {"BD": )" + withOne ("50.5") + "}}", badChance},
        {"{" + bd + R"(, "probabilities": {"BD": )" + withOne ("50.0") + "}}", badChance},
        {"{" + bd + R"(, "probabilities": {"BD": )" + withOne ("\"50\"") + "}}", badChance},
        {"{" + bd + R"(, "probabilities": {"BD": )" + withOne ("true") + "}}", badChance},
        {"{" + bd + R"(, "probabilities": {"BD": )" + withOne ("1099511627826") + "}}", badChance},
        // The first failing row decides, in the object's own order.
        {R"({"instruments": {"BD": "a", "SN": "a"}, "probabilities": {"SN": [1], "CL": []}})", perStep},
    };

    for (const auto& c : cases)
        EXPECT_EQ (validateProbabilities (parseJson (c.json)), c.message) << c.json;

    // Values that are not objects have no probabilities to check and are accepted.
    EXPECT_EQ (validateProbabilities (juce::var()), ok);
    EXPECT_EQ (validateProbabilities (juce::var ("text")), ok);
}

TEST (RowPattern, SameStepComparesWhatTheStepPlays)
{
    const auto row = [] (const std::string& text, int chanceAtZero = 100)
    {
        auto parsed = Vexla::parseRow (text);
        // Changes step 0 alone; the other steps keep the 100 that parsing gives them.
        parsed.chance[0] = chanceAtZero;
        return parsed;
    };
    auto pastTheEnd = row ("................");
    pastTheEnd.velocity[20] = 110; // stored past a 16-step row's end: counts as off

    // Chance counts even where nothing sounds, and a group differs from a plain hit of the same
    // velocity. What lies past a row's length is treated as off, whatever is stored there.
    const struct
    {
        Vexla::RowPattern a, b;
        int step;
        bool same;
        const char* why;
    } cases[] = {
        {row ("x..............."), row ("x..............."), 0, true, "equal hits"},
        {row ("x..............."), row ("a..............."), 0, false, "velocities differ"},
        {row ("x..............."), row ("x...............", 50), 0, false, "chances differ"},
        {row ("................", 50), row ("................"), 0, false, "chances differ on an off step too"},
        {row ("[xxx]..........."), row ("x..............."), 0, false, "a ratchet against a plain hit"},
        {row ("[xxx]..........."), row ("[xxx]..........."), 0, true, "equal ratchets"},
        {row ("[xxg]..........."), row ("[xxx]..........."), 0, false, "ratchet velocities differ"},
        {pastTheEnd, row ("................"), 20, true, "past the row's end both are off"},
        {pastTheEnd, row ("....................x..........."), 20, false, "but not against a longer row's hit"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (Vexla::sameStep (c.a, c.b, c.step), c.same) << c.why;
        // The answer must not depend on the order of the arguments, which matters most when the
        // two rows differ in length.
        EXPECT_EQ (Vexla::sameStep (c.b, c.a, c.step), c.same) << c.why << " (swapped)";
    }
}
