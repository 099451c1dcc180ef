/*
 * Tests the chaos variation generator against an independent reimplementation of its hash, against
 * rows worked out by hand, and against general rules checked over the factory library. The
 * reference hash is the base: it is compared with chaosHash first, and decisionHashes then uses it
 * to print the numbers behind each hand-derived row. The rule test takes the opposite route,
 * parsing both source and varied text and asking which steps differ. The helpers in the unnamed
 * namespace keep no state, so the tests can run in any order.
 */
#include "engine/ChaosFill.h"
#include "trovik/core/JsonText.h"

#include <VexlaBinaryData.h>
#include <gtest/gtest.h>

#include <functional>

using namespace Vexla;

namespace
{
// The hash the plain way: build the whole joined text, then FNV-1a over its bytes.
std::uint32_t referenceHash (const PatternData& pattern, int row, const std::string& rowText, int step, unsigned salt)
{
    // Field order and separators are part of the hash. SN's row text at step 13 with salt 81 gives
    // "Basic Patterns|Four on the Floor|1|13|81|....a.......a...". Numbers go in as decimal text,
    // so a negative step adds a minus sign.
    const auto text = pattern.section + "|" + pattern.name + "|" + std::to_string (row) + "|" + std::to_string (step) + "|" + std::to_string (salt) + "|" + rowText;
    std::uint32_t hash = 2166136261u;
    for (auto c : text)
    {
        // The cast matters for UTF-8 names: where char is signed, a byte above 0x7f would
        // sign-extend and flip the upper 24 bits of the hash too. The multiplication wraps modulo
        // 2^32, which is well defined for unsigned values.
        hash ^= (unsigned char)c;
        hash *= 16777619u;
    }
    return hash;
}

PatternData makePattern (const std::string& section, const std::string& name, std::map<Instrument, std::string> rows)
{
    PatternData pattern;
    pattern.section = section;
    pattern.name = name;
    pattern.instruments = std::move (rows);
    return pattern;
}

// A quarter of the row, but at least 4 steps: 16 steps give 4, 20 give 5 and 32 give 8. The
// generator's changes are expected in this tail and on the one step before it.
int regionLengthOf (int stepCount) { return std::max (4, stepCount / 4); }

/** The hash values a hand derivation of one row needs, from the reference hash: for each step
    from the lead-in to the end "step: h1%100 h2%100 h3%100", then the values of salts 177, 145
    and 195 at step 0 modulo the region length, then salt 167 modulo 6 for each region step. */
std::string decisionHashes (const PatternData& pattern, Instrument row, const std::string& text)
{
    // The step count has to come from the parser, since a bracketed group takes several characters
    // but is one step.
    const int stepCount = parseRow (text).length;
    const int regionLength = regionLengthOf (stepCount);
    const int regionStart = stepCount - regionLength;
    auto h = [&] (int step, unsigned salt)
    { return referenceHash (pattern, row, text, step, salt); };

    std::string result;
    // Starts one step early to include the lead-in. In the hand derivations the first number
    // decides removal, the second ratchets, and the third added hits, lead-in ghosts and
    // softening. The text is compared as a whole string, so spaces and separators must match the
    // golden entries exactly.
    for (int i = regionStart - 1; i < stepCount; ++i)
        result += std::to_string (i) + ": " + std::to_string (h (i, 81) % 100) + " " + std::to_string (h (i, 103) % 100) + " " + std::to_string (h (i, 115) % 100) + (i + 1 < stepCount ? " | " : "");

    // These three do not depend on a step, so they are hashed at step 0. The middle one is where
    // the fallback search starts: 1 in a 16-step row means step 12 + 1 = 13.
    result += " / " + std::to_string (h (0, 177) % (unsigned)regionLength) + " " + std::to_string (h (0, 145) % (unsigned)regionLength) + " " + std::to_string (h (0, 195) % (unsigned)regionLength) + " /";

    // Shape numbers for a ratchet made by the fallback. An ordinary ratchet takes its shape from
    // its own salt 103 draw instead, as in 38 % 6 = 2.
    for (int i = regionStart; i < stepCount; ++i)
        result += " " + std::to_string (h (i, 167) % 6);

    return result;
}

std::vector<PatternData> factoryPatterns()
{
    juce::var parsed;
    const auto text = juce::String::fromUTF8 (VexlaBinaryData::patterns_json, VexlaBinaryData::patterns_jsonSize);
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and this function
    // must return one. After a failed parse the list may come back empty, which the size check in
    // the rule test turns into a stop.
    EXPECT_TRUE (trovik::json::parse (text, parsed).wasOk());

    std::vector<PatternData> patterns;
    if (auto* array = parsed.getArray())
        for (const auto& value : *array)
            patterns.push_back (patternFromVar (value));
    return patterns;
}

// An empty list and a one-entry list both mean a plain hit, so {} matches {70}, while {70, 127}
// matches only the same two values. The loudness of a plain hit is not compared here;
// stepUnchanged does that through the velocity.
bool subHitsMatch (const std::vector<int>& a, const std::vector<int>& b)
{
    return (a.size() <= 1 && b.size() <= 1) || a == b;
}

bool stepUnchanged (const RowPattern& a, const RowPattern& b, int step)
{
    const auto i = (size_t)step;
    // Sub hits count only on a sounding step. The velocities are already known to be equal at that
    // point, so testing one side is enough.
    return a.velocity[i] == b.velocity[i] && (a.velocity[i] <= 0 || subHitsMatch (a.subHits[i], b.subHits[i]));
}

// The order of the table is the contract, as the index is the shape number. Larger numbers wrap: 6
// gives shape 0 and 4294967295 gives shape 3. With accent 110, shape 1 is {110, 70}, written
// "[xg]".
std::vector<int> ratchetShape (unsigned shape, int accent)
{
    const std::vector<std::vector<int>> shapes = {
        {70, accent},
        {accent, 70},
        {70, 70, accent},
        {accent, 70, accent},
        {70, accent, 70, accent},
        {70, 70, accent, 70, accent},
    };
    return shapes[shape % 6];
}

// Both parts must agree: the sub hits equal one of the six shapes, and the step's velocity equals
// that shape's first hit. {70, 127} with velocity 127 is therefore rejected.
bool isRatchetShape (const RowPattern& row, int step, int accent)
{
    for (unsigned shape = 0; shape < 6; ++shape)
        if (row.subHits[(size_t)step] == ratchetShape (shape, accent) && row.velocity[(size_t)step] == ratchetShape (shape, accent).front())
            return true;
    return false;
}

// Clearing the bit of value 8 folds step 8 onto 0 and step 12 onto 4, so BD is protected on 0 and
// 8 and SN on 4 and 12. Steps from 16 up keep a higher bit and never match: 28 becomes 20, which
// is why the 32-step SN row may ratchet there.
bool isProtectedPosition (Instrument row, int step) { return (row == BD && (step & ~8) == 0) || (row == SN && (step & ~8) == 4); }

bool isPlainHitOf (const RowPattern& row, int step, int velocity)
{
    return row.velocity[(size_t)step] == velocity && row.subHits[(size_t)step].size() <= 1;
}
} // namespace

