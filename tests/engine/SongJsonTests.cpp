/*
 * Covers reading and writing songs and pattern chains as JSON. Reading goes from text into an
 * existing project or chain: on success the target is replaced, on failure it stays as it was and
 * the error receives a message. Writing has two forms, a full text with optional routing and a
 * portable tree with fewer fields. The round-trip tests feed each form back into the reader and
 * compare it with the same sample song, adjusted for what that form leaves out. Reader and writer
 * therefore have to change together, since what one writes the other must accept.
 */
#include "engine/SongJson.h"

#include "engine/EngineTestSupport.h"
#include "trovik/core/JsonText.h"

#include <gtest/gtest.h>

using namespace SongMode;
using vexla::test::expectSongsEqual;
using vexla::test::keysOf;
using vexla::test::parseJson;

namespace
{

// Names run from P1, so a test can tell which patterns survived a cut. The text in last is
// appended as it stands and has to bring its own leading comma.
std::string patterns (int count, const std::string& last = "")
{
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i > 0 ? ", " : "") + std::string (R"({"name": "P)") + std::to_string (i + 1) + R"(", "instruments": {"BD": "a"}})";
    return list + last;
}

// rootExtras goes directly before "sections" and so has to end with a comma, unlike the extras of
// section(), which adds one itself.
std::string song (const std::string& sectionJson, const std::string& rootExtras = "")
{
    return "{" + rootExtras + R"("sections": [)" + sectionJson + "]}";
}

std::string section (const std::string& extras, const std::string& sequence = "")
{
    return "{" + extras + (extras.empty() ? "" : ", ") + R"("sequence": [)" + sequence + "]}";
}

// Gives a value to each field a round trip could lose. The CH row has 20 steps, one group and 19
// dots, to match its 20 chances. The SN layers and the OH clock division belong to instruments
// without a row, so they have to survive on their own.
Vexla::PatternData makePattern (const std::string& name, int repeatCount)
{
    Vexla::PatternData p;
    p.name = name;
    p.section = "Funk";
    p.tags = {"Live"};
    p.instruments = {{Vexla::BD, "a...x...a...x..."}, {Vexla::CH, "[xg]" + std::string (19, '.')}};
    p.probabilities = {{Vexla::CH, std::vector<int> (20, 35)}};
    p.noteLayers = {{Vexla::SN, {38, 40}}};
    p.noteMappings = {{Vexla::SN, 38}};
    p.clockDivisions = {{Vexla::OH, 6}};
    p.repeatCount = repeatCount;
    return p;
}

// Picks values that differ from the reader's defaults, such as section index 1 and the advance
// mode, so a field that was never read cannot pass for a correct one.
SectionedProject makeSong()
{
    SectionedProject song;
    song.activeSectionIndex = 1;
    song.sectionPlaybackMode = advanceSectionsMode;

    // The fractions are whole percentages, 13, 50 and 100, because the file stores percent; a
    // finer value would not come back unchanged. The name holds a character outside ASCII to
    // exercise the encoding.
    Section verse;
    verse.name = juce::String::fromUTF8 ("Verse \xc3\xa9");
    verse.speed = 3;
    verse.humanize = 0.13f;
    verse.drift = 0.5f;
    verse.chaos = 1.0f;
    verse.repeatCount = 4;
    verse.sequence = {makePattern ("One", 1), makePattern ("Two", 8)};

    // A section without patterns is legal. Its repeatCount stays at the default, and speed 0 is
    // the lowest value allowed.
    Section empty;
    empty.name = "Break";
    empty.speed = 0;

    song.sections = {verse, empty};
    return song;
}
} // namespace

