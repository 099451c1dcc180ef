/*
 * Pins down the rules and exact error texts of the portable project bridge. Table-driven tests
 * start from a known good input, change one thing (or a few) and compare the outcome. JSON cases
 * go through `baseProject` and `edit` to `validatePortableProject`, which reports only the first
 * broken rule, so the order of its checks is tested too. Song cases start from `makeSong`, pass
 * through the SongMode conversions and come back through `readPortableProject` or go straight to
 * `checkPortableSongShape`. The last tests call the small helpers directly, including the values
 * they leave in their output arguments.
 */
#include "bridge/PortableProject.h"

#include "engine/EngineTestSupport.h"
#include "engine/SongJson.h"
#include "trovik/core/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Vexla;
using vexla::test::parseJson;

namespace
{
// These texts are compared for exact equality, and several tests share them, so a change of
// wording in the bridge has to be repeated here.
const juce::String sectionName{"Each Vexla section requires a canonical name without surrounding whitespace; the first section cannot be named Init"};
const juce::String routing{"Portable Vexla projects cannot change output routing"};
const juce::String sectionCount{"Portable Vexla projects require 1 to 32 sections"};
const juce::String activeIndex{"Portable Vexla activeSectionIndex is invalid"};
const juce::String playbackMode{"Portable Vexla sectionPlaybackMode is invalid"};
const juce::String patternCount{"Each Vexla section requires 1 to 16 patterns"};
const juce::String patternFields{"Vexla pattern contains unsupported fields"};
const juce::String patternName{"Each Vexla pattern requires a valid name"};
const juce::String noRows{"Each Vexla pattern requires instrument rows"};
const juce::String rowKey{"Vexla instrument must be BD, SN, D1, D2, CH, or OH"};
// Validation of JSON uses this text with the word "valid"; the shape check on a song that has
// already been read reports a similar text without it, so the two are not interchangeable.
const juce::String rowSteps{"Each Vexla instrument row must contain exactly 16 valid steps"};

/** A valid two-section project; the cases below break one rule each (or several, to show
    which one is reported first). */
juce::var baseProject()
{
    // Several values sit on the edge of what is allowed: speed 0 and 4, humanize 0 and 100, chaos
    // 100, and an active index of 1 for two sections. The second section leaves out the optional
    // repeatCount and probabilities, is named Init, which is refused only for the first section,
    // and has a pattern name with outer spaces. In the CH row the bracket counts as one step, so
    // "[xg]" plus 15 dots makes 16.
    return parseJson (R"({
        "activeSectionIndex": 1,
        "sectionPlaybackMode": "advanceSections",
        "sections": [
            {"name": "Verse", "speed": 0, "humanize": 0, "drift": 35, "chaos": 100, "repeatCount": 2,
             "sequence": [{"name": "Groove", "repeatCount": 3,
                           "instruments": {"BD": "x...x...x...x...", "CH": "[xg]...............", "SN": "....2...A.G.X..9"},
                           "probabilities": {"BD": [100, 50, 0, 5, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100]}}]},
            {"name": "Init", "speed": 4, "humanize": 100, "drift": 0, "chaos": 0,
             "sequence": [{"name": " Fill ", "instruments": {"OH": "................"}}]}
        ]
    })");
}

/** Replaces (or with an empty value text, removes) the member at a dotted path such as
    "sections.0.sequence.0.name"; numbers index arrays. The empty path replaces the root. */