TEST (ChaosHash, StreamsTheSameBytesAsTheJoinedText)
{
    struct Case
    {
        std::string section, name, rowText;
        int row, step;
        unsigned salt;
    };

    // The cases cover empty fields, where the separators are still hashed, bytes above 0x7f, a
    // separator inside a name, a negative step and the largest 32-bit salt. The split literal is
    // needed because the "e" would otherwise be read as another digit of the hex escape before it.
    const std::vector<Case> cases = {
        {"Basic Patterns", "Four on the Floor", "....a.......a...", 1, 13, 81},
        {"", "", "", 0, 0, 0},
        {"Sektion \xc3\xa4\xc3\xb6", "Gr\xc3\xbc\xc3\x9f"
                                     "e | mit Strich",
         "[gxa]3..A", 5, 31, 195},
        {"Pattern Studies", "Study", std::string (32, '.'), 4, 1000000, 4294967295u},
        {"Pattern Studies", "Study", "x", 2, -7, 115},
    };

    for (const auto& c : cases)
    {
        // The rows can stay empty because the hash gets the row text as its own argument and needs
        // only section and name from the pattern.
        const auto pattern = makePattern (c.section, c.name, {});
        EXPECT_EQ (chaosHash (pattern, c.row, c.rowText, c.step, c.salt), referenceHash (pattern, c.row, c.rowText, c.step, c.salt))
            << c.name << " " << c.step;
    }

    // The worked example, hashed once by an outside FNV-1a tool.
    EXPECT_EQ (chaosHash (makePattern ("Basic Patterns", "Four on the Floor", {}), 1, "....a.......a...", 13, 81), 250160832u);
}

