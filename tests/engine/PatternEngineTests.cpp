/*
 * Checks the pattern editing side of PatternEngine: the library with its user patterns, loading a
 * pattern into live and base rows, building a pattern back from them, and choosing the sounds of
 * each row. Loading turns row text into steps and notes into variant masks, one bit per sound of
 * the selected profile; building goes the other way, so several tests load, change the live state
 * and compare what is built. Tests hold engine.lock while they touch the live state or call
 * applyPattern and buildPattern, and release it before loadPattern or selectProfile.
 */
#include "engine/PatternEngine.h"

#include "engine/PatternLibrary.h"

#include <gtest/gtest.h>

using namespace Vexla;

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

std::string dots (int count) { return std::string ((size_t)count, '.'); }

/** Bits of the mask set for the selected profile's sounds with these notes. */
std::vector<bool> maskFor (PatternEngine& engine, Instrument row, std::initializer_list<int> notes)
{
    // The bits follow the order of the selected profile's choices, so a mask is valid for that
    // profile only. A note the profile lacks sets no bit. Callers hold the lock, as this reads the
    // catalog.
    const auto& choices = DeviceProfiles::selectedProfileRow (engine.catalog, row);
    std::vector<bool> bits (choices.size());
    for (size_t i = 0; i < choices.size(); ++i)
        bits[i] = std::find (notes.begin(), notes.end(), choices[i].note) != notes.end();
    return bits;
}

// Fills in the name and row text only; chances, clock divisions, layers and mappings stay empty
// unless a test sets them afterwards.
PatternData pattern (const std::string& name, std::map<Instrument, std::string> rows)
{
    PatternData p;
    p.name = name;
    p.instruments = std::move (rows);
    return p;
}
} // namespace

TEST (PatternEngine, StartsWithTheInitPatternInSectionOne)
{
    PatternEngine engine;
    const Lock hold (engine.lock);

    EXPECT_EQ (engine.catalog.selectedId, "gm_standard");
    // 204 counts the built-in patterns alone, so this needs an empty user pattern store. A test
    // that writes user patterns has to clear them again.
    ASSERT_EQ (engine.library.size(), 204u);
    EXPECT_EQ (engine.library.front().name, "Four on the Floor");
    EXPECT_EQ (engine.library.front().section, "Basic Patterns");
    EXPECT_TRUE (engine.userPatternIndices.empty());

    EXPECT_EQ (engine.patternName, "Init");
    EXPECT_EQ (engine.patternSection, "Basic Patterns");
    // Init does not come from the library, hence -1, although it carries the name of a library
    // section.
    EXPECT_EQ (engine.libraryIndex, -1);
    EXPECT_EQ (engine.repeatCount, 1);
    EXPECT_EQ (engine.changeCounter.load(), 1u);
    EXPECT_TRUE (engine.liveRows.empty());
    EXPECT_TRUE (engine.baseRows.empty());
    EXPECT_TRUE (engine.editedSteps.empty());
    EXPECT_FALSE (engine.fillActive);
    // Masks exist for all six rows from the start, even though no row has steps yet.
    EXPECT_EQ (engine.liveVariantMasks.size(), 6u);
    EXPECT_EQ (engine.baseVariantMasks, engine.liveVariantMasks);
    EXPECT_EQ (engine.liveVariantMasks.at (D2), maskFor (engine, D2, {37}));

    ASSERT_EQ (engine.song->sections.size(), 1u);
    const auto& section = engine.song->sections[0];
    EXPECT_EQ (section.name, "Section 1");
    EXPECT_EQ (section.speed, 2);
    EXPECT_EQ (section.repeatCount, 1);
    ASSERT_EQ (section.sequence.size(), 1u);
    EXPECT_EQ (section.sequence[0].name, "Init");
    EXPECT_EQ (section.sequence[0].section, "Basic Patterns");
    EXPECT_TRUE (section.sequence[0].instruments.empty());
    EXPECT_EQ (engine.song->activeSectionIndex, 0);
    EXPECT_EQ (engine.song->sectionPlaybackMode, SongMode::loopSectionMode);
}