void edit (juce::var& root, const std::string& path, const std::string& valueJson)
{
    // Stays void when the member is to be removed. The text "null" also yields a void value, but
    // it is not empty, so that member is stored as null instead of being taken out.
    juce::var value;
    // Wrapping the text in an array and taking element 0 lets bare values such as 5, "x" or null
    // go through the same parser as whole objects.
    if (!valueJson.empty())
        value = parseJson ("[" + valueJson + "]")[0];

    // An empty path has no last part to look up, so the root is replaced in the caller's variable
    // and the walk below is skipped.
    if (path.empty())
    {
        root = value;
        return;
    }

    auto parts = juce::StringArray::fromTokens (juce::String (path), ".", "");
    // Copying a juce::var that holds an array or object only adds a reference to the same data.
    // That is why changes made through this local variable show up in the caller's root.
    juce::var container = root;
    // Walks down to the parent of the target and stops one part early. For "sections.0.name" it
    // goes from the root to the sections array and then to its element 0, leaving "name" for the
    // write below. A key missing from an object gives a void value, which ends in the failure at
    // the bottom.
    for (int i = 0; i < parts.size() - 1; ++i)
        container = container.isArray() ? container[parts[i].getIntValue()] : container[juce::Identifier (parts[i])];

    const auto& last = parts[parts.size() - 1];
    if (auto* array = container.getArray())
    {
        // An index equal to the size appends, so "sections.2" adds a third section to the base
        // project's two, and "sections.0.sequence.1" adds a second pattern.
        if (valueJson.empty())
            array->remove (last.getIntValue());
        else if (last.getIntValue() == array->size())
            array->add (value);
        else
            array->set (last.getIntValue(), value);
    }
    else if (auto* object = container.getDynamicObject())
    {
        // Setting an existing key keeps its position, while a new key goes to the end. The case
        // with a bad CH row and an added "oh" row relies on this: CH comes first, so its step
        // error is reported before the unknown row key.
        if (valueJson.empty())
            object->removeProperty (last);
        else
            object->setProperty (last, value);
    }
    else
    {
        // Without this failure a mistyped path would leave the project unchanged, and a case that
        // expects a valid project would pass without testing anything.
        ADD_FAILURE() << "no container at " << path;
    }
}

std::string repeated (const std::string& item, int count)
{
    // Builds a JSON array of equal items: item "a" and count 3 give "[a, a, a]", and count 0 gives
    // "[]".
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i > 0 ? ", " : "") + item;
    return "[" + list + "]";
}

// Adds quotes but escapes nothing, so the text must not contain quotes, backslashes or control
// characters.
std::string jsonString (const std::string& text) { return "\"" + text + "\""; }

// A minimal valid pattern; repeatCount and probabilities are optional and left out.
const std::string aPattern = R"({"name": "P", "instruments": {"BD": "................"}})";
// Built from `aPattern`, which therefore has to be defined above it. The valid case with 32 copies
// of this section also shows that equal section names are accepted.
const std::string aSection = R"({"name": "S", "speed": 2, "humanize": 0, "drift": 0, "chaos": 0, "sequence": [)" + aPattern + "]}";

Vexla::PatternData makePattern (const std::string& name, std::map<Instrument, std::string> rows)
{
    // Fields not set here keep the defaults of PatternData; callers fill in what they need
    // afterwards.
    Vexla::PatternData pattern;
    pattern.name = name;
    pattern.instruments = std::move (rows);
    return pattern;
}

SongMode::SectionedProject makeSong()
{
    // Fills the fields that the portable form leaves out as well (section, tags, note layers, note
    // mappings, clock divisions), so the round trip can show that they are dropped. The CH row has
    // two brackets, each one step, plus 14 plain characters, which makes 16.
    auto groove = makePattern ("Groove", {{BD, "x...x...x...x..."}, {CH, "[xg]g.g[xa]g.g.g.g.g.g"}, {SN, "....2...a...9..."}});
    groove.repeatCount = 4;
    groove.probabilities = {{CH, std::vector<int> (16, 35)}};
    groove.section = "Funk";
    groove.tags = {"Live"};
    groove.noteLayers = {{SN, {38, 40}}};
    groove.noteMappings = {{SN, 38}};
    groove.clockDivisions = {{OH, 6}};

    SongMode::Section intro;
    // Validation refuses Init as the name of the first section, yet the portable form of this song
    // has to pass, so the conversion must give this section another name.
    intro.name = "Init";
    intro.speed = 3;
    // The portable form carries whole percentages. The float 0.13f lies slightly below 0.13, so
    // multiplying by 100 in double precision and cutting off the fraction would give 12 instead of
    // 13.
    intro.humanize = 0.13f;
    intro.drift = 0.5f;
    intro.chaos = 1.0f;
    intro.repeatCount = 8;
    // The second pattern has no rows at all, which validation would refuse. The round-trip test
    // expects it to come back with a silent BD row.
    intro.sequence = {groove, makePattern (" Spaced name ", {})};

    SongMode::Section chorus;
    chorus.name = "Chorus";
    chorus.sequence = {makePattern ("Straight", {{OH, "..x...x...x...x."}})};

    SongMode::SectionedProject song;
    song.sections = {intro, chorus};
    song.activeSectionIndex = 1;
    song.sectionPlaybackMode = SongMode::advanceSectionsMode;
    return song;
}
} // namespace