TEST (ChaosFill, RatchetShapesReplaceTheStepAndStartWithTheirFirstHit)
{
    struct Case
    {
        int step;
        unsigned shape;
        std::vector<int> subHits; // empty: the row stays as it was
    };

    // Step 0 starts as a group and step 3 as a plain hit, so both kinds of replacement are
    // covered, and step 19 is the last step and silent. Steps -1, 20 and 32 lie outside the
    // 20-step row and must leave it alone.
    const std::vector<Case> cases = {
        {3, 0, {70, 127}},
        {3, 1, {127, 70}},
        {3, 2, {70, 70, 127}},
        {3, 3, {127, 70, 127}},
        {3, 4, {70, 127, 70, 127}},
        {3, 5, {70, 70, 127, 70, 127}},
        {0, 6, {70, 127}},
        {19, 4294967295u, {127, 70, 127}},
        {-1, 0, {}},
        {20, 0, {}},
        {32, 0, {}},
    };

    for (const auto& c : cases)
    {
        auto row = parseRow ("[xx]..x" + std::string (16, '.'));
        ASSERT_EQ (row.length, 20);
        const auto before = row;

        applyRatchetShape (row, c.step, 127, c.shape);

        if (c.subHits.empty())
        {
            // Compares the whole row as text, since an out-of-range step has no entry of its own
            // to look at and a stray write could land elsewhere.
            EXPECT_EQ (formatRow (row), formatRow (before)) << c.step;
            continue;
        }

        EXPECT_EQ (row.subHits[(size_t)c.step], c.subHits) << c.step << " " << c.shape;
        EXPECT_EQ (row.velocity[(size_t)c.step], c.subHits.front());
    }
}