TEST (PatternEngine, LibraryAppendsTheUserPatterns)
{
    // Written before the engine is constructed, because the constructor loads the library. User
    // patterns follow the built-in ones from index 204, and a name that is already taken is kept
    // as a separate entry.
    ASSERT_TRUE (writeUserPatterns ({pattern ("Mine 1", {{BD, "a"}}), pattern ("Mine 2", {{SN, "x"}}), pattern ("Four on the Floor", {{CH, "x"}})}));

    PatternEngine engine;
    ASSERT_EQ (engine.library.size(), 207u);
    EXPECT_EQ (engine.userPatternIndices, (std::set<int>{204, 205, 206}));
    EXPECT_EQ (engine.library[204].name, "Mine 1");
    EXPECT_EQ (engine.library[206].name, "Four on the Floor");

    // Loading again must rebuild the list rather than append to it, and drop the old user indices:
    // 207 goes back to 204. It also leaves the store empty for the other tests.
    ASSERT_TRUE (writeUserPatterns ({}));
    engine.loadPatternLibrary();
    EXPECT_EQ (engine.library.size(), 204u);
    EXPECT_TRUE (engine.userPatternIndices.empty());
}

TEST (PatternEngine, LoadingNamesTheLoadedPattern)
{
    struct Case
    {
        std::string name;
        std::string section;
        int libraryIndex;
        int repeatCount;
        std::string expectedName;
        std::string expectedSection;
        int expectedRepeat;
    };

    PatternEngine engine;
    const auto entry = engine.library.at (1);
    // Name and section are filled in separately: the pattern's own text wins, then the library
    // entry if the index is valid, then the fallback. In the third case the name comes from entry
    // 1, the section stays Mine and repeat 12 becomes 8. An index out of range is still stored as
    // given.
    const Case cases[] = {
        {"", "", -1, 1, "Custom Pattern", "", 1},
        {"", "", 1, 0, entry.name, entry.section, 1},
        {"", "Mine", 1, 12, entry.name, "Mine", 8},
        {"Own", "", 1, 3, "Own", entry.section, 3},
        {"", "", 999, 1, "Custom Pattern", "", 1},
        {"", "", -5, 1, "Custom Pattern", "", 1},
    };

    for (const auto& c : cases)
    {
        auto p = pattern (c.name, {{BD, "a"}});
        p.section = c.section;
        p.repeatCount = c.repeatCount;

        const Lock hold (engine.lock);
        engine.applyPattern (p, std::nullopt, c.libraryIndex, true);
        EXPECT_EQ (engine.patternName, c.expectedName) << c.libraryIndex;
        EXPECT_EQ (engine.patternSection, c.expectedSection) << c.libraryIndex;
        EXPECT_EQ (engine.repeatCount, c.expectedRepeat);
        EXPECT_EQ (engine.libraryIndex, c.libraryIndex);
    }
}

TEST (PatternEngine, LoadsRowsWithChancesAndBuildsThemBack)
{
    PatternEngine engine;
    // The bracket holds two hits in one step, x at 110 and g at 70, so CH has two steps and is
    // filled up with 14 rests to reach 16. BD is longer than that and keeps its 20 steps.
    auto p = pattern ("Groove", {{BD, "a...x...a...x...g.g."}, {CH, "[xg]x"}});
    std::vector<int> chances (20, 100);
    // One chance below 100 is enough to have the whole row's chances written back; a row at 100
    // throughout, such as CH, gets no entry.
    chances[3] = 50;
    p.probabilities = {{BD, chances}};
    p.clockDivisions = {{BD, 1}};

    engine.loadPattern (p);

    const Lock hold (engine.lock);
    EXPECT_EQ (engine.liveRows.at (BD).length, 20);
    EXPECT_EQ (engine.liveRows.at (BD).chance[3], 50);
    EXPECT_EQ (engine.liveRows.at (CH).subHits[0], (std::vector<int>{110, 70}));
    EXPECT_TRUE (engine.liveClockDivisions.empty()) << "a load plays every row at 1/16";
    EXPECT_TRUE (engine.editedSteps.empty()) << "without a base pattern the base is the live state";

    auto built = engine.buildPattern (engine.patternName, engine.patternSection, engine.liveRows, engine.liveVariantMasks, engine.liveClockDivisions);
    EXPECT_EQ (built.name, "Groove");
    EXPECT_EQ (built.instruments.at (BD), "a...x...a...x...g.g.");
    EXPECT_EQ (built.instruments.at (CH), "[xg]x" + dots (14));
    EXPECT_EQ (built.probabilities.at (BD), chances) << "all 20 chances of a row with one below 100";
    EXPECT_EQ (built.probabilities.count (CH), 0u);
    EXPECT_TRUE (built.clockDivisions.empty());
    EXPECT_EQ (built.noteLayers.size(), 6u) << "default sounds of every row, rows without text too";
    EXPECT_EQ (built.noteLayers.at (D2), (std::vector<int>{37}));
    EXPECT_EQ (built.noteMappings.at (BD), 36);

    // Set directly, since a load clears the divisions. Neither row has steps here, so the value
    // decides: 5 is written and 2 is left out.
    engine.liveClockDivisions = {{SN, 5}, {OH, 2}};
    engine.patternName = "Unknown";
    built = engine.buildPattern (engine.patternName, engine.patternSection, engine.liveRows, engine.liveVariantMasks, engine.liveClockDivisions);
    EXPECT_EQ (built.name, "Custom Pattern");
    EXPECT_EQ (built.clockDivisions, (std::map<Instrument, int>{{SN, 5}}));
    EXPECT_EQ (engine.buildPattern ("", "", {}, {}, {}).name, "Custom Pattern");
}

