/*
 * Checks when two patterns, and two songs, count as the same. In each table a case alters a fresh
 * copy of groove() or song() through its change callback, and the copy is compared with an
 * unaltered one. The tests climb in three steps: single patterns, then whole songs against a
 * baseline, then the list of chips that differ from that baseline. Names and sections matter as
 * well as sound, while differences that neither play nor show, such as outer spaces, do not.
 */
#include "editing/SongComparison.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Returns a new pattern on each call, so a case can alter its copy without touching the other
// side. The kick hits steps 0, 4, 8 and 12 and the snare steps 4 and 12. The other rows stay
// unset, which the case of a missing row against an empty one needs.
Vexla::PatternData groove()
{
    Vexla::PatternData pattern;
    pattern.name = "Groove";
    pattern.section = "Rock";
    pattern.instruments[Vexla::BD] = "x...x...x...x...";
    pattern.instruments[Vexla::SN] = "....x.......x...";
    return pattern;
}

using PatternChange = std::function<void (Vexla::PatternData&)>;

TEST (SongComparison, PatternsAreEquivalentWhenTheyPlayTheSame)
{
    PatternEngine engine;
    // Asked from the engine instead of written out, so the layers case names exactly the notes the
    // kick plays without layers.
    const auto kickDefaults = patternRowNotes (groove(), Vexla::BD, engine);
    // With no notes here the layers case would set an empty list and prove nothing.
    ASSERT_FALSE (kickDefaults.empty());

    struct Case
    {
        const char* what;
        PatternChange change;
        bool equivalent;
    };
    // Some cases come in pairs that mark a limit. Clock division 2 equals none set but 3 does not,
    // and a 32-step row equals the 16-step one until a hit stands at step 16. Outer spaces are
    // ignored, letter case is not.
    const Case cases[] = {
        {"outer spaces around name and category", [] (auto& p)
         {
             p.name = "  Groove ";
             p.section = "\tRock ";
         },
         true},
        {"one sub-hit equal to the velocity", [] (auto& p)
         { p.instruments[Vexla::BD] = "[x]...x...x...x..."; },
         true},
        {"no clock division against 1/16", [] (auto& p)
         { p.clockDivisions[Vexla::SN] = 2; },
         true},
        {"layers naming the kit's default sounds", [&] (auto& p)
         { p.noteLayers[Vexla::BD] = kickDefaults; },
         true},
        {"a missing row against an empty one", [] (auto& p)
         { p.instruments[Vexla::CH] = "................"; },
         true},
        {"name in other letter case", [] (auto& p)
         { p.name = "groove"; },
         false},
        {"another category", [] (auto& p)
         { p.section = "Funk"; },
         false},
        {"another repeat count", [] (auto& p)
         { p.repeatCount = 2; },
         false},
        {"a step", [] (auto& p)
         { p.instruments[Vexla::SN] = "....x.......x..x"; },
         false},
        {"a velocity", [] (auto& p)
         { p.instruments[Vexla::SN] = "....a.......x..."; },
         false},
        {"a ratchet", [] (auto& p)
         { p.instruments[Vexla::SN] = "....[xx].......x..."; },
         false},
        {"a chance", [] (auto& p)
         {
             // Only step 4 leaves 100, and the snare has a hit there, so the changed chance bears
             // on a note that plays.
             std::vector<int> chances (16, 100);
             chances[4] = 50;
             p.probabilities[Vexla::SN] = chances;
         },
         false},
        {"a longer row with a hit past 16", [] (auto& p)
         { p.instruments[Vexla::SN] = "....x.......x...x..............."; },
         false},
        {"a longer row without hits", [] (auto& p)
         { p.instruments[Vexla::SN] = "....x.......x..................."; },
         true},
        {"another clock division", [] (auto& p)
         { p.clockDivisions[Vexla::SN] = 3; },
         false},
        {"another sound", [] (auto& p)
         { p.noteMappings[Vexla::SN] = 81; },
         false},
    };
    for (const auto& c : cases)
    {
        auto changed = groove();
        c.change (changed);
        EXPECT_EQ (patternsEquivalent (groove(), changed, engine), c.equivalent) << c.what;
        // The swapped call proves that the result does not depend on which side holds the extra
        // row, layer or longer pattern.
        EXPECT_EQ (patternsEquivalent (changed, groove(), engine), c.equivalent) << c.what << " (swapped)";
    }
}

// Two sections of two identical chips each: enough to change one section or chip while its
// neighbour still matches, and to remove a chip without emptying the section.
SongMode::SectionedProject song()
{
    SongMode::SectionedProject result;
    for (const char* name : {"Verse", "Chorus"})
    {
        SongMode::Section section;
        section.name = name;
        // The humanize cases add to this value: 0.2505 still matches 0.25 but 0.252 does not, so
        // the tolerance lies between 0.0005 and 0.002.
        section.humanize = 0.25f;
        section.sequence = {groove(), groove()};
        result.sections.push_back (section);
    }
    return result;
}