// Hand derivations. Each row lists the hash values the derivation reads (checked against the
// plain reference hash) and the row the rules give. Velocities: g 70, x 110, a 127.
TEST (ChaosFill, VariationsOfHandDerivedPatterns)
{
    // All of a row's hashes depend on the section, the pattern name, the instrument and the exact
    // row text. After editing one of these, derive both the hashes and the expected row again.
    struct GoldenRow
    {
        Instrument row;
        std::string text, hashes, expected;
    };

    struct Golden
    {
        std::string section, name;
        std::vector<GoldenRow> rows;
    };

    const std::vector<Golden> goldens = {
        {"Basic Patterns",
         "Four on the Floor",
         {
             // 4 hits of 16: sparse, accent 127; remove 14, add 16 and (not a drum row) below 5.
             // 12 hit: 50 >= 14 kept, BD never ratchets; 13/14/15 adds: 59, 72, 57 too high.
             // Nothing fired: fallback starts at 12 + 0, a hit -> ratchet shape 3: a g a.
             {BD, "a...a...a...a...", "11: 11 92 17 | 12: 50 71 90 | 13: 1 46 59 | 14: 40 93 72 | 15: 71 80 57 / 3 0 3 / 3 0 3 2",
              "a...a...a...[aga]..."},
             // Sparse, accent 127; add 44 (54 on 14 and 15), halves 22 and 27.
             // Lead-in 11: no hit, 18 < 24 and a hit at 12 -> ghost. 12 protected.
             // 13: 44 is not below 44. 14: 79 >= 54. 15: 14 < 54, no neighbour but 14 < 27 -> add;
             // 14 * 57 = 798, low byte 30 >= 29 -> 70.
             {SN, "....a.......a...", "11: 90 7 18 | 12: 87 40 53 | 13: 32 9 44 | 14: 13 38 79 | 15: 66 83 14 / 2 1 2 / 2 1 2 3",
              "....a......ga..g"},
             // Sparse, accent 110; remove 52, add 20 and below 6. 12 is a multiple of 4;
             // 13: 51 too high; 14 hit: 8 < 52 -> removed; 15: 37 too high.
             {CH, "..x...x...x...x.", "11: 63 64 37 | 12: 2 43 6 | 13: 1 42 51 | 14: 8 85 68 | 15: 3 60 37 / 3 0 3 / 5 0 3 2",
              "..x...x...x....."},
         }},
        {"Basic Patterns",
         "Backbeat",
         {
             // No hit in 12..15 and no add (13: 28, 14: 39, 15: 62, all >= 5). Fallback search from
             // 13 finds no hit in the region -> soft hit at 12 + 2.
             {BD, "a.......a.......", "11: 18 99 18 | 12: 67 80 85 | 13: 68 45 28 | 14: 77 46 39 | 15: 78 15 62 / 2 1 2 / 4 1 4 5",
              "a.......a.....g."},
             // Lead-in: 93 >= 24. 12 protected. 13: 7 < 44 with a neighbour at 12 -> add, 7 * 57 = 399,
             // low byte 143 -> 70. 14: 68 >= 54, 15: 61 >= 54.
             {SN, "....a.......a...", "11: 39 16 93 | 12: 30 47 82 | 13: 21 98 7 | 14: 44 69 68 | 15: 63 68 61 / 3 0 3 / 3 4 1 2",
              "....a.......ag.."},
             // 8 hits of 16: still sparse (<= 8), accent 127. 12 hit: 11 < 52 removed; 13: 36 >= 20;
             // 14 hit: 33 < 52 removed; 15: 50 >= 20.
             {CH, "a.x.a.x.a.x.a.x.", "11: 46 83 58 | 12: 11 36 73 | 13: 8 17 36 | 14: 33 90 47 | 15: 10 79 50 / 2 1 2 / 2 1 0 5",
              "a.x.a.x.a.x....."},
         }},
        {"Pattern Studies",
         "Study 3528",
         {
             // 32 steps: region 24..31, lead-in 23. 4 hits: sparse, accent 127; add 44 (54 on 30, 31),
             // remove 16, ratchet 42. 23: 28 >= 24. 24 multiple of 4. 25: 94 too high. 26: 25 < 44
             // but no neighbour and 25 >= 22. 27: 0 < 44 next to 28 -> add, 0 * 57 -> accent.
             // 28 hit: 81 kept, 38 < 42 -> ratchet shape 38 % 6 = 2: g g a. 29: 30 < 44 next to 28 ->
             // add, low byte of 1710 is 174 -> 70. 30: 16 < 54, no neighbour, 16 < 27 -> add, low
             // byte of 912 is 144 -> 70. 31: 93 too high.
             {SN, "....a.......a.......a.......a...",
              "23: 24 73 28 | 24: 21 30 27 | 25: 46 75 94 | 26: 67 80 25 | 27: 20 1 0 | 28: 81 38 3 | 29: 22 19 30 | 30: 96 45 16 | "
              "31: 63 72 93 / 1 6 1 / 4 1 0 3 2 5 5 4",
              "....a.......a.......a......a[gga]gg."},
             // Accent 110 (loudest is x). Lead-in 11 is a plain hit, 7 < 12 -> ratchet shape 1: x g.
             // 12 multiple of 4; 13: 92 too high; 14: 63 >= 58; 15: 2 < 58, no neighbour, 2 < 29 ->
             // add, low byte of 114 -> 70.
             {D1, "x..........x....", "11: 2 7 38 | 12: 3 20 41 | 13: 88 13 92 | 14: 53 22 63 | 15: 50 15 2 / 2 1 2 / 0 1 0 1",
              "x..........[xg]...g"},
             // 8 hits, sparse, accent 110; remove 52, ratchet 26. 12: 85 kept, 82 no ratchet, x >= 100
             // and 19 < 20 -> softened to 70. 13: 54 >= 20. 14: 63 kept, 16 < 26 -> ratchet shape 4:
             // g x g x. 15: 80 >= 20.
             {CH, "x.x.x.x.x.x.x.x.", "11: 64 77 68 | 12: 85 82 19 | 13: 90 43 54 | 14: 63 16 25 | 15: 96 25 80 / 0 3 0 / 4 1 4 3",
              "x.x.x.x.x.x.g.[gxgx]."},
             // Accent 127; remove 40, add 26 and below 8. 12: 7 < 40 removed; adds 82, 77, 76 too
             // high. The row is empty -> accent hit at 12 + 2.
             {OH, "............a...", "11: 78 29 72 | 12: 7 70 47 | 13: 88 83 82 | 14: 5 20 77 | 15: 82 41 76 / 2 1 2 / 4 1 4 3",
              "..............a."},
         }},
    };

    for (const auto& golden : goldens)
    {
        std::map<Instrument, std::string> rows;
        for (const auto& r : golden.rows)
            rows[r.row] = r.text;
        const auto pattern = makePattern (golden.section, golden.name, rows);

        const auto variation = generateChaosVariation (pattern);
        EXPECT_EQ (variation.name, golden.name + " - Chaos");

        for (const auto& r : golden.rows)
        {
            // The hash line is checked before the result. If it fails, the inputs of the
            // derivation have changed; if only the next check fails, the generator's decisions
            // have.
            EXPECT_EQ (decisionHashes (pattern, r.row, r.text), r.hashes) << golden.name << " " << instrumentCode (r.row);
            EXPECT_EQ (variation.instruments.at (r.row), r.expected) << golden.name << " " << instrumentCode (r.row);
        }
    }
}