TEST (PatternEngine, LivePatternPartsBuildWhatBuildPatternBuilds)
{
    PatternEngine engine;
    auto p = pattern ("Unknown", {{BD, "a...x...a...x..."}, {SN, "....x.......[xg].."}});
    p.probabilities = {{SN, std::vector<int> (18, 75)}};
    engine.loadPattern (p);

    const Lock hold (engine.lock);
    // Must come after loadPattern, which would empty it again.
    engine.liveClockDivisions = {{SN, 5}};
    // Every other sound of each row, so that the notes follow the mask bits rather than the
    // first sounds.
    for (auto& [row, mask] : engine.liveVariantMasks)
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = i % 2 == 1 || mask.size() == 1;

    const auto expected = engine.buildPattern (engine.patternName, engine.patternSection, engine.liveRows, engine.liveVariantMasks, engine.liveClockDivisions);
    const auto built = engine.livePatternParts().build();
    // Comparing the JSON text covers every field that patternToVar writes, so the two ways of
    // building cannot drift apart in one of them unnoticed.
    EXPECT_EQ (juce::JSON::toString (Vexla::patternToVar (built, true)), juce::JSON::toString (Vexla::patternToVar (expected, true)));
    EXPECT_EQ (built.name, "Custom Pattern");
    EXPECT_TRUE (std::any_of (built.noteLayers.begin(), built.noteLayers.end(), [] (const auto& layer)
                              { return layer.second.size() > 1; }))
        << "the kit should give some row several sounds, or this compares too little";
}

TEST (PatternEngine, MarksHitsTheBasePatternLacks)
{
    PatternEngine engine;
    // BD hits steps 0, 2 and 4 live but 0 and 4 in the base, so only 2 is marked; the softer g at
    // step 4 still counts as a hit. SN is missing from the base, so its hit is marked. The second
    // CH hit is at 1 + 17 = 18, beyond the base row's text.
    const auto live = pattern ("Live", {{BD, "a.a.a"}, {SN, "x"}, {CH, "x" + dots (17) + "x"}});
    const auto base = pattern ("Base", {{BD, "a...g"}, {CH, "x"}});

    const Lock hold (engine.lock);
    engine.applyPattern (live, base, -1, true);

    const PatternEngine::StepMarks expected{{BD, {2}}, {SN, {0}}, {CH, {18}}};
    EXPECT_EQ (engine.editedSteps, expected);
    EXPECT_EQ (engine.baseRows.at (BD).velocity[4], 70);
    EXPECT_EQ (engine.patternName, "Live");
}

TEST (PatternEngine, NoteLayersAndMappingsPickTheSounds)
{
    PatternEngine engine;
    const Lock hold (engine.lock);

    struct Case
    {
        std::map<Instrument, std::vector<int>> layers;
        std::map<Instrument, int> mappings;
        std::initializer_list<int> enabled;
    };
    // Layers win over a mapping, and repeated notes set a bit once. Notes the profile lacks fall
    // back to the default sound, 38. In the last case the layers match nothing, and the default is
    // taken rather than the mapping to 39.
    const Case cases[] = {
        {{{SN, {38}}}, {{SN, 40}}, {38}},
        {{}, {{SN, 40}}, {40}},
        {{{SN, {40, 39, 40}}}, {}, {39, 40}},
        {{}, {{SN, 127}}, {38}},
        {{{SN, {1, 2}}}, {{SN, 39}}, {38}},
    };

    for (const auto& c : cases)
    {
        auto p = pattern ("Sounds", {{SN, "x"}});
        p.noteLayers = c.layers;
        p.noteMappings = c.mappings;
        engine.applyPattern (p, std::nullopt, -1, true);
        EXPECT_EQ (engine.liveVariantMasks.at (SN), maskFor (engine, SN, c.enabled));
        // BD has neither layers nor a mapping, so it must keep its default in each case.
        EXPECT_EQ (engine.liveVariantMasks.at (BD), maskFor (engine, BD, {36}));
    }
}