// Each case states the message for the first rule that fails, so moving a check in the validator
// can break cases even when every rule still holds.
TEST (PortableProject, ValidationReportsTheFirstBrokenRule)
{
    struct Case
    {
        // Applied in the order given to a fresh base project.
        std::vector<std::pair<std::string, std::string>> edits; // (path, value JSON; empty removes)
        juce::String message;                                   // empty: valid
    };

    const std::string name256 (256, 'n');
    const std::string name257 (257, 'n');
    // Each accented letter takes two bytes in UTF-8, so 128 of them make 256 bytes. That name
    // passes, while adding one "n" gives 257 bytes and fails although it has only 129 characters:
    // the limit counts bytes, not characters.
    std::string accented128;
    for (int i = 0; i < 128; ++i)
        accented128 += "\xc3\xa9";

    // Groups follow the order in which the validator checks. Cases with two broken rules expect
    // the earlier one: a section repeatCount of 9 together with an empty name reports the
    // repeatCount. The index 4294967297 is 2^32 + 1, which would become the valid index 1 if it
    // were cut to 32 bits before the range check. Number types matter as well: repeatCount accepts
    // 2.0, but activeSectionIndex, speed, humanize, drift and chaos need real JSON integers.
    const std::vector<Case> cases = {
        {{}, ""},

        // 1. an object
        {{{"", "[]"}}, "Portable Vexla project must be an object"},
        {{{"", "\"project\""}}, "Portable Vexla project must be an object"},
        {{{"", "null"}}, "Portable Vexla project must be an object"},

        // 2. routing keys at any depth, before every other rule
        {{{"octaveOffset", "0"}}, routing},
        {{{"deviceProfile", "{}"}}, routing},
        {{{"sections.0.midi_channels", "{}"}}, routing},
        {{{"sections.0.sequence.0.note_layers", R"({"SN": [38]})"}}, routing},
        {{{"sections.1.sequence.0.clock_divisions", "{}"}}, routing},
        {{{"sections.1.sequence.0.note_mappings", "{}"}}, routing},
        {{{"sections.0.sequence.0.instruments.deviceProfileId", "\"x\""}}, routing},
        {{{"extra", R"([[{"deep": [{"octaveOffset": 1}]}]])"}, {"sections", "[]"}}, routing},
        {{{"sections.2", R"({"note_layers": 1})"}, {"activeSectionIndex", "7"}}, routing},
        {{{"sections.0.sequence.0.name", "\"note_layers\""}}, ""},

        // 3. project keys
        {{{"version", "1"}}, "Portable Vexla project contains unsupported fields"},
        {{{"Sections", "[]"}}, "Portable Vexla project contains unsupported fields"},
        {{{"sectionPlaybackMode", ""}}, ""},

        // 4. 1 to 32 sections
        {{{"sections", ""}}, sectionCount},
        {{{"sections", "[]"}, {"activeSectionIndex", "0"}}, sectionCount},
        {{{"sections", "{}"}}, sectionCount},
        {{{"sections", repeated (aSection, 33)}, {"activeSectionIndex", "0"}}, sectionCount},
        {{{"sections", repeated (aSection, 32)}, {"activeSectionIndex", "31"}}, ""},

        // 5. activeSectionIndex
        {{{"activeSectionIndex", ""}}, activeIndex},
        {{{"activeSectionIndex", "1.0"}}, activeIndex},
        {{{"activeSectionIndex", "\"1\""}}, activeIndex},
        {{{"activeSectionIndex", "true"}}, activeIndex},
        {{{"activeSectionIndex", "-1"}}, activeIndex},
        {{{"activeSectionIndex", "2"}}, activeIndex},
        {{{"activeSectionIndex", "4294967297"}}, activeIndex},
        {{{"activeSectionIndex", "0"}}, ""},
        {{{"activeSectionIndex", "2"}, {"sectionPlaybackMode", "\"loop\""}}, activeIndex},

        // 6. sectionPlaybackMode
        {{{"sectionPlaybackMode", "null"}}, ""},
        {{{"sectionPlaybackMode", "\"loopSection\""}}, ""},
        {{{"sectionPlaybackMode", "\"advancesections\""}}, playbackMode},
        {{{"sectionPlaybackMode", "\"\""}}, playbackMode},
        {{{"sectionPlaybackMode", "1"}}, playbackMode},
        {{{"sectionPlaybackMode", "\"loop\""}, {"sections.0.speed", "9"}}, playbackMode},

        // 7.1 section objects with section keys only
        {{{"sections.1", "5"}}, "Vexla section 2 contains unsupported fields"},
        {{{"sections.1", "[]"}}, "Vexla section 2 contains unsupported fields"},
        {{{"sections.0.tags", "[]"}}, "Vexla section 1 contains unsupported fields"},
        {{{"sections.0.Name", "\"Verse\""}}, "Vexla section 1 contains unsupported fields"},

        // 7.2 section repeat count, before the name
        {{{"sections.0.repeatCount", "2.0"}}, ""},
        {{{"sections.0.repeatCount", "null"}}, ""},
        {{{"sections.0.repeatCount", "8"}}, ""},
        {{{"sections.0.repeatCount", "9"}}, "Section repeatCount must be an integer from 1 to 8"},
        {{{"sections.0.repeatCount", "0"}}, "Section repeatCount must be an integer from 1 to 8"},
        {{{"sections.0.repeatCount", "2.5"}}, "Section repeatCount must be an integer from 1 to 8"},
        {{{"sections.0.repeatCount", "\"2\""}}, "Section repeatCount must be an integer from 1 to 8"},
        {{{"sections.0.repeatCount", "9"}, {"sections.0.name", "\"\""}}, "Section repeatCount must be an integer from 1 to 8"},

        // 7.3 canonical section names
        {{{"sections.0.name", "\" Verse\""}}, sectionName},
        {{{"sections.0.name", "\"Verse\\t\""}}, sectionName},
        {{{"sections.0.name", "\"\""}}, sectionName},
        {{{"sections.0.name", "\"   \""}}, sectionName},
        {{{"sections.0.name", "5"}}, sectionName},
        {{{"sections.0.name", ""}}, sectionName},
        {{{"sections.0.name", "\"Init\""}}, sectionName},
        {{{"sections.0.name", "\"init\""}}, ""},
        {{{"sections.0.name", "\"Init 2\""}}, ""},
        {{{"sections.0.name", jsonString (name256)}}, ""},
        {{{"sections.0.name", jsonString (name257)}}, sectionName},
        {{{"sections.0.name", jsonString (accented128)}}, ""},
        {{{"sections.0.name", jsonString (accented128 + "n")}}, sectionName},

        // 7.4 speed, humanize, drift and chaos are JSON integers
        {{{"sections.0.speed", "5"}}, "speed must be an integer from 0 to 4."},
        {{{"sections.0.speed", "-1"}}, "speed must be an integer from 0 to 4."},
        {{{"sections.0.speed", "2.0"}}, "speed must be an integer from 0 to 4."},
        {{{"sections.0.speed", ""}}, "speed must be an integer from 0 to 4."},
        {{{"sections.0.humanize", "50.0"}}, "humanize must be an integer from 0 to 100."},
        {{{"sections.0.humanize", "\"50\""}}, "humanize must be an integer from 0 to 100."},
        {{{"sections.0.drift", "101"}}, "drift must be an integer from 0 to 100."},
        {{{"sections.0.chaos", "null"}}, "chaos must be an integer from 0 to 100."},
        {{{"sections.0.chaos", "1e2"}}, "chaos must be an integer from 0 to 100."},
        {{{"sections.0.chaos", "-1"}, {"sections.0.speed", "7"}}, "speed must be an integer from 0 to 4."},
        {{{"sections.0.chaos", "-1"}, {"sections.0.sequence", "[]"}}, "chaos must be an integer from 0 to 100."},

        // 7.5 1 to 16 patterns
        {{{"sections.0.sequence", "[]"}}, patternCount},
        {{{"sections.0.sequence", ""}}, patternCount},
        {{{"sections.0.sequence", aPattern}}, patternCount},
        {{{"sections.0.sequence", repeated (aPattern, 17)}}, patternCount},
        {{{"sections.0.sequence", repeated (aPattern, 16)}}, ""},

        // 7.6.1 pattern objects with pattern keys only
        {{{"sections.0.sequence.0", "\"Groove\""}}, patternFields},
        {{{"sections.0.sequence.0.category", "\"Funk\""}}, patternFields},
        {{{"sections.0.sequence.0.tags", "[]"}}, patternFields},

        // 7.6.2 pattern repeat count
        {{{"sections.0.sequence.0.repeatCount", "2.0"}}, ""},
        {{{"sections.0.sequence.0.repeatCount", "9"}}, "Pattern repeatCount must be an integer from 1 to 8"},
        {{{"sections.0.sequence.0.repeatCount", "true"}}, "Pattern repeatCount must be an integer from 1 to 8"},

        // 7.6.3 pattern names: surrounding white space allowed, and "Init"
        {{{"sections.0.sequence.0.name", "\" Verse\""}}, ""},
        {{{"sections.0.sequence.0.name", "\"Init\""}}, ""},
        {{{"sections.0.sequence.0.name", "\"\""}}, patternName},
        {{{"sections.0.sequence.0.name", "\" \\n \""}}, patternName},
        {{{"sections.0.sequence.0.name", "7"}}, patternName},
        {{{"sections.0.sequence.0.name", ""}}, patternName},
        {{{"sections.0.sequence.0.name", jsonString (name256)}}, ""},
        {{{"sections.0.sequence.0.name", jsonString (name257)}}, patternName},

        // 7.6.4 chances, before the rows
        {{{"sections.0.sequence.0.probabilities", "[]"}}, "probabilities must be an instrument object."},
        {{{"sections.0.sequence.0.probabilities", R"({"OH": []})"}}, "probabilities must name an existing canonical instrument row."},
        {{{"sections.0.sequence.0.probabilities.BD", "[100]"}}, "probabilities must contain one percentage per step."},
        {{{"sections.0.sequence.0.probabilities.BD.3", "7"}}, "Chance must be an integer from 0 to 100 in steps of 5."},
        {{{"sections.0.sequence.0.probabilities.BD.3", "7"}, {"sections.0.sequence.0.instruments", "{}"}}, "probabilities must name an existing canonical instrument row."},

        // 7.6.5 rows present
        {{{"sections.0.sequence.0.instruments", ""}, {"sections.0.sequence.0.probabilities", ""}}, noRows},
        {{{"sections.0.sequence.0.instruments", "{}"}, {"sections.0.sequence.0.probabilities", ""}}, noRows},
        {{{"sections.0.sequence.0.instruments", R"(["x...x...x...x..."])"}, {"sections.0.sequence.0.probabilities", ""}}, noRows},

        // 7.6.6 row codes and 16 valid steps, in the object's order
        {{{"sections.0.sequence.0.instruments.bd", "\"................\""}}, rowKey},
        {{{"sections.0.sequence.0.instruments.KICK", "\"................\""}}, rowKey},
        {{{"sections.0.sequence.0.instruments.D1", "\"...............\""}}, rowSteps},
        {{{"sections.0.sequence.0.instruments.D1", "\".................\""}}, rowSteps},
        {{{"sections.0.sequence.0.instruments.D1", "\"x...x...x...x..1\""}}, rowSteps},
        {{{"sections.0.sequence.0.instruments.D1", "\"x... x...x...x...\""}}, rowSteps},
        {{{"sections.0.sequence.0.instruments.D1", "16"}}, rowSteps},
        {{{"sections.0.sequence.0.instruments.D2", "\"[xx]...............\""}}, ""},
        {{{"sections.0.sequence.0.instruments.D2", "\"[]................\""}}, rowSteps},
        {{{"sections.0.sequence.0.instruments.D2", "\"[xxxxxxxxxx]...............\""}}, rowSteps},
        {{{"sections.0.sequence.0.instruments.CH", "\"15 dots........\""}, {"sections.0.sequence.0.instruments.oh", "\"................\""}}, rowSteps},

        // sections and their patterns are checked in order
        {{{"sections.0.sequence.0.name", "\"\""}, {"sections.1.extra", "1"}}, patternName},
        {{{"sections.1.sequence.0.name", "\"\""}, {"sections.0.sequence.1", R"({"name": "X", "instruments": {}})"}}, noRows},
    };

    for (const auto& c : cases)
    {
        // Parsed anew for each case. A copy of one shared project would refer to the same arrays
        // and objects, so the edits of one case would leak into the next.
        auto project = baseProject();
        std::string description;
        for (const auto& [path, value] : c.edits)
        {
            edit (project, path, value);
            // Values are cut to 60 characters because some, such as 33 whole sections, would flood
            // the failure output.
            description += path + " = " + (value.empty() ? "(removed)" : value.substr (0, 60)) + "; ";
        }
        SCOPED_TRACE (description);

        const auto result = validatePortableProject (project);
        // Valid cases check `wasOk` rather than an empty text, so an unexpected refusal prints its
        // message.
        if (c.message.isEmpty())
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        else
            EXPECT_EQ (result.getErrorMessage(), c.message);
    }
}