TEST (ChaosFill, OnlyRowTextsAndTheNameChange)
{
    auto pattern = makePattern ("Basic Patterns", "Four on the Floor", {{BD, "A...A...A...A..."}, {SN, "....a.......a..."}, {D1, "................"}, {D2, ""}, {OH, "zzzz"}});
    pattern.tags = {"Kick and Snare"};
    pattern.probabilities[BD] = std::vector<int> (16, 55);
    pattern.clockDivisions[SN] = 3;
    pattern.noteLayers[BD] = {36, 35};
    pattern.noteMappings[SN] = 40;
    pattern.repeatCount = 3;

    const auto variation = generateChaosVariation (pattern);

    // The rows are copied from the result itself, so this comparison covers the other fields and
    // the name but says nothing about the rows, which get their own checks below.
    auto expected = pattern;
    expected.name = "Four on the Floor - Chaos";
    expected.instruments = variation.instruments;
    EXPECT_EQ (variation, expected);

    // Hashes read the text as given, so upper case changes the hashes but not the parsed hits.
    EXPECT_EQ (variation.instruments.at (BD).substr (0, 12), "a...a...a...");
    for (auto row : {D1, D2, OH})
        EXPECT_EQ (variation.instruments.at (row), pattern.instruments.at (row)) << instrumentCode (row);

    // The same input must give the same variation on each call; the golden rows rely on this too.
    EXPECT_EQ (generateChaosVariation (pattern), variation);

    // The suffix is added once only: a name that already ends in it stays as it is, also when a
    // variation is varied again.
    auto named = pattern;
    named.name = "Four on the Floor - Chaos";
    EXPECT_EQ (generateChaosVariation (named).name, "Four on the Floor - Chaos");
    EXPECT_EQ (generateChaosVariation (variation).name, "Four on the Floor - Chaos");
}

// Section and name feed the hash, so changing either draws new numbers. One differing row is
// enough to pass. New numbers can still lead to the same row by chance, so this holds for the
// patterns chosen here, not for every possible one.
TEST (ChaosFill, RenamingOrMovingAPatternChangesItsVariation)
{
    const std::vector<PatternData> patterns = {
        makePattern ("Basic Patterns", "Four on the Floor", {{BD, "a...a...a...a..."}, {SN, "....a.......a..."}, {CH, "..x...x...x...x."}}),
        makePattern ("Basic Patterns", "Backbeat", {{BD, "a.......a......."}, {SN, "....a.......a..."}, {CH, "a.x.a.x.a.x.a.x."}}),
    };

    for (const auto& pattern : patterns)
    {
        const auto variation = generateChaosVariation (pattern);

        auto renamed = pattern;
        renamed.name += " 2";
        auto moved = pattern;
        moved.section += " 2";

        EXPECT_NE (generateChaosVariation (renamed).instruments, variation.instruments) << pattern.name;
        EXPECT_NE (generateChaosVariation (moved).instruments, variation.instruments) << pattern.name;
    }
}