using SongChange = std::function<void (SongMode::SectionedProject&)>;

// Which section is active is left out of the match, so merely switching sections does not make a
// song count as changed. Section names are compared with letter case, and chip names follow the
// pattern rules, trailing space included.
TEST (SongComparison, ASongMatchesItsBaselineUntilSomethingAudibleOrNamedChanges)
{
    PatternEngine engine;
    struct Case
    {
        const char* what;
        SongChange change;
        bool matches;
    };
    const Case cases[] = {
        {"nothing", [] (auto&) {}, true},
        {"humanize 0.0005 apart", [] (auto& s)
         { s.sections[1].humanize += 0.0005f; },
         true},
        {"humanize 0.002 apart", [] (auto& s)
         { s.sections[1].humanize += 0.002f; },
         false},
        {"negative chaos against none", [] (auto& s)
         { s.sections[0].chaos = -0.5f; },
         true},
        {"speed 9 against 2", [] (auto& s)
         {
             // Clamping brings 9 down to 4, which still differs from the baseline's 2.
             s.sections[0].speed = 9;
         },
         false},
        {"another active section alone", [] (auto& s)
         { s.activeSectionIndex = 1; },
         true},
        {"another playback mode", [] (auto& s)
         { s.sectionPlaybackMode = SongMode::advanceSectionsMode; },
         false},
        {"a section name", [] (auto& s)
         { s.sections[0].name = "verse"; },
         false},
        {"a section repeat count", [] (auto& s)
         { s.sections[0].repeatCount = 2; },
         false},
        {"a section more", [] (auto& s)
         { s.sections.push_back (s.sections[0]); },
         false},
        {"a chip less", [] (auto& s)
         { s.sections[1].sequence.pop_back(); },
         false},
        {"a chip's name with a trailing space", [] (auto& s)
         { s.sections[1].sequence[1].name += " "; },
         true},
        {"a chip's step", [] (auto& s)
         { s.sections[1].sequence[1].instruments[Vexla::D1] = "x..............."; },
         false},
    };
    for (const auto& c : cases)
    {
        auto changed = song();
        c.change (changed);
        EXPECT_EQ (songMatchesBaseline (changed, song(), engine), c.matches) << c.what;
    }

    // Speeds compare clamped: 9 and 4 are both the last speed.
    auto fastest = song(), beyond = song();
    fastest.sections[0].speed = 4;
    beyond.sections[0].speed = 9;
    EXPECT_TRUE (songMatchesBaseline (beyond, fastest, engine));
}

// The result holds chip indices within the active section of the changed song, so a case must make
// the altered section active before its chips can be listed.
TEST (SongComparison, EditedChipsAreThoseOfTheCurrentSectionThatDifferFromTheBaseline)
{
    PatternEngine engine;
    struct Case
    {
        const char* what;
        SongChange change;
        // Matters when a chip was deleted: the chips left may all match, and the selected one is
        // then marked in place of the missing one.
        int selectedChip;
        std::vector<int> edited;
    };
    const Case cases[] = {
        {"nothing", [] (auto& s)
         { s.activeSectionIndex = 1; },
         0,
         {}},
        {"the second chip's step", [] (auto& s)
         {
             s.activeSectionIndex = 1;
             s.sections[1].sequence[1].instruments[Vexla::D1] = "x...............";
         },
         0,
         {1}},
        {"a chip appended", [] (auto& s)
         {
             s.activeSectionIndex = 1;
             // Index 2 has no partner in the baseline, so the new chip counts as edited although
             // it equals its neighbours.
             s.sections[1].sequence.push_back (groove());
         },
         0,
         {2}},
        {"the last chip deleted marks the selected one", [] (auto& s)
         {
             s.activeSectionIndex = 1;
             // Chip 0 still equals its baseline partner. It is listed only because it is selected
             // and the section has become shorter.
             s.sections[1].sequence.pop_back();
         },
         0,
         {0}},
        {"the last chip deleted with no valid selection", [] (auto& s)
         {
             s.activeSectionIndex = 1;
             // One chip is left, so selection 3 points at nothing and the deletion marks no chip.
             s.sections[1].sequence.pop_back();
         },
         3,
         {}},
        {"a section added marks all its chips", [] (auto& s)
         {
             // The copy lands at index 2, where the baseline has no section. Both its chips are
             // listed even though they equal those of section 0.
             s.sections.push_back (s.sections[0]);
             s.activeSectionIndex = 2;
         },
         0,
         {0, 1}},
        {"a change in another section", [] (auto& s)
         { s.sections[1].sequence[0].name = "Other"; },
         0,
         {}},
    };
    for (const auto& c : cases)
    {
        auto changed = song();
        c.change (changed);
        EXPECT_EQ (editedChipsAgainstBaseline (changed, song(), c.selectedChip, engine), c.edited) << c.what;
    }
}
} // namespace