TEST (PortableProject, ThePortableFormOfASongPassesAndReadsBack)
{
    const auto song = makeSong();
    const auto portable = SongMode::projectToPortableVar (song);

    const auto result = validatePortableProject (portable);
    // Stops the test here, since reading back a refused project would only add follow-on failures.
    // The project is printed as text to show what was refused.
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage() << "\n"
                                 << trovik::json::toText (portable, trovik::json::Layout::multiLine);

    SongMode::SectionedProject read;
    ASSERT_TRUE (readPortableProject (portable, read).wasOk());

    // What comes back is the normalised song without its routing, category or tags.
    auto expected = song;
    // The comparison needs the normalised song because the conversion does not return the raw
    // input; the changes are made on a copy, so `song` keeps its original content.
    SongMode::normaliseSong (expected);
    SongMode::clearPatternRoutingMaps (expected.sections.begin(), expected.sections.end());
    for (auto& section : expected.sections)
        for (auto& pattern : section.sequence)
        {
            // Neither field has a place in the portable form. The silent BD row of 16 dots added
            // after this stands in for the pattern that `makeSong` leaves without rows.
            pattern.section.clear();
            pattern.tags.clear();
            if (pattern.instruments.empty())
                pattern.instruments[BD] = std::string (16, '.');
        }
    vexla::test::expectSongsEqual (read, expected);
}