// The rules that hold for every row, checked over the factory library, renamed copies of it and
// 32-step versions of its rows.
TEST (ChaosFill, EveryVariedRowKeepsTheFillRules)
{
    // One source row and its variation, parsed and as text. The three integers are filled in after
    // construction and must be set before a rule runs, because the step helpers and the rules read
    // them.
    struct RowCase
    {
        Instrument row;
        RowPattern source, varied;
        std::string sourceText, variedText;
        int stepCount, regionStart, accent;

        bool sourceHasHit (int step) const { return step >= 0 && step < stepCount && source.velocity[(size_t)step] > 0; }
        bool variedHasHit (int step) const { return step >= 0 && step < stepCount && varied.velocity[(size_t)step] > 0; }
        // Unlike the two hit queries this has no bounds check, so callers must pass a step from 0
        // to stepCount - 1.
        bool changed (int step) const { return !stepUnchanged (source, varied, step); }
        int changedCount() const
        {
            int count = 0;
            for (int i = 0; i < stepCount; ++i)
                count += changed (i) ? 1 : 0;
            return count;
        }
        int variedHitCount() const
        {
            int count = 0;
            for (int i = 0; i < stepCount; ++i)
                count += variedHasHit (i) ? 1 : 0;
            return count;
        }
    };

    using Check = std::function<bool (const RowCase&)>;
    // Indexed by the Instrument value, so the entries must follow the enum's order. SN is 1, as in
    // the worked hash example.
    const bool isDrum[] = {false, true, true, true, false, false};

    // The description is also the key under which failures are counted, so two rules with the same
    // text would share one reporting limit.
    const std::vector<std::pair<std::string, Check>> rules = {
        {"the row keeps its length", [] (const RowCase& c)
         { return c.varied.length == c.source.length; }},
        {"the row keeps at least one hit", [] (const RowCase& c)
         { return c.variedHitCount() > 0; }},
        {"the steps before the lead-in step stay as they were",
         [] (const RowCase& c)
         {
             for (int i = 0; i < c.regionStart - 1; ++i)
                 if (c.changed (i))
                     return false;
             return true;
         }},
        {"the lead-in step changes only in SN, D1 and D2, by a ghost note or a ratchet of a plain hit",
         [&] (const RowCase& c)
         {
             // A 4-step row has its region start at 0 and so no lead-in. The i < 0 test must come
             // before changed, which would index with -1.
             const int i = c.regionStart - 1;
             if (i < 0 || !c.changed (i))
                 return true;
             if (!isDrum[c.row])
                 return false;
             // A source hit must have been plain and must now be a ratchet; a silent step must now
             // hold a hit of 70. Removing a lead-in hit fails as well, since a silent step matches
             // no ratchet shape.
             return c.sourceHasHit (i) ? c.source.subHits[(size_t)i].empty() && isRatchetShape (c.varied, i, c.accent)
                                       : isPlainHitOf (c.varied, i, 70);
         }},
        {"a changed region step is removed, a plain hit of 70 or the accent, or a ratchet shape with the accent "
         "(127 where the source's loudest hit is 120 or more, else 110)",
         [] (const RowCase& c)
         {
             for (int i = c.regionStart; i < c.stepCount; ++i)
                 if (c.changed (i) && c.variedHasHit (i) && !isPlainHitOf (c.varied, i, 70) && !isPlainHitOf (c.varied, i, c.accent) && !isRatchetShape (c.varied, i, c.accent))
                     return false;
             return true;
         }},
        {"a removed step held a hit that was not protected",
         [] (const RowCase& c)
         {
             for (int i = c.regionStart; i < c.stepCount; ++i)
                 if (c.sourceHasHit (i) && !c.variedHasHit (i) && isProtectedPosition (c.row, i))
                     return false;
             return true;
         }},
        {"protected hits never become ratchets",
         [] (const RowCase& c)
         {
             // Only these four steps can be protected. In a shorter row sourceHasHit returns false
             // for the missing ones before changed can index them. A group already in the source
             // passes as long as it is unchanged.
             for (int i : {0, 4, 8, 12})
                 if (isProtectedPosition (c.row, i) && c.sourceHasHit (i) && c.changed (i) && c.varied.subHits[(size_t)i].size() >= 2)
                     return false;
             return true;
         }},
        {"a new hit on a step divisible by 4 is only a fallback hit",
         [] (const RowCase& c)
         {
             for (int i = c.regionStart; i < c.stepCount; i += 1)
             {
                 if (i % 4 != 0 || c.sourceHasHit (i) || !c.variedHasHit (i))
                     continue;
                 // Two fallbacks may land on such a step. Either every hit was removed and one
                 // accent hit was put back, leaving a single hit in the row, or nothing else fired
                 // and one soft hit is the only change.
                 const bool emptiedRow = c.variedHitCount() == 1 && isPlainHitOf (c.varied, i, c.accent);
                 const bool softFallback = c.changedCount() == 1 && isPlainHitOf (c.varied, i, 70);
                 if (!emptiedRow && !softFallback)
                     return false;
             }
             return true;
         }},
        {"the varied text is written canonically", [] (const RowCase& c)
         { return c.variedText == formatRow (c.varied); }},
    };

    std::vector<PatternData> patterns;
    for (const auto& pattern : factoryPatterns())
    {
        patterns.push_back (pattern);

        // A new name gives new hashes, so each copy sends the same rows through different
        // decisions.
        for (auto suffix : {" (take 2)", " (take 3)"})
        {
            auto renamed = pattern;
            renamed.name += suffix;
            patterns.push_back (renamed);
        }

        auto doubled = pattern;
        doubled.name += " (long)";
        // Each half is parsed and rewritten before joining, so the two are joined in the parser's
        // own notation. A 16-step row becomes 32 steps, and its region moves from 12..15 to
        // 24..31.
        for (auto& [row, text] : doubled.instruments)
            text = formatRow (parseRow (text)) + formatRow (parseRow (text));
        patterns.push_back (doubled);
    }
    // Each factory pattern adds four entries, so this needs more than 200 of them. It also stops
    // the test when the library failed to load.
    ASSERT_GT (patterns.size(), 800u);

    std::map<std::string, int> failures;
    int rowsChecked = 0;

    for (const auto& pattern : patterns)
    {
        const auto variation = generateChaosVariation (pattern);
        // Together with the lookup by key below, equal sizes show that no row was dropped or
        // added.
        ASSERT_EQ (variation.instruments.size(), pattern.instruments.size());

        for (const auto& [row, text] : pattern.instruments)
        {
            RowCase c{row, parseRow (text), parseRow (variation.instruments.at (row)), text, variation.instruments.at (row), 0, 0, 0};
            c.stepCount = std::min (c.source.length, RowPattern::maxSteps);
            c.regionStart = c.stepCount - regionLengthOf (c.stepCount);

            bool sourceHasHits = false;
            for (int i = 0; i < c.stepCount; ++i)
                sourceHasHits = sourceHasHits || c.sourceHasHit (i);
            // A row without hits must come back character for character. It skips the rules, since
            // it could not meet the one that asks for at least one hit.
            if (!sourceHasHits)
            {
                EXPECT_EQ (c.variedText, text) << pattern.name;
                continue;
            }

            const auto loudest = *std::max_element (c.source.velocity.begin(), c.source.velocity.end());
            // A row whose loudest hit is a (127) gets accent 127; one that peaks at x (110) or g
            // (70) gets 110.
            c.accent = loudest >= 120 ? 127 : 110;

            ++rowsChecked;
            for (const auto& [rule, check] : rules)
                if (!check (c) && failures[rule]++ < 3)
                    ADD_FAILURE() << rule << ": " << pattern.section << " / " << pattern.name << " " << instrumentCode (row) << " "
                                  << text << " -> " << c.variedText;
        }
    }

    // Keeps the test from passing with few or no rows examined, for example if most were skipped
    // as having no hits.
    EXPECT_GT (rowsChecked, 2000);
}