TEST (PatternEngine, SelectingAProfileResetsAndRestoresMasks)
{
    PatternEngine engine;
    {
        const Lock hold (engine.lock);
        // 39 is not the default for SN, so restored masks can be told apart from reset ones later
        // on.
        engine.enableVariantsForNotes (engine.liveVariantMasks, SN, {39});
    }
    // Called on the spot, so the masks are copied under the lock and the lock is free again before
    // selectProfile runs.
    const auto before = [&]
    {
        const Lock hold (engine.lock);
        return engine.liveVariantMasks;
    }();

    // A failed selection must change nothing: neither the selected profile nor the masks, and no
    // saved entry may be left behind.
    EXPECT_FALSE (engine.selectProfile ("no_such_kit", true, true));
    {
        const Lock hold (engine.lock);
        EXPECT_EQ (engine.catalog.selectedId, "gm_standard");
        EXPECT_EQ (engine.liveVariantMasks, before);
        EXPECT_TRUE (engine.savedVariantMasks.empty());
    }

    ASSERT_TRUE (engine.selectProfile ("multi_channel", true, false));
    {
        const Lock hold (engine.lock);
        EXPECT_EQ (engine.catalog.selectedId, "multi_channel");
        EXPECT_EQ (engine.liveVariantMasks, engine.defaultVariantMasks());
        EXPECT_EQ (engine.baseVariantMasks, engine.liveVariantMasks);
    }

    // Going back brings out the masks saved when gm_standard was left, including the 39 for SN,
    // and saves those of multi_channel in turn.
    ASSERT_TRUE (engine.selectProfile ("gm_standard", true, true));
    const Lock hold (engine.lock);
    EXPECT_EQ (engine.liveVariantMasks, before);
    EXPECT_EQ (engine.savedVariantMasks.count ("gm_standard"), 0u) << "a restored entry is used up";
    EXPECT_EQ (engine.savedVariantMasks.count ("multi_channel"), 1u);
}

TEST (PatternEngine, RowNotesOfAPattern)
{
    PatternEngine engine;
    auto p = pattern ("Notes", {});
    // Out of order and with a repeat, to show that the result is sorted and holds each note once.
    // SN has only a mapping, and D2 has neither, so it gets the profile's default.
    p.noteLayers = {{BD, {36, 35, 36}}};
    p.noteMappings = {{SN, 40}};

    EXPECT_EQ (patternRowNotes (p, BD, engine), (std::vector<int>{35, 36}));
    EXPECT_EQ (patternRowNotes (p, SN, engine), (std::vector<int>{40}));
    EXPECT_EQ (patternRowNotes (p, D2, engine), (std::vector<int>{37}));

    {
        const Lock hold (engine.lock);
        auto& ch = engine.catalog.profiles.front().instruments.at (CH).choices;
        // With two defaults in a row, a pattern that names no notes for it must get both, not just
        // the first.
        ch[2].isDefault = true; // 44 beside 42
    }
    EXPECT_EQ (patternRowNotes (p, CH, engine), (std::vector<int>{42, 44}));

    auto q = p;
    EXPECT_TRUE (patternRowNotesEqual (p, q, engine));
    // The stored lists now differ, {36, 35, 36} against {35, 36}, but both resolve to the same
    // notes. Equality is judged on the resolved notes, so this is no difference.
    q.noteLayers[BD] = {35, 36};
    EXPECT_TRUE (patternRowNotesEqual (p, q, engine));
    // A mapping on one row is enough to make the patterns differ, even though OH has no row text
    // in either.
    q.noteMappings[OH] = 44;
    EXPECT_FALSE (patternRowNotesEqual (p, q, engine));
}