// The steps build on one another: `song` is first normalised, then stripped of its routing maps,
// then given an overlong row, so each part gets past the check that stopped the one before.
TEST (PortableProject, TheFullFormAndLongRowsAreRefused)
{
    auto song = makeSong();
    SongMode::normaliseSong (song);

    // The conversion result is passed on as text, hence the parse before validation.
    auto withRouting = parseJson (SongMode::projectToVar (song, true).toStdString());
    EXPECT_EQ (validatePortableProject (withRouting).getErrorMessage(), routing);

    // Routing keys are checked before everything else and would hide the field error expected
    // next, so the maps have to go first.
    SongMode::clearPatternRoutingMaps (song.sections.begin(), song.sections.end());
    auto withCategory = parseJson (SongMode::projectToVar (song, false).toStdString());
    EXPECT_EQ (validatePortableProject (withCategory).getErrorMessage(), patternFields);

    // A song edited to 20 steps cannot travel in portable form.
    song.sections[1].sequence[0].instruments[OH] = "..x...x...x...x.....";
    // The conversion writes the 20-step row as it is, without shortening it or failing; the step
    // count is caught only by validation.
    const auto portable = SongMode::projectToPortableVar (song);
    EXPECT_EQ (validatePortableProject (portable).getErrorMessage(), rowSteps);

    SongMode::SectionedProject untouched;
    // Three empty sections serve as a marker, since the song itself has two. The size still being
    // 3 after the failed read shows that the sections were not replaced.
    untouched.sections.resize (3);
    EXPECT_EQ (readPortableProject (portable, untouched).getErrorMessage(), rowSteps);
    EXPECT_EQ (untouched.sections.size(), 3u);
}

