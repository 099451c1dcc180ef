/*
 * Pins how PatternData is written to JSON, read back, compared and turned into playable rows.
 * patternToVar writes keys in a fixed order and leaves out most fields that hold nothing, and
 * patternFromVar accepts untidy input by dropping or normalising what it cannot use. The two are
 * tested alone and then as a round trip, both through the JSON object and through text. The last
 * tests cover equality, chances laid over a parsed row, and listing rows by code.
 */
#include "engine/PatternData.h"

#include "engine/EngineTestSupport.h"
#include "trovik/core/JsonText.h"

#include <gtest/gtest.h>

using vexla::test::keysOf;
using vexla::test::parseJson;
using namespace Vexla;

namespace
{

std::string dots (int count) { return std::string ((size_t)count, '.'); }

// Sets each field to something other than its default, so that a field lost in writing or reading
// shows up in the round trip. OH is listed first on purpose: the output must follow row order, not
// this order. Its four-step text must also come back as written, without being filled up to 16
// steps.
PatternData fullPattern()
{
    PatternData p;
    p.name = "Groove \xc3\xa9";
    p.section = "Funk";
    p.tags = {"Funk", "Live"};
    p.instruments = {{OH, "..a."}, {BD, "a...x...a...x..."}, {SN, "[xg]" + dots (15)}};
    p.probabilities = {{BD, std::vector<int> (16, 50)}};
    p.clockDivisions = {{CH, 5}};
    p.noteLayers = {{SN, {38, 40}}};
    p.noteMappings = {{SN, 38}};
    p.repeatCount = 3;
    return p;
}
} // namespace

TEST (PatternData, WritesKeysInFixedOrderWithRowsInRowOrder)
{
    const auto full = fullPattern();

    // The second argument decides whether note_layers is written; note_mappings is written either
    // way.
    EXPECT_EQ (keysOf (patternToVar (full, true)),
               juce::StringArray ({"repeatCount", "name", "section", "tags", "instruments", "probabilities", "note_layers", "note_mappings", "clock_divisions"}));
    EXPECT_EQ (keysOf (patternToVar (full, false)),
               juce::StringArray ({"repeatCount", "name", "section", "tags", "instruments", "probabilities", "note_mappings", "clock_divisions"}));
    EXPECT_EQ (keysOf (patternToVar (full, true)["instruments"]), juce::StringArray ({"BD", "SN", "OH"}));
    // A default pattern still writes its name and instruments, even though both are empty.
    EXPECT_EQ (keysOf (patternToVar (PatternData(), true)), juce::StringArray ({"name", "instruments"}));

    EXPECT_EQ (trovik::json::toText (patternToVar (full, true), trovik::json::Layout::oneLine),
               juce::String::fromUTF8 ("{\"repeatCount\": 3, \"name\": \"Groove \xc3\xa9\", \"section\": \"Funk\", \"tags\": [\"Funk\", \"Live\"], "
                                       "\"instruments\": {\"BD\": \"a...x...a...x...\", \"SN\": \"[xg]...............\", \"OH\": \"..a.\"}, "
                                       "\"probabilities\": {\"BD\": [50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50]}, "
                                       "\"note_layers\": {\"SN\": [38, 40]}, \"note_mappings\": {\"SN\": 38}, \"clock_divisions\": {\"CH\": \"1/8T\"}}"));
}

TEST (PatternData, WritesRepeatCountClampedAndUnknownDivisionsAsNeutral)
{
    struct Case
    {
        int repeatCount;
        juce::var written; // void: not written
    };
    // The default of 1 is left out, but 0 and -4 are limited to 1 and still written, so the test
    // for leaving the key out looks at the value before limiting. The upper limit is 8, hence 12
    // becomes 8.
    const Case cases[] = {{1, {}}, {0, 1}, {12, 8}, {8, 8}, {-4, 1}};

    for (const auto& c : cases)
    {
        PatternData p;
        p.repeatCount = c.repeatCount;
        auto object = patternToVar (p, false);
        EXPECT_EQ (object.hasProperty ("repeatCount"), !c.written.isVoid()) << c.repeatCount;
        EXPECT_EQ (object["repeatCount"], c.written) << c.repeatCount;
    }

    PatternData p;
    // Index 0 is a real division, "1/4", and must not be taken for unset. The indexes 9 and -1 are
    // outside the seven labels and fall back to "1/16".
    p.clockDivisions = {{BD, 9}, {SN, -1}, {D1, 0}};
    auto divisions = patternToVar (p, false)["clock_divisions"];
    EXPECT_EQ (divisions["BD"], juce::var ("1/16"));
    EXPECT_EQ (divisions["SN"], juce::var ("1/16"));
    EXPECT_EQ (divisions["D1"], juce::var ("1/4"));
}