TEST (SongJson, ReadsSongsWithItsMessagesAndLimits)
{
    using Check = std::function<void (const SectionedProject&)>;
    struct Case
    {
        std::string json;
        juce::String message; // empty: the read succeeds
        // May be empty, which suits the failing cases: they are compared with the untouched song
        // instead.
        Check check;
    };

    // Turns a check on a section into one on a project. at() throws if no section was read, which
    // fails the test without reading past the end.
    const auto firstSection = [] (std::function<void (const Section&)> check)
    { return [check] (const SectionedProject& p)
      { check (p.sections.at (0)); }; };

    // The first problem found decides the message: "shuffle" is reported although "sections" is
    // missing too. A null counts as an absent field and gives the default, while wrong types are
    // mostly errors. Repeat counts outside 1 to 8 are refused, whereas speed, percentages and the
    // active index are pulled into range. 8.0 passes as a repeat count, but 4294967297, which is
    // 2^32 + 1, must not wrap round to 1.
    const Case cases[] = {
        {"not json", "Invalid JSON syntax.", {}},
        {"null", "Invalid JSON syntax.", {}},
        {"", "Invalid JSON syntax.", {}},
        {std::string (300, '[') + std::string (300, ']'), "Invalid JSON syntax.", {}},
        {"[]", "Root JSON must be an object.", {}},
        {"{}", "Missing or invalid 'sections' array.", {}},
        {R"({"sections": {}})", "Missing or invalid 'sections' array.", {}},
        {R"({"sectionPlaybackMode": "shuffle"})", "Unknown sectionPlaybackMode.", {}},
        {song ("", R"("sectionPlaybackMode": "AdvanceSections", )"), "Unknown sectionPlaybackMode.", {}},
        {song ("", R"("sectionPlaybackMode": 1, )"), "Unknown sectionPlaybackMode.", {}},
        {song ("", R"("sectionPlaybackMode": null, )"), "", [] (const SectionedProject& p)
         {
             // An empty sections array is not an error: the project gets one section with default
             // values, so there is something for the active index to point at.
             ASSERT_EQ (p.sections.size(), 1u);
             EXPECT_EQ (p.sections[0].name, "Section 1");
             EXPECT_EQ (p.sections[0].speed, 2);
             EXPECT_EQ (p.activeSectionIndex, 0);
             EXPECT_EQ (p.sectionPlaybackMode, loopSectionMode);
         }},
        {song ("", R"("sectionPlaybackMode": "advanceSections", )"), "", [] (const SectionedProject& p)
         { EXPECT_EQ (p.sectionPlaybackMode, advanceSectionsMode); }},
        {song ("1"), "Sections array must contain objects.", {}},
        {song ("[]"), "Sections array must contain objects.", {}},
        {song ("{}"), "Section sequence must be an array.", {}},
        {song (R"({"sequence": {}})"), "Section sequence must be an array.", {}},
        {song (section (R"("repeatCount": 2.5)")), "Section repeatCount must be an integer from 1 to 8.", {}},
        {song (section (R"("repeatCount": "2")")), "Section repeatCount must be an integer from 1 to 8.", {}},
        {song (section (R"("repeatCount": true)")), "Section repeatCount must be an integer from 1 to 8.", {}},
        {song (section (R"("repeatCount": 0)")), "Section repeatCount must be an integer from 1 to 8.", {}},
        {song (section (R"("repeatCount": 9)")), "Section repeatCount must be an integer from 1 to 8.", {}},
        {song (section (R"("repeatCount": 4294967297)")), "Section repeatCount must be an integer from 1 to 8.", {}},
        {song (section (R"("repeatCount": 1e300)")), "Section repeatCount must be an integer from 1 to 8.", {}},
        {song (section (R"("repeatCount": 8.0)")), "", firstSection ([] (const Section& s)
                                                                     { EXPECT_EQ (s.repeatCount, 8); })},
        {song (section (R"("repeatCount": null)")), "", firstSection ([] (const Section& s)
                                                                      { EXPECT_EQ (s.repeatCount, 1); })},
        {song (section ("", "1")), "Section sequence must contain pattern objects.", {}},
        {song (section ("", R"({"repeatCount": 0})")), "Pattern repeatCount must be an integer from 1 to 8.", {}},
        {song (section ("", R"({"repeatCount": "3"})")), "Pattern repeatCount must be an integer from 1 to 8.", {}},
        {song (section ("", R"({"instruments": {"BD": "a"}, "probabilities": {"BD": [7]}})")), "probabilities must contain one percentage per step.", {}},
        {song (section ("", R"({"instruments": {"BD": "[xxxxxxxxxx]"}})")), "A sub-hit group holds at most 9 hits.", {}},
        {song (section ("", R"({"instruments": {"BD": "[xxxxxxxxx]"}})")), "", firstSection ([] (const Section& s)
                                                                                             { EXPECT_EQ (Vexla::patternRowFor (s.sequence.at (0), Vexla::BD).subHits[0].size(), 9u); })},
        {song (section ("", patterns (20))), "", firstSection ([] (const Section& s)
                                                               {
                                                                     // Of twenty patterns the first sixteen are kept. The
                                                                     // next case shows that entries after the sixteenth
                                                                     // are not even validated: a number and a repeat
                                                                     // count of 0 pass there.
                                                                     ASSERT_EQ (s.sequence.size(), 16u);
                                                                     EXPECT_EQ (s.sequence[15].name, "P16"); })},
        {song (section ("", patterns (16, R"(, 17, {"repeatCount": 0})"))), "", firstSection ([] (const Section& s)
                                                                                              { EXPECT_EQ (s.sequence.size(), 16u); })},
        {song (section ("", R"({"repeatCount": 8.0, "name": "Eight"})")), "", firstSection ([] (const Section& s)
                                                                                            { EXPECT_EQ (s.sequence.at (0).repeatCount, 8); })},
        {song (section (R"("name": "   ")") + ", " + section (R"("name": "")") + ", " + section (R"("name": 7)")), "", [] (const SectionedProject& p)
         {
             // A blank name is replaced by one made from the section's position, counted from 1. A
             // number is not blank and is taken as its text.
             EXPECT_EQ (p.sections.at (0).name, "Section 1");
             EXPECT_EQ (p.sections.at (1).name, "Section 2");
             EXPECT_EQ (p.sections.at (2).name, "7");
         }},
        {song (section (R"("name": "  Init ")") + ", " + section (R"("name": " Init")")), "", [] (const SectionedProject& p)
         {
             // "Init" in first place, after trimming, is treated like a blank name. In second
             // place it is kept, only without its space, and the next case shows that a small
             // "init" stays even in first place.
             EXPECT_EQ (p.sections.at (0).name, "Section 1");
             EXPECT_EQ (p.sections.at (1).name, "Init");
         }},
        {song (section (R"("name": "init")")), "", firstSection ([] (const Section& s)
                                                                 { EXPECT_EQ (s.name, "init"); })},
        {song (section (R"("speed": 2.5, "humanize": 150, "drift": -5, "chaos": 33)")), "", firstSection ([] (const Section& s)
                                                                                                          {
                                                                                                            // Speed is rounded and then kept within 0 to 4, so
                                                                                                            // 2.5 becomes 3. The percentages are limited to 0 to
                                                                                                            // 100 and divided by 100.
                                                                                                            EXPECT_EQ (s.speed, 3);
                                                                                                            EXPECT_EQ (s.humanize, 1.0f);
                                                                                                            EXPECT_EQ (s.drift, 0.0f);
                                                                                                            EXPECT_FLOAT_EQ (s.chaos, 0.33f); })},
        {song (section (R"("speed": -0.5, "humanize": 12.5)")), "", firstSection ([] (const Section& s)
                                                                                  {
                                                                                       // The other side of the same rules: -0.5 ends up as
                                                                                       // 0, and 12.5 percent stays 0.125, because
                                                                                       // percentages are not rounded on reading.
                                                                                       EXPECT_EQ (s.speed, 0);
                                                                                       EXPECT_EQ (s.humanize, 0.125f); })},
        {song (section (R"("speed": 9)")), "", firstSection ([] (const Section& s)
                                                             { EXPECT_EQ (s.speed, 4); })},
        {song (section (R"("speed": 1e300, "humanize": 1e300, "drift": -1e300)")), "", firstSection ([] (const Section& s)
                                                                                                     {
                                                                                                           // Values far outside the range of int must be
                                                                                                           // limited before they are converted, since
                                                                                                           // converting such a double to int is undefined in
                                                                                                           // C++.
                                                                                                           EXPECT_EQ (s.speed, 4);
                                                                                                           EXPECT_EQ (s.humanize, 1.0f);
                                                                                                           EXPECT_EQ (s.drift, 0.0f); })},
        {song (section (R"("speed": -1e300)")), "", firstSection ([] (const Section& s)
                                                                  { EXPECT_EQ (s.speed, 0); })},
        {song (section (R"("speed": null, "humanize": null)")), "", firstSection ([] (const Section& s)
                                                                                  {
                                                                                      // A null gives the same result as leaving the field
                                                                                      // out.
                                                                                      EXPECT_EQ (s.speed, 2);
                                                                                      EXPECT_EQ (s.humanize, 0.0f); })},
        {song (section ("") + ", " + section (""), R"("activeSectionIndex": 5, )"), "", [] (const SectionedProject& p)
         { EXPECT_EQ (p.activeSectionIndex, 1); }},
        {song (section ("") + ", " + section (""), R"("activeSectionIndex": -3, )"), "", [] (const SectionedProject& p)
         { EXPECT_EQ (p.activeSectionIndex, 0); }},
        {song (section ("") + ", " + section (""), R"("activeSectionIndex": 1e300, )"), "", [] (const SectionedProject& p)
         { EXPECT_EQ (p.activeSectionIndex, 1); }},
        {song (section ("") + ", " + section (""), R"("activeSectionIndex": -1e300, )"), "", [] (const SectionedProject& p)
         { EXPECT_EQ (p.activeSectionIndex, 0); }},
        // JUCE's own int conversion would wrap this to 1.
        {song (section ("") + ", " + section ("") + ", " + section (""), R"("activeSectionIndex": 4294967297, )"), "", [] (const SectionedProject& p)
         { EXPECT_EQ (p.activeSectionIndex, 2); }},
        {song (section ("") + ", " + section ("")), "", [] (const SectionedProject& p)
         { EXPECT_EQ (p.activeSectionIndex, 0); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        // Starts from a filled song, so a failed read that had already stored something would show
        // up as a difference.
        auto project = makeSong();
        // A marker that shows whether the reader wrote to the error at all.
        juce::String error = "untouched";

        // Decoded as UTF-8 explicitly; juce::String's constructor from a plain char pointer is
        // meant for ASCII.
        const bool ok = parseSongJson (project, juce::String::fromUTF8 (c.json.c_str()), error);

        EXPECT_EQ (ok, c.message.isEmpty());
        if (ok)
        {
            EXPECT_EQ (error, "untouched");
            if (c.check)
                c.check (project);
        }
        else
        {
            EXPECT_EQ (error, c.message);
            // All or nothing: even when a late pattern is bad, nothing of the sections before it
            // may reach the project.
            expectSongsEqual (project, makeSong());
        }
    }
}

TEST (SongJson, ReadsChainsWithTheirMessages)
{
    struct Case
    {
        std::string json;
        juce::String message;
        // Expected number of patterns after a successful read; failing cases are held to the
        // earlier length instead.
        size_t length;
    };
    // Chains follow the same rules for their patterns as songs do, with their own messages for the
    // outer structure. An empty sequence is fine, and the "[]" after sixteen patterns passes
    // because reading stops at the limit.
    const Case cases[] = {
        {"nope", "Invalid JSON syntax.", 0},
        {"[]", "Root JSON must be an object.", 0},
        {"{}", "Missing or invalid 'sequence' array.", 0},
        {R"({"sequence": "P1"})", "Missing or invalid 'sequence' array.", 0},
        {R"({"sequence": [1]})", "Sequence array must contain full pattern objects.", 0},
        {R"({"sequence": [{"repeatCount": 9}]})", "Pattern repeatCount must be an integer from 1 to 8.", 0},
        {R"({"sequence": [{"probabilities": null}]})", "probabilities must be an instrument object.", 0},
        {R"({"sequence": []})", "", 0},
        {R"({"other": 1, "sequence": [)" + patterns (20) + "]}", "", 16},
        {R"({"sequence": [)" + patterns (16, ", []") + "]}", "", 16},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        SongChain chain;
        // Three entries beforehand separate the outcomes: a failed read leaves 3, and reading an
        // empty sequence has to bring the count down to 0.
        chain.sequence.resize (3);
        juce::String error = "untouched";

        const bool ok = parseSequenceJson (chain, juce::String::fromUTF8 (c.json.c_str()), error);

        EXPECT_EQ (ok, c.message.isEmpty());
        EXPECT_EQ (error, ok ? juce::String ("untouched") : c.message);
        EXPECT_EQ (chain.sequence.size(), ok ? c.length : 3u);
    }

    SongChain chain;
    juce::String error;
    // The pattern gives note layers but no mapping, and the reader still has to supply one, here
    // 36 from the single layer note.
    ASSERT_TRUE (parseSequenceJson (chain, R"({"sequence": [{"name": "A", "repeatCount": 3, "note_layers": {"BD": [36]}}]})", error));
    EXPECT_EQ (chain.sequence[0].name, "A");
    EXPECT_EQ (chain.sequence[0].repeatCount, 3);
    EXPECT_EQ (chain.sequence[0].noteMappings.at (Vexla::BD), 36);
}

TEST (SongJson, FullFormRoundTrips)
{
    const auto original = makeSong();

    for (bool includeRouting : {true, false})
    {
        SCOPED_TRACE (includeRouting ? "with routing" : "without routing");
        // Starts with defaults, so each expected value has to come from the text.
        SectionedProject back;
        juce::String error;
        ASSERT_TRUE (parseSongJson (back, projectToVar (original, includeRouting), error)) << error;

        auto expected = original;
        // Without routing the layers 38 and 40 are not written, only the mapping to 38. The reader
        // builds a layer list from it, so the second note is lost while the other fields stay
        // equal.
        if (!includeRouting)
            for (auto& section : expected.sections)
                for (auto& pattern : section.sequence)
                    pattern.noteLayers = {{Vexla::SN, {38}}}; // the mapping's single note
        expectSongsEqual (back, expected);
    }
}

TEST (SongJson, FullFormWritesKeysInOrderAsStored)
{
    auto song = makeSong();
    // There is no section 7. The full form writes the index as it is stored, and it is the reader
    // that brings it into range.
    song.activeSectionIndex = 7;
    song.sections[1].speed = 9;
    // Becomes 12.5 percent, which is written as a rounded 13. Together with the speed of 9 and the
    // negative drift it shows that these values are rounded or limited on writing.
    song.sections[1].humanize = 0.125f;
    song.sections[1].drift = -0.2f;
    song.sections[1].name = "";

    const auto text = projectToVar (song, false);
    // The text is spread over several lines that end in "\r\n".
    EXPECT_TRUE (text.contains ("\r\n"));

    auto root = parseJson (text.toStdString());
    EXPECT_EQ (keysOf (root), juce::StringArray ({"activeSectionIndex", "sectionPlaybackMode", "sections"}));
    EXPECT_EQ (root["activeSectionIndex"], juce::var (7));
    EXPECT_EQ (root["sectionPlaybackMode"], juce::var ("advanceSections"));

    auto sections = root["sections"];
    EXPECT_EQ (keysOf (sections[0]), juce::StringArray ({"name", "repeatCount", "speed", "humanize", "drift", "chaos", "sequence"}));
    EXPECT_EQ (sections[0]["humanize"], juce::var (13));
    EXPECT_EQ (sections[0]["chaos"], juce::var (100));
    // The second section still repeats once, the default, so its repeatCount key is left out; the
    // first repeats four times and has one.
    EXPECT_EQ (keysOf (sections[1]), juce::StringArray ({"name", "speed", "humanize", "drift", "chaos", "sequence"}));
    // The empty name is written as stored; replacing blank names is left to the reader and the
    // portable form.
    EXPECT_EQ (sections[1]["name"], juce::var (""));
    EXPECT_EQ (sections[1]["speed"], juce::var (4));
    EXPECT_EQ (sections[1]["humanize"], juce::var (13));
    EXPECT_EQ (sections[1]["drift"], juce::var (0));
    EXPECT_EQ (sections[0]["sequence"][1]["repeatCount"], juce::var (8));
    // Layers exist in the sample pattern, so their absence comes from the routing flag being
    // false.
    EXPECT_FALSE (sections[0]["sequence"][0].hasProperty ("note_layers"));

    // A mode number without a name of its own is written as the loop mode, because the reader
    // would refuse an unknown word.
    song.sectionPlaybackMode = 5;
    EXPECT_EQ (parseJson (projectToVar (song, false).toStdString())["sectionPlaybackMode"], juce::var ("loopSection"));
}

TEST (SongJson, WrittenRepeatCountsAreAlwaysReadable)
{
    struct Case
    {
        int stored;
        int read;
    };
    // The reader refuses repeat counts outside 1 to 8, so the writer has to limit them first: 0
    // and -5 come back as 1, and 12 as 8.
    for (auto c : {Case{0, 1}, Case{-5, 1}, Case{12, 8}, Case{3, 3}})
    {
        auto song = makeSong();
        song.sections[0].repeatCount = c.stored;
        // Section and pattern counts are separate fields, and one bad value in either would make
        // the whole song unreadable.
        song.sections[0].sequence[0].repeatCount = c.stored;

        SectionedProject back;
        juce::String error;
        ASSERT_TRUE (parseSongJson (back, projectToVar (song, true), error)) << c.stored << ": " << error;
        EXPECT_EQ (back.sections[0].repeatCount, c.read);
        EXPECT_EQ (back.sections[0].sequence[0].repeatCount, c.read);
    }
}

TEST (SongJson, PortableFormCarriesOnlyWhatToolsMayChange)
{
    auto song = makeSong();
    // With two sections the portable form writes 1, the last valid index, where the full form
    // would keep the 9.
    song.activeSectionIndex = 9;
    // Trimmed, this is "Init" in first place, so the portable form writes "Section 1", the same
    // replacement the reader makes.
    song.sections[0].name = " Init ";
    // A pattern without a single row, and with a repeat count of 0, to see what the smallest
    // output looks like.
    song.sections[1].sequence = {Vexla::PatternData()};
    song.sections[1].sequence[0].name = "Blank";
    song.sections[1].sequence[0].repeatCount = 0;

    auto root = projectToPortableVar (song);
    EXPECT_EQ (keysOf (root), juce::StringArray ({"activeSectionIndex", "sectionPlaybackMode", "sections"}));
    EXPECT_EQ (root["activeSectionIndex"], juce::var (1));
    EXPECT_EQ (root["sections"][0]["name"], juce::var ("Section 1"));
    EXPECT_EQ (keysOf (root["sections"][0]), juce::StringArray ({"name", "repeatCount", "speed", "humanize", "drift", "chaos", "sequence"}));

    auto two = root["sections"][0]["sequence"][1];
    // Section, tags, note layers, mappings and clock divisions are all set in the sample and must
    // not appear here.
    EXPECT_EQ (keysOf (two), juce::StringArray ({"name", "repeatCount", "instruments", "probabilities"}));
    EXPECT_EQ (keysOf (two["instruments"]), juce::StringArray ({"BD", "CH"}));
    // Only the row with stored chances is listed; BD has none and is not filled up with 100s.
    EXPECT_EQ (keysOf (two["probabilities"]), juce::StringArray ({"CH"}));
    // This pattern plays once, so its repeatCount is left out, as in the full form.
    EXPECT_EQ (keysOf (root["sections"][0]["sequence"][0]), juce::StringArray ({"name", "instruments", "probabilities"}));

    auto blank = root["sections"][1]["sequence"][0];
    // The count of 0 is not written either, which leaves the reader to fall back on its default.
    EXPECT_EQ (keysOf (blank), juce::StringArray ({"name", "instruments"}));
    // A pattern without rows is given a silent BD row of sixteen steps, so the instruments object
    // is not empty.
    EXPECT_EQ (keysOf (blank["instruments"]), juce::StringArray ({"BD"}));
    EXPECT_EQ (blank["instruments"]["BD"], juce::var ("................"));
}

TEST (SongJson, PortableFormRoundTrips)
{
    const auto original = makeSong();

    SectionedProject back;
    juce::String error;
    // The portable form is a tree and not text, so it has to be written out before the reader can
    // take it.
    ASSERT_TRUE (parseSongJson (back, trovik::json::toText (projectToPortableVar (original), trovik::json::Layout::multiLine), error)) << error;

    auto expected = original;
    for (auto& section : expected.sections)
    {
        for (auto& pattern : section.sequence)
        {
            // These five fields are the ones the portable form drops. They come back empty, and
            // everything else, chances and repeat counts included, has to be equal.
            pattern.section.clear();
            pattern.tags.clear();
            pattern.noteLayers.clear();
            pattern.noteMappings.clear();
            pattern.clockDivisions.clear();
        }
    }
    expectSongsEqual (back, expected);
}