// Covers the counts that have to hold for a song already in memory: sections, patterns, rows and
// steps per row.
TEST (PortableProject, ReadSongShapeIsCheckedAgainstThePortableLimits)
{
    auto valid = makeSong();
    // `makeSong` leaves this pattern without rows, which is an error here. One bracket step plus
    // 15 dots gives it a valid 16-step row, so the unchanged song passes.
    valid.sections[0].sequence[1].instruments[SN] = "[xg]" + std::string (15, '.');
    SongMode::normaliseSong (valid);

    struct Case
    {
        std::function<void (SongMode::SectionedProject&)> change;
        // An empty text means the song should pass; a successful juce::Result has an empty
        // message, so one comparison covers both outcomes.
        juce::String message;
    };

    // Counts are tested on both sides of the limit where it matters: 32 sections pass and 33 fail.
    // The row "x..." consists of valid characters, so only its length of 4 is wrong.
    const std::vector<Case> cases = {
        {[] (auto&) {}, ""},
        {[] (auto& s)
         { s.sections.clear(); },
         sectionCount},
        {[] (auto& s)
         { s.sections.resize (33, SongMode::Section (s.sections[1])); },
         sectionCount},
        {[] (auto& s)
         { s.sections.resize (32, SongMode::Section (s.sections[1])); },
         ""},
        {[] (auto& s)
         { s.sections[1].sequence.clear(); },
         patternCount},
        {[] (auto& s)
         { s.sections[1].sequence.resize (17, Vexla::PatternData (s.sections[1].sequence[0])); },
         patternCount},
        {[] (auto& s)
         { s.sections[0].sequence[1].instruments.clear(); },
         noRows},
        {[] (auto& s)
         { s.sections[0].sequence[1].instruments[SN] = "x..."; },
         "Each Vexla instrument row must contain exactly 16 steps"},
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        // The changes are lambdas and cannot be printed, so a failing case is identified by its
        // position in the table.
        SCOPED_TRACE ("case " + std::to_string (i));
        auto song = valid;
        cases[i].change (song);
        EXPECT_EQ (checkPortableSongShape (song).getErrorMessage(), cases[i].message);
    }
}