TEST (PatternData, RoundTripsThroughItsJsonObject)
{
    const auto full = fullPattern();
    EXPECT_EQ (patternFromVar (patternToVar (full, true)), full);

    // Without routing only the note layers are lost; a mapping brings back its single layer.
    auto back = patternFromVar (patternToVar (full, false));
    auto expected = full;
    // The layers 38 and 40 shrink to 38 alone: reading a mapping without layers builds one layer
    // from the mapped note.
    expected.noteLayers = {{SN, {38}}};
    EXPECT_EQ (back, expected);

    // Goes through real text as well, which also covers string escaping and number parsing.
    auto text = trovik::json::toText (patternToVar (full, true), trovik::json::Layout::multiLine);
    EXPECT_EQ (patternFromVar (parseJson (text.toStdString())), full);
}

TEST (PatternData, ReadsTolerantly)
{
    // Starts from a default pattern, so an expected value names only what the input should change
    // and each other field must still have its default.
    auto pattern = [] (std::function<void (PatternData&)> edit)
    {
        PatternData p;
        edit (p);
        return p;
    };

    struct Case
    {
        std::string json;
        PatternData expected;
    };
    // Out-of-range values are dropped on reading, not limited as on writing: a repeatCount of 9
    // leaves the default 1. The large numbers guard against narrowing before the range check,
    // since 4294967298 is 2^32 + 2 and 4294967332 is 2^32 + 36, which would pass as 2 and 36 in 32
    // bits. Without a mapping the first valid layer becomes the mapping, and layers win over an
    // alias note. An alias alone sets the mapping but no layer. A chance list of nothing but 100
    // is left out.
    const Case cases[] = {
        {"{}", {}},
        {"[1, 2]", {}},
        {R"({"name": "Half", "repeatCount": 4.0})", pattern ([] (auto& p)
                                                             { p.name = "Half"; p.repeatCount = 4; })},
        {R"({"repeatCount": 4.5})", {}},
        {R"({"repeatCount": 0})", {}},
        {R"({"repeatCount": 9})", {}},
        {R"({"repeatCount": "4"})", {}},
        {R"({"repeatCount": true})", {}},
        {R"({"repeatCount": 4294967298})", {}},
        {R"({"name": 12, "section": "Rock"})", pattern ([] (auto& p)
                                                        { p.name = "12"; p.section = "Rock"; })},
        {R"({"tags": [" Funk ", "Funk", "", 5, "  "]})", pattern ([] (auto& p)
                                                                  { p.tags = {"Funk", "5"}; })},
        {R"({"tags": "Funk"})", {}},
        // Spaces go; a single text per row is otherwise kept as written.
        {R"({"instruments": {"BD": "X . . ."}})", pattern ([] (auto& p)
                                                           { p.instruments = {{BD, "X..."}}; })},
        // A row named twice is merged, louder step wins, written canonically; the alias gives its note.
        {R"({"instruments": {"SN": "x . . . x", "CL": "..a."}})",
         pattern ([] (auto& p)
                  { p.instruments = { { SN, "x.a.x" + dots (11) } }; p.noteMappings = { { SN, 39 } }; })},
        {R"({"instruments": {"CL": "a.g", "SN": "x.x[aa]"}})",
         pattern ([] (auto& p)
                  { p.instruments = { { SN, "a.x[aa]" + dots (12) } }; p.noteMappings = { { SN, 39 } }; })},
        {R"({"instruments": {"BD": "X...", "BD": ""}})", pattern ([] (auto& p)
                                                                  { p.instruments = {{BD, ""}}; })},
        {R"({"instruments": {"D1": "X...", "LT": ""}})",
         pattern ([] (auto& p)
                  { p.instruments = { { D1, "x..." + dots (12) } }; p.noteMappings = { { D1, 41 } }; })},
        {R"({"instruments": {"HT": "a...", "AC": "..x"}})", pattern ([] (auto& p)
                                                                     { p.instruments = {{D2, "a.x" + dots (13)}}; })},
        {R"({"instruments": {"LT": "a", "MT": "g"}})", pattern ([] (auto& p)
                                                                { p.instruments = { { D1, "a" + dots (15) } }; p.noteMappings = { { D1, 47 } }; })},
        {R"({"instruments": {"bd": "a...", " BD": "a"}})", {}},
        {R"({"instruments": "a..."})", {}},
        {R"({"note_layers": {"BD": [36, 200, -1, 35]}})", pattern ([] (auto& p)
                                                                   { p.noteLayers = { { BD, { 36, 35 } } }; p.noteMappings = { { BD, 36 } }; })},
        {R"({"note_layers": {"BD": [200, 1e300]}})", {}},
        {R"({"note_mappings": {"BD": 40, "SN": 128, "CH": -1}})", pattern ([] (auto& p)
                                                                           { p.noteLayers = { { BD, { 40 } } }; p.noteMappings = { { BD, 40 } }; })},
        {R"({"note_mappings": {"BD": 4294967332}})", {}},
        {R"({"note_layers": {"BD": [36, 35]}, "note_mappings": {"BD": 40}})", pattern ([] (auto& p)
                                                                                       { p.noteLayers = { { BD, { 36, 35 } } }; p.noteMappings = { { BD, 40 } }; })},
        {R"({"instruments": {"CL": "a"}, "note_layers": {"SN": [40]}})",
         pattern ([] (auto& p)
                  { p.instruments = { { SN, "a" } }; p.noteLayers = { { SN, { 40 } } }; p.noteMappings = { { SN, 40 } }; })},
        {R"({"clock_divisions": {"CL": "1/8T", "BD": "1/64", "CH": "1/8t", "OH": "1/4", "OH": "1/32"}})",
         pattern ([] (auto& p)
                  { p.clockDivisions = {{SN, 5}, {OH, 3}}; })},
        {R"({"instruments": {"BD": "a"}, "probabilities": {"BD": [50, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 0]}})",
         pattern ([] (auto& p)
                  { p.instruments = { { BD, "a" } }; p.probabilities = { { BD, { 50, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 0 } } }; })},
        {R"({"instruments": {"BD": "a", "SN": "x"}, "probabilities": {"BD": [100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100],
                                                                          "SN": [50, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100]}})",
         pattern ([] (auto& p)
                  { p.instruments = { { BD, "a" }, { SN, "x" } }; p.probabilities = { { SN, { 50, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100 } } }; })},
        // One bad chance drops every chance list of the pattern.
        {R"({"instruments": {"BD": "a", "SN": "x"}, "probabilities": {"BD": [50, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100],
                                                                          "SN": [7, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100]}})",
         pattern ([] (auto& p)
                  { p.instruments = {{BD, "a"}, {SN, "x"}}; })},
    };

    for (const auto& c : cases)
        EXPECT_EQ (patternFromVar (parseJson (c.json)), c.expected) << c.json;

    // Text that looks like an object, "{}", is not parsed here; like the other non-objects it
    // gives a default pattern.
    for (const auto& notObject : {juce::var(), juce::var ("{}"), juce::var (3), juce::var (true)})
        EXPECT_EQ (patternFromVar (notObject), PatternData()) << notObject.toString();

    // Once read, the alias CL is gone: its steps are written under SN, and its sound survives only
    // as note mapping 39.
    auto written = patternToVar (patternFromVar (parseJson (R"({"instruments": {"SN": "x . . . x", "CL": "..a."}})")), false);
    EXPECT_EQ (keysOf (written["instruments"]), juce::StringArray ({"SN"}));
    EXPECT_EQ (written["note_mappings"]["SN"], juce::var (39));
}

TEST (PatternData, EqualityCoversEveryField)
{
    const auto base = fullPattern();
    // Each edit touches one field, so a field missing from the comparison makes exactly its own
    // edit fail. Tag order counts, as does an added row with empty text. A new field in
    // PatternData needs an edit here too.
    const std::function<void (PatternData&)> edits[] = {
        [] (auto& p)
        { p.name += " "; },
        [] (auto& p)
        { p.section.clear(); },
        [] (auto& p)
        { std::swap (p.tags[0], p.tags[1]); },
        [] (auto& p)
        { p.instruments[CH] = ""; },
        [] (auto& p)
        { p.probabilities[BD][15] = 55; },
        [] (auto& p)
        { p.clockDivisions[CH] = 4; },
        [] (auto& p)
        { p.noteLayers[SN].push_back (38); },
        [] (auto& p)
        { p.noteMappings.clear(); },
        [] (auto& p)
        { p.repeatCount = 4; },
    };

    EXPECT_EQ (base, fullPattern());
    for (const auto& edit : edits)
    {
        auto changed = base;
        edit (changed);
        // Checks operator!= here and operator== on the next line, so that the two cannot disagree.
        EXPECT_NE (changed, base);
        EXPECT_FALSE (changed == base);
    }
}

TEST (PatternData, RowForLaysChancesOverTheParsedRow)
{
    PatternData p;
    // The text has 3 + 17 = 20 steps but only three chances. Steps beyond the end of the list keep
    // the default chance of 100.
    p.instruments = {{BD, "a.x" + dots (17)}};
    p.probabilities = {{BD, {5, 10, 15}}, {SN, std::vector<int> (40, 45)}};

    auto bd = patternRowFor (p, BD);
    EXPECT_EQ (bd.length, 20);
    EXPECT_EQ (bd.velocity[0], 127);
    EXPECT_EQ (bd.chance[2], 15);
    EXPECT_EQ (bd.chance[3], 100);

    // A row without text is the default row, still with its chances.
    auto sn = patternRowFor (p, SN);
    // The 40 chances do not lengthen the row, which stays at 16 steps, yet chances past that
    // length are still filled in, as step 31 shows.
    EXPECT_EQ (sn.length, 16);
    EXPECT_EQ (sn.velocity[0], 0);
    EXPECT_EQ (sn.chance[31], 45);

    EXPECT_EQ (patternRowFor (p, OH).chance[0], 100);
}