TEST (PortableProject, RowStepsAreCountedByTheBridgeRule)
{
    // A result of -1 means the row is malformed, while an empty row is well formed and has 0
    // steps. A bracket counts as one step and holds one to nine characters from A, G, X, a, g, x
    // and the dot; digits 2 to 9 are accepted only outside brackets. Nested, empty or unclosed
    // brackets are refused. A row of 256 dots is still counted, one of 257 is not.
    const std::vector<std::pair<std::string, int>> cases = {
        {"", 0},
        {"................", 16},
        {"x...x...x...x...", 16},
        {"[xx]...............", 16},
        {"AGXagx.", 7},
        {"23456789", 8},
        {"[x]", 1},
        {"[.]", 1},
        {"[AGXagx...]", 1},
        {"[xxxxxxxxx]", 1},
        {"[xxxxxxxxxx]", -1},
        {"[]", -1},
        {"[x", -1},
        {"x[", -1},
        {"x]", -1},
        {"[x[x]]", -1},
        {"[2]", -1},
        {"1", -1},
        {"0", -1},
        {"b", -1},
        {" ", -1},
        {"x\t", -1},
        {"\xc3\xa9", -1},
        {std::string (256, '.'), 256},
        {std::string (257, '.'), -1},
    };

    // Decoding as UTF-8 turns the two accented bytes into a single character, which is refused
    // like any other unknown one.
    for (const auto& [row, steps] : cases)
        EXPECT_EQ (countRowSteps (juce::String::fromUTF8 (row.c_str())), steps) << row;
}

TEST (PortableProject, RepeatCountsAreWholeNumbersFrom1To8)
{
    // A void value means the count was left out and gives 1. Whole-valued doubles such as 2.0 are
    // accepted, but fractions, infinity, NaN, texts, booleans and arrays are not.
    const std::vector<std::tuple<juce::var, bool, int>> cases = {
        {juce::var(), true, 1},
        {juce::var (1), true, 1},
        {juce::var (8), true, 8},
        {juce::var ((juce::int64)3), true, 3},
        {juce::var (2.0), true, 2},
        {juce::var (0), false, 1},
        {juce::var (9), false, 1},
        {juce::var (-1), false, 1},
        {juce::var ((juce::int64)1 << 40), false, 1},
        {juce::var (2.5), false, 1},
        {juce::var (std::numeric_limits<double>::infinity()), false, 1},
        {juce::var (std::nan ("")), false, 1},
        {juce::var ("2"), false, 1},
        {juce::var (true), false, 1},
        {parseJson ("[2]"), false, 1},
    };

    for (const auto& [value, valid, expected] : cases)
    {
        // No case expects 5, so a match proves that the helper wrote its output. It does so on
        // failure too, falling back to 1.
        int count = 5;
        EXPECT_EQ (readRepeatCount (value, count), valid) << value.toString();
        EXPECT_EQ (count, expected) << value.toString();
    }
}