TEST (PatternData, ComparesNamesAndListsRowsByCode)
{
    EXPECT_TRUE (trimmedTextEquals (" Funk\t", "Funk"));
    // Spaces and tabs at the ends are ignored, but case is not.
    EXPECT_FALSE (trimmedTextEquals ("funk", "Funk"));

    PatternData a, b;
    a.name = "Funk";
    b.name = "Funk";
    EXPECT_TRUE (patternNameEquals (a, b));
    b.name = "Funk ";
    // Unlike trimmedTextEquals, names are compared exactly, so one trailing space makes them
    // differ.
    EXPECT_FALSE (patternNameEquals (a, b));

    auto p = fullPattern();
    auto rows = patternRowsByCode (p);
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].first, "BD");
    EXPECT_EQ (rows[2].first, "OH");
    // Comparing addresses shows that the list refers to the pattern's own entries and holds no
    // copies. The pattern must therefore outlive the list, and its listed rows must not be erased
    // while the list is in use.
    EXPECT_EQ (&rows[1].second.get(), &p.instruments[SN]);

    // The same listing works for the other maps keyed by row, here the chances, and again hands
    // out references to the stored values.
    auto chances = rowMapByCode (p.probabilities);
    ASSERT_EQ (chances.size(), 1u);
    EXPECT_EQ (chances[0].first, "BD");
    EXPECT_EQ (&chances[0].second.get(), &p.probabilities[BD]);
}