TEST (PortableProject, IntegerPropertiesMustBeJsonIntegers)
{
    // Holds one key for each kind of value. The number 4294967296 is 2^32, which would turn into
    // 0, and so into range, if it were cut to 32 bits before the check.
    const auto object = parseJson (R"({"integer": 1, "fraction": 1.0, "text": "1", "negative": -1, "top": 100, "over": 101,
                                      "big": 4294967296, "flag": true, "nothing": null})");

    const std::vector<std::pair<const char*, bool>> cases = {
        {"integer", true},
        {"top", true},
        {"fraction", false},
        {"text", false},
        {"negative", false},
        {"over", false},
        {"big", false},
        {"flag", false},
        {"nothing", false},
        {"missing", false},
    };

    for (const auto& [key, valid] : cases)
    {
        // The last argument is the highest allowed value and also appears in the message; the
        // lowest is 0.
        const auto result = checkIntegerProperty (object, key, 100);
        EXPECT_EQ (result.wasOk(), valid) << key;
        if (!valid)
        {
            EXPECT_EQ (result.getErrorMessage(), juce::String (key) + " must be an integer from 0 to 100.");
        }
    }

    EXPECT_TRUE (checkIntegerProperty (juce::var (new juce::DynamicObject()), "speed", 4).failed());
    // The juce::var takes shared ownership of the new object, so nothing has to be deleted.
    // Setting the value from C++ makes sure it is held as a 64-bit integer, a type that must be
    // accepted as well as plain int.
    juce::var withInt64 (new juce::DynamicObject());
    withInt64.getDynamicObject()->setProperty ("speed", (juce::int64)4);
    EXPECT_TRUE (checkIntegerProperty (withInt64, "speed", 4).wasOk());
    // A value that is not an object gets the same message as a missing or wrong property.
    EXPECT_EQ (checkIntegerProperty (juce::var ("speed"), "speed", 4).getErrorMessage(), "speed must be an integer from 0 to 4.");
}

TEST (PortableProject, PlaybackModesAreTheTwoTextsOrNothing)
{
    // A void value selects mode 0, just as "loopSection" does, but an empty text is refused. Texts
    // must match exactly, including case and trailing spaces, and the mode numbers themselves are
    // not accepted as input.
    const std::vector<std::tuple<juce::var, bool, int>> cases = {
        {juce::var(), true, 0},
        {juce::var ("loopSection"), true, 0},
        {juce::var ("advanceSections"), true, 1},
        {juce::var ("AdvanceSections"), false, 0},
        {juce::var ("advanceSections "), false, 0},
        {juce::var (""), false, 0},
        {juce::var (1), false, 0},
        {juce::var (0), false, 0},
    };

    for (const auto& [value, valid, expected] : cases)
    {
        // Starts at 7, which no case expects, so refused values are shown to reset the mode to 0
        // rather than leave it alone.
        int mode = 7;
        EXPECT_EQ (readPlaybackMode (value, mode), valid) << value.toString();
        EXPECT_EQ (mode, expected) << value.toString();
    }
}

TEST (PortableProject, RoutingKeysAreFoundAtAnyDepthAndOnlyAsKeys)
{
    // The presence of a key is enough, even with null or an empty value, and the search goes
    // through nested arrays as well as objects. Names are matched with their exact case, and the
    // same words used as values do not count, so a pattern may be called "note_layers".
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"a": 1})", false},
        {R"({"octaveOffset": 0})", true},
        {R"({"a": {"b": {"clock_divisions": null}}})", true},
        {R"([[1, [{"midi_channels": []}]]])", true},
        {R"({"list": [{}, {"deviceProfileId": ""}]})", true},
        {R"({"name": "note_layers", "list": ["note_mappings"]})", false},
        {R"({"Note_Layers": 1, "deviceprofile": 2})", false},
    };

    for (const auto& [json, found] : cases)
        EXPECT_EQ (containsRoutingKey (parseJson (json)), found) << json;

    // A bare text or a void value has no keys, so the search ends at once with false.
    EXPECT_FALSE (containsRoutingKey (juce::var ("octaveOffset")));
    EXPECT_FALSE (containsRoutingKey (juce::var()));
}
