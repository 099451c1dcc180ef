/*
 * Tests how a PatternEngine varies its pattern while the fill is on, and how single-step edits
 * change rows, sub-hits and edit marks. A test installs a live and a base pattern, calls an engine
 * method, and then compares a snapshot or the row text with the expected result. Engine fields are
 * read and written directly under engine.lock, and applyPattern, buildPattern and generateFill are
 * also called with it held. The switching and step-editing methods are called with the lock
 * released. The local helpers take the lock themselves, so calling one while holding it would
 * hang, because juce::SpinLock is not re-entrant.
 */
#include "engine/ChaosFill.h"
#include "engine/PatternEngine.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace Vexla;

namespace
{
using Lock = juce::SpinLock::ScopedLockType;
using Marks = PatternEngine::StepMarks;

PatternData pattern (const std::string& name, std::map<Instrument, std::string> rows, const std::string& section = "Basic Patterns")
{
    PatternData p;
    p.name = name;
    p.section = section;
    p.instruments = std::move (rows);
    return p;
}

// With no base given, the live pattern serves as its own base, so a freshly installed pattern
// carries no edit marks. The final false tells applyPattern not to refresh the fill, so a fill
// that is on keeps its flag and its saved patterns.
void install (PatternEngine& engine, const PatternData& live, const std::optional<PatternData>& base = std::nullopt, int libraryIndex = -1)
{
    const Lock hold (engine.lock);
    engine.applyPattern (live, base, libraryIndex, false);
}

Marks editedSteps (PatternEngine& engine)
{
    const Lock hold (engine.lock);
    return engine.editedSteps;
}

// Compares the stored fields instead of the row text, because formatRow leaves out the chance and
// two rows with equal text can still differ.
bool sameRow (const RowPattern& a, const RowPattern& b)
{
    return a.velocity == b.velocity && a.chance == b.chance && a.subHits == b.subHits && a.length == b.length;
}

bool sameRows (const PatternEngine::RowMap& a, const PatternEngine::RowMap& b)
{
    // The size test has to come first: std::equal with three iterators would read past the end of
    // b if b had fewer rows.
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [] (const auto& x, const auto& y)
                                               { return x.first == y.first && sameRow (x.second, y.second); });
}

/** Everything the fill switch may touch. */
struct EngineState
{
    PatternEngine::RowMap liveRows, baseRows;
    PatternEngine::MaskMap liveMasks, baseMasks;
    PatternEngine::ClockDivisionMap liveDivisions, baseDivisions;
    // The two kinds of mark are kept apart: edited holds live hits that the base lacks, fill holds
    // hits that the variation added or altered.
    Marks edited, fill;
    std::string name, section;
    int libraryIndex = 0, repeatCount = 0;
    // For the saved patterns only their presence is recorded, so differenceOf cannot notice
    // changed contents. Tests that care about the contents compare fillSavedLive and fillSavedBase
    // directly.
    bool fillActive = false, hasSavedLive = false, hasSavedBase = false;
};

// Copies everything under a single hold of the lock, so that the fields belong to the same moment
// and can be compared after the engine has moved on.
EngineState stateOf (PatternEngine& engine)
{
    const Lock hold (engine.lock);
    // The values are matched to the members of EngineState by position. Exchanging two of the same
    // type, such as the live and base rows, would still compile and would make the comparisons
    // wrong.
    return {engine.liveRows, engine.baseRows, engine.liveVariantMasks, engine.baseVariantMasks, engine.liveClockDivisions,
            engine.baseClockDivisions, engine.editedSteps, engine.fillSteps, engine.patternName, engine.patternSection,
            engine.libraryIndex, engine.repeatCount, engine.fillActive, engine.fillSavedLive.has_value(), engine.fillSavedBase.has_value()};
}

/** The first difference between two engine states, empty when there is none. */
std::string differenceOf (const EngineState& a, const EngineState& b)
{
    // Each field is paired with whether it matches, so that a failed EXPECT_EQ against "" prints
    // the name of the first field that differs.
    const std::vector<std::pair<std::string, bool>> fields = {
        {"live rows", sameRows (a.liveRows, b.liveRows)},
        {"base rows", sameRows (a.baseRows, b.baseRows)},
        {"live masks", a.liveMasks == b.liveMasks},
        {"base masks", a.baseMasks == b.baseMasks},
        {"live clock divisions", a.liveDivisions == b.liveDivisions},
        {"base clock divisions", a.baseDivisions == b.baseDivisions},
        {"edited steps", a.edited == b.edited},
        {"fill steps", a.fill == b.fill},
        {"name", a.name == b.name},
        {"section", a.section == b.section},
        {"library index", a.libraryIndex == b.libraryIndex},
        {"repeat count", a.repeatCount == b.repeatCount},
        {"fill state", a.fillActive == b.fillActive && a.hasSavedLive == b.hasSavedLive && a.hasSavedBase == b.hasSavedBase},
    };
    for (const auto& [field, same] : fields)
        if (!same)
            return field;
    return {};
}

// The texts come back padded to the row's length: a row installed as "x" reads as an x followed by
// 15 dots. Expected values must therefore be written in full.
std::map<Instrument, std::string> liveTexts (PatternEngine& engine)
{
    const Lock hold (engine.lock);
    std::map<Instrument, std::string> texts;
    for (const auto& [row, data] : engine.liveRows)
        texts[row] = formatRow (data);
    return texts;
}

/** The marks recomputation would give: live hits where the base row has none. */
Marks hitsWithoutBaseHits (const PatternEngine::RowMap& live, const PatternEngine::RowMap& base)
{
    Marks marks;
    for (const auto& [row, data] : live)
        for (int i = 0; i < std::min (data.length, RowPattern::maxSteps); ++i)
        {
            // A missing base row and a step past the base row's end both count as silent there, so
            // a live hit in either place is marked.
            const auto b = base.find (row);
            const bool baseHit = b != base.end() && i < b->second.length && b->second.velocity[(size_t)i] > 0;
            // The row's entry is created only when a hit is found. A row without marks is thus
            // absent instead of holding an empty set, which matters because the result is compared
            // with editedSteps by equality.
            if (data.velocity[(size_t)i] > 0 && !baseHit)
                marks[row].insert (i);
        }
    return marks;
}
} // namespace

// Without rows, switching on is refused and leaves the state untouched, while switching off
// reports success even though the fill was never on.
TEST (PatternEngineFill, ANewEngineHasNothingToVary)
{
    PatternEngine engine;
    const auto before = stateOf (engine);

    EXPECT_FALSE (engine.hasActiveRows());
    EXPECT_FALSE (engine.setFillMode (true));
    EXPECT_EQ (differenceOf (stateOf (engine), before), "");

    EXPECT_TRUE (engine.setFillMode (false));
    EXPECT_EQ (differenceOf (stateOf (engine), before), "");

    // Calls generateFill itself with an empty pattern: it has to refuse as well, and must not
    // leave a saved pattern behind.
    const Lock hold (engine.lock);
    EXPECT_FALSE (engine.generateFill (engine.buildPattern ("Init", "", {}, {}, {}), {}));
    EXPECT_FALSE (engine.fillSavedLive.has_value());
}

// The variations are those derived by hand in the chaos variation tests: Four on the Floor ratchets
// the kick at 12 (a g a: same first velocity, new sub-hits), adds snare ghosts at 11 and 15 and
// removes the hat at 14.
TEST (PatternEngineFill, SwitchingOnInstallsTheVariationWithItsMarks)
{
    PatternEngine engine;
    auto loaded = pattern ("Four on the Floor", {{BD, "a...a...a...a..."}, {SN, "....a.......a..."}, {CH, "..x...x...x...x."}});
    loaded.repeatCount = 3;
    install (engine, loaded, std::nullopt, 7);

    // Built before the switch, because afterwards the live and base rows hold the variation and
    // the originals exist only in the saved patterns.
    PatternData builtLive, builtBase;
    {
        const Lock hold (engine.lock);
        builtLive = engine.buildPattern (engine.patternName, engine.patternSection, engine.liveRows, engine.liveVariantMasks, engine.liveClockDivisions);
        builtBase = engine.buildPattern (engine.patternName, engine.patternSection, engine.baseRows, engine.baseVariantMasks, engine.baseClockDivisions);
    }
    const auto before = stateOf (engine);

    ASSERT_TRUE (engine.setFillMode (true));

    const std::map<Instrument, std::string> varied = {{BD, "a...a...a...[aga]..."}, {SN, "....a......ga..g"}, {CH, "..x...x...x....."}};
    EXPECT_EQ (liveTexts (engine), varied);

    auto state = stateOf (engine);
    EXPECT_TRUE (state.fillActive);
    // The hat lost its hit at 14 but has no fill mark, since marks are set only where a hit
    // sounds. The kick at 12 is marked although its velocity is the same, because its sub-hits
    // changed.
    EXPECT_EQ (state.fill, (Marks{{BD, {12}}, {SN, {11, 15}}}));
    // The base is varied along with the live rows, so the new snare hits at 11 and 15 exist in
    // both and do not count as edits.
    EXPECT_TRUE (state.edited.empty());
    EXPECT_EQ (state.name, "Four on the Floor - Chaos");
    EXPECT_EQ (state.section, "Basic Patterns");
    EXPECT_EQ (state.libraryIndex, 7);
    EXPECT_EQ (state.repeatCount, 3);
    EXPECT_EQ (state.liveMasks, before.liveMasks);
    EXPECT_TRUE (sameRows (state.baseRows, state.liveRows));
    {
        const Lock hold (engine.lock);
        EXPECT_EQ (engine.fillSavedLive, builtLive);
        EXPECT_EQ (engine.fillSavedBase, builtBase);
    }
    EXPECT_TRUE (engine.hasActiveRows());

    // Switching on twice must not vary the variation or save it over the original; the second call
    // succeeds and changes nothing.
    EXPECT_TRUE (engine.setFillMode (true));
    EXPECT_EQ (differenceOf (stateOf (engine), state), "");

    EXPECT_TRUE (engine.setFillMode (false));
    EXPECT_EQ (differenceOf (stateOf (engine), before), "");

    ASSERT_TRUE (engine.setFillMode (true));
    EXPECT_EQ (differenceOf (stateOf (engine), state), "") << "the same pattern gives the same fill again";
}

// Backbeat from the chaos variation tests: the kick gets a soft hit at 14, the snare a ghost at 13
// and the hat loses 12 and 14. The base pattern has no hat row, so every varied hat hit stays an
// edit.
TEST (PatternEngineFill, EditsMadeBeforeTheFillStayMarked)
{
    PatternEngine engine;
    const auto live = pattern ("Backbeat", {{BD, "a.......a......."}, {SN, "....a.......a..."}, {CH, "a.x.a.x.a.x.a.x."}});
    auto base = live;
    // Only the base loses its hat, which makes the live hat row look like a user's edit from the
    // start.
    base.instruments.erase (CH);
    install (engine, live, base);

    const auto before = stateOf (engine);
    EXPECT_EQ (before.edited, (Marks{{CH, {0, 2, 4, 6, 8, 10, 12, 14}}}));

    ASSERT_TRUE (engine.setFillMode (true));
    EXPECT_EQ (liveTexts (engine), (std::map<Instrument, std::string>{{BD, "a.......a.....g."}, {SN, "....a.......ag.."}, {CH, "a.x.a.x.a.x....."}}));

    const auto state = stateOf (engine);
    // The hat's lost hits at 12 and 14 do not appear here, because a removed step gets no fill
    // mark.
    EXPECT_EQ (state.fill, (Marks{{BD, {14}}, {SN, {13}}}));
    // The marks at 12 and 14 are gone because those steps no longer sound. The other six stay, as
    // the varied base still has no hat row.
    EXPECT_EQ (state.edited, (Marks{{CH, {0, 2, 4, 6, 8, 10}}}));
    EXPECT_EQ (state.baseRows.count (CH), 0u);
    // The soft kick at 14 is written to the base too; otherwise it would show up as an edit.
    EXPECT_EQ (formatRow (state.baseRows.at (BD)), "a.......a.....g.");

    ASSERT_TRUE (engine.setFillMode (false));
    EXPECT_EQ (differenceOf (stateOf (engine), before), "");
}

TEST (PatternEngineFill, StepEditsDuringTheFillGoWithIt)
{
    PatternEngine engine;
    install (engine, pattern ("Backbeat", {{BD, "a.......a......."}, {SN, "....a.......a..."}}));
    const auto before = stateOf (engine);

    ASSERT_TRUE (engine.setFillMode (true));
    engine.setStepVelocity (BD, 2, 127);
    engine.adjustSubHits (SN, 4, 2);
    // The kick at 2 is marked because the varied base is silent there. The snare at 4 gained
    // sub-hits only, and the base has a hit on that step, so it gets no mark.
    EXPECT_EQ (editedSteps (engine), (Marks{{BD, {2}}}));

    ASSERT_TRUE (engine.setFillMode (false));
    // Switching off puts the saved patterns back, so both edits made to the variation disappear
    // with it.
    EXPECT_EQ (differenceOf (stateOf (engine), before), "");
}

TEST (PatternEngineFill, LoadingAPatternWhileTheFillIsOn)
{
    PatternEngine engine;
    install (engine, pattern ("Backbeat", {{BD, "a.......a......."}}));
    ASSERT_TRUE (engine.setFillMode (true));

    // A pattern with rows becomes the saved pattern and is varied afresh.
    const auto next = pattern ("Four on the Floor", {{BD, "a...a...a...a..."}, {SN, "....a.......a..."}});
    engine.loadPattern (next);
    {
        const Lock hold (engine.lock);
        // loadPattern keeps the fill on: the new pattern replaces the saved one unvaried, and the
        // live rows, name and fill marks come from a new variation of it.
        EXPECT_TRUE (engine.fillActive);
        ASSERT_TRUE (engine.fillSavedLive.has_value());
        EXPECT_EQ (engine.fillSavedLive->name, "Four on the Floor");
        EXPECT_EQ (engine.fillSavedLive->instruments, next.instruments);
        EXPECT_EQ (engine.patternName, "Four on the Floor - Chaos");
        EXPECT_EQ (engine.fillSteps, (Marks{{BD, {12}}, {SN, {11, 15}}}));
    }
    EXPECT_EQ (liveTexts (engine).at (BD), "a...a...a...[aga]...");

    ASSERT_TRUE (engine.setFillMode (false));
    // The texts can be compared directly because both rows of the new pattern were written with
    // all 16 steps.
    EXPECT_EQ (liveTexts (engine), next.instruments);
    EXPECT_EQ (stateOf (engine).name, "Four on the Floor");

    // Refreshing with a pattern without rows switches the fill off.
    ASSERT_TRUE (engine.setFillMode (true));
    // There is nothing to vary here, so the fill cannot stay on. The flag, both saved patterns and
    // the fill marks have to go together, or a later switch-off could bring back the previous
    // pattern.
    engine.loadPattern (pattern ("Empty", {}));
    const auto state = stateOf (engine);
    EXPECT_FALSE (state.fillActive);
    EXPECT_FALSE (state.hasSavedLive);
    EXPECT_FALSE (state.hasSavedBase);
    EXPECT_TRUE (state.fill.empty());
    EXPECT_EQ (state.name, "Empty");

    // Without the refresh the fill state is left alone.
    install (engine, next);
    ASSERT_TRUE (engine.setFillMode (true));
    install (engine, pattern ("Plain", {{SN, "x"}}));
    // The flag is still set although the live snare is now the plain, padded "x" and not a
    // variation.
    EXPECT_TRUE (stateOf (engine).fillActive);
    EXPECT_EQ (liveTexts (engine).at (SN), "x...............");
}

TEST (PatternEngineFill, HasActiveRowsAnswersForTheSavedPattern)
{
    PatternEngine engine;
    install (engine, pattern ("Backbeat", {{BD, "a.......a......."}}));
    EXPECT_TRUE (engine.hasActiveRows());
    ASSERT_TRUE (engine.setFillMode (true));

    {
        const Lock hold (engine.lock);
        // Emptying the live rows must not change the answer, because while the fill is on it is
        // taken from the saved pattern.
        engine.liveRows.clear();
    }
    EXPECT_TRUE (engine.hasActiveRows());

    {
        const Lock hold (engine.lock);
        // With the saved rows gone as well, there is nothing left that could be varied.
        engine.fillSavedLive->instruments.clear();
    }
    EXPECT_FALSE (engine.hasActiveRows());
}

// The fill's rules checked through the engine for every factory pattern, as loaded and with an
// edit made before the fill.
TEST (PatternEngineFill, EveryLibraryPatternSwitchesOnAndBackOff)
{
    struct Case
    {
        PatternData savedLive;
        // Snapshots in the order they are taken: before switching on, while on, after switching
        // off, and after switching on once more.
        EngineState before, during, after, again;
    };

    using Check = std::function<bool (const Case&)>;

    // A missing row or a step past the row's end counts as silent, so the rules can ask about a
    // step without checking the row first.
    auto hit = [] (const PatternEngine::RowMap& rows, Instrument row, int step)
    {
        const auto r = rows.find (row);
        return r != rows.end() && step < r->second.length && r->second.velocity[(size_t)step] > 0;
    };

    // Each rule is a sentence paired with a predicate on the snapshots. The sentence becomes the
    // failure message, and a new rule needs only another entry here.
    const std::vector<std::pair<std::string, Check>> rules = {
        {"the fill is on with the pattern from before saved", [] (const Case& c)
         { return c.during.fillActive && c.during.hasSavedLive && c.during.hasSavedBase; }},
        {"the name ends in \" - Chaos\"", [] (const Case& c)
         { return juce::String (c.during.name).endsWith (" - Chaos"); }},
        {"the library index, repeat count and section stay", [] (const Case& c)
         { return c.during.libraryIndex == c.before.libraryIndex && c.during.repeatCount == c.before.repeatCount && c.during.section == c.before.section; }},
        {"the variation keeps the rows and their lengths",
         [] (const Case& c)
         {
             if (c.during.liveRows.size() != c.before.liveRows.size())
                 return false;
             for (const auto& [row, data] : c.before.liveRows)
                 if (c.during.liveRows.count (row) == 0 || c.during.liveRows.at (row).length != data.length)
                     return false;
             return true;
         }},
        {"fill marks lie on hits of the variation, never on removed steps",
         [&] (const Case& c)
         {
             for (const auto& [row, steps] : c.during.fill)
                 for (auto step : steps)
                     if (!hit (c.during.liveRows, row, step))
                         return false;
             return true;
         }},
        {"every hit the variation added, ratcheted or softened is marked",
         [&] (const Case& c)
         {
             for (const auto& [row, data] : c.during.liveRows)
             {
                 const auto source = c.before.liveRows.at (row);
                 for (int i = 0; i < data.length; ++i)
                 {
                     const auto s = (size_t)i;
                     // Either difference counts. A kick at 12 going from a to [aga] keeps velocity
                     // 127 and changes only its sub-hits, while a softened hit changes its
                     // velocity.
                     const bool changed = data.velocity[s] != source.velocity[s] || data.subHits[s] != source.subHits[s];
                     const bool marked = c.during.fill.count (row) != 0 && c.during.fill.at (row).count (i) != 0;
                     // Only sounding steps are judged, because a removed hit has changed but must
                     // stay unmarked. On a sounding step both mistakes fail: a change without a
                     // mark, and a mark without a change.
                     if (data.velocity[s] > 0 && changed != marked)
                         return false;
                 }
             }
             return true;
         }},
        {"edit marks are the live hits the base lacks", [] (const Case& c)
         { return c.during.edited == hitsWithoutBaseHits (c.during.liveRows, c.during.baseRows); }},
        {"switching off brings back the state from before", [] (const Case& c)
         { return differenceOf (c.after, c.before).empty(); }},
        {"switching on again gives the same fill", [] (const Case& c)
         { return differenceOf (c.again, c.during).empty(); }},
    };

    PatternEngine engine;
    std::vector<PatternData> library;
    {
        const Lock hold (engine.lock);
        // The library is copied so that the loop can read it without the lock, which the engine
        // calls below need released.
        library = engine.library;
    }

    std::map<std::string, int> failures;
    int casesChecked = 0;

    for (size_t index = 0; index < library.size(); ++index)
    {
        for (bool edited : {false, true})
        {
            const auto& source = library[index];
            {
                const Lock hold (engine.lock);
                // The final true asks for the refresh that install leaves out, and the index is
                // passed so that the rules can check that it survives the fill.
                engine.applyPattern (source, std::nullopt, (int)index, true);
            }
            if (edited)
            {
                // Toggled, so that the edit can be written as step text (a new velocity on a
                // ratchet could not).
                const auto row = source.instruments.begin()->first;
                engine.setStepVelocity (row, 13, engine.getRow (row).velocity[13] > 0 ? 0 : 127);
            }

            Case c;
            c.before = stateOf (engine);
            // Only a pattern without rows may refuse the fill. It is skipped and not counted,
            // since there are no further snapshots to check.
            if (!engine.setFillMode (true))
            {
                EXPECT_TRUE (source.instruments.empty()) << source.name;
                continue;
            }
            c.during = stateOf (engine);
            EXPECT_TRUE (engine.setFillMode (false));
            c.after = stateOf (engine);
            EXPECT_TRUE (engine.setFillMode (true));
            c.again = stateOf (engine);
            // The fill must be off before the next pattern is applied. Otherwise the refresh would
            // vary that pattern at once, and its "before" snapshot would already be a variation.
            EXPECT_TRUE (engine.setFillMode (false));

            ++casesChecked;
            for (const auto& [rule, check] : rules)
                if (!check (c) && failures[rule]++ < 3)
                    ADD_FAILURE() << rule << ": " << source.section << " / " << source.name << (edited ? " (edited)" : "");
        }
    }

    // Two cases, unedited and edited, for each of 204 patterns with rows. The fixed number catches
    // a loop that checks too little, and has to change when patterns are added or removed.
    EXPECT_EQ (casesChecked, 408);
}

TEST (PatternEngineEditing, GetRowCopiesTheLiveRow)
{
    PatternEngine engine;
    // A bracketed group is one step, so the text gives four steps plus 16 dots, 20 in all.
    auto loaded = pattern ("P", {{SN, "x..[gx]" + std::string (16, '.')}});
    loaded.probabilities[SN] = std::vector<int> (20, 100);
    // Step 1 is silent, which shows that a chance is kept even where there is no hit.
    loaded.probabilities[SN][1] = 35;
    install (engine, loaded);

    const auto row = engine.getRow (SN);
    EXPECT_EQ (row.length, 20);
    EXPECT_EQ (formatRow (row), "x..[gx]................");
    EXPECT_EQ (row.chance[1], 35);

    // BD is a valid row that was not loaded, while 6 and -1 lie outside the six rows. All three
    // give a default row.
    for (int absent : {(int)BD, 6, -1})
    {
        const auto empty = engine.getRow (absent);
        EXPECT_TRUE (sameRow (empty, RowPattern())) << absent;
    }
}

TEST (PatternEngineEditing, SetStepVelocityMarksHitsTheBaseLacks)
{
    struct Case
    {
        std::string what, live, base;
        int step, velocity;
        int expectedVelocity;
        std::vector<int> expectedSubHits;
        bool marked;
    };

    // In the row text g, x and a mean velocities 70, 110 and 127. Setting a step changes its
    // velocity alone: [gx] set to 127 keeps the sub-hits {70, 110}. Clearing also empties the
    // sub-hits, and so does a new hit on the silent group [..]. A negative value is stored as 0,
    // whereas 300 is stored as it is. A mark appears only if the step sounds and the base is
    // silent there.
    const std::vector<Case> cases = {
        {"a new hit", "................", "................", 3, 100, 100, {}, true},
        {"clearing drops the mark and the ratchet", "...[gxa]", "................", 3, 0, 0, {}, false},
        {"a negative velocity clears", "...x", "................", 3, -5, 0, {}, false},
        {"a hit where the base has one", "...x", "...x", 3, 70, 70, {}, false},
        {"a ratchet keeps its sub-hits", "...[gx]", "...[gx]", 3, 127, 127, {70, 110}, false},
        {"no clamping", "................", "................", 3, 300, 300, {}, true},
        {"a silent group is not a ratchet of the new hit", "...[..]", "................", 3, 110, 110, {}, true},
    };

    for (const auto& c : cases)
    {
        PatternEngine engine;
        install (engine, pattern ("P", {{SN, c.live}}), pattern ("P", {{SN, c.base}}));

        engine.setStepVelocity (SN, c.step, c.velocity);

        const auto row = engine.getRow (SN);
        EXPECT_EQ (row.velocity[(size_t)c.step], c.expectedVelocity) << c.what;
        EXPECT_EQ (row.subHits[(size_t)c.step], c.expectedSubHits) << c.what;
        const auto marks = editedSteps (engine);
        EXPECT_EQ (marks.count (SN) != 0 && marks.at (SN).count (c.step) != 0, c.marked) << c.what;
    }
}

TEST (PatternEngineEditing, StepEditsOutsideTheRowOnlyCreateIt)
{
    PatternEngine engine;
    install (engine, pattern ("P", {{SN, "x"}}));

    // A row created here has 16 steps, so -1 lies before it and the other steps lie past its end.
    for (int step : {-1, 16, 31, 32, 40})
    {
        engine.setStepVelocity (BD, step, 110);
        // Setting and adjusting create a missing row even when the step is then ignored, whereas
        // revertStep leaves the row absent.
        engine.adjustSubHits (D1, step, 2);
        EXPECT_FALSE (engine.revertStep (D2, step));
    }

    const auto state = stateOf (engine);
    for (auto row : {BD, D1})
    {
        ASSERT_EQ (state.liveRows.count (row), 1u) << instrumentCode (row);
        EXPECT_TRUE (sameRow (state.liveRows.at (row), RowPattern())) << instrumentCode (row);
    }
    EXPECT_EQ (state.liveRows.count (D2), 0u) << "the row only differs from the base inside the row";
    EXPECT_TRUE (state.edited.empty());

    // Row indices outside the six rows are ignored.
    engine.setStepVelocity (6, 0, 110);
    engine.adjustSubHits (-1, 0, 1);
    EXPECT_FALSE (engine.revertStep (7, 0));
    // SN from the install plus BD and D1 created above; the calls with row indices 6, -1 and 7
    // added nothing.
    EXPECT_EQ (stateOf (engine).liveRows.size(), 3u);

    // A new row has 16 steps: step 15 is in it.
    engine.setStepVelocity (CH, 15, 110);
    EXPECT_EQ (formatRow (engine.getRow (CH)), "...............x");
    EXPECT_EQ (editedSteps (engine), (Marks{{CH, {15}}}));
}

// An empty step or a silent group counts as 0 sub-hits, a plain hit as 1 and a ratchet as its
// number of entries. The delta is added and the sum kept between 0 and 9. A result of 0 clears the
// step, 1 is a plain hit with no sub-hit list, and more is a ratchet. For example, [ag] with +1
// goes from 2 to 3 entries and becomes {127, 70, 127}.
TEST (PatternEngineEditing, AdjustSubHitsCountsUpToNine)
{
    struct Case
    {
        std::string what, live;
        int delta;
        int expectedVelocity;
        std::vector<int> expectedSubHits;
    };

    const std::vector<int> nine (9, 110);
    // The two extreme deltas matter because adding INT_MAX to a count of 1 does not fit in an int,
    // so the sum has to be limited without overflowing.
    const std::vector<Case> cases = {
        {"+1 on an empty step: a plain hit of 110", ".", 1, 110, {}},
        {"+2 on an empty step", ".", 2, 110, {110, 110}},
        {"+1 on a plain hit doubles it", "g", 1, 70, {70, 70}},
        {"new entries take the step's velocity", "[ag]", 1, 127, {127, 70, 127}},
        {"+20 on a hit gives nine", "x", 20, 110, nine},
        {"+1 on nine stays nine", "9", 1, 110, nine},
        {"-1 on a plain hit clears the step", "x", -1, 0, {}},
        {"-1 on a ratchet of three drops the last", "[gxa]", -1, 70, {70, 110}},
        {"-1 on a ratchet of two leaves a plain hit", "[ax]", -1, 127, {}},
        {"-5 on a ratchet of three clears the step", "[gxa]", -5, 0, {}},
        {"0 on an empty step leaves it empty", ".", 0, 0, {}},
        {"+1 on a silent group starts a plain hit", "[..]", 1, 110, {}},
        {"+2 on a silent group starts a ratchet of 110", "[..]", 2, 110, {110, 110}},
        {"the largest delta", "x", INT_MAX, 110, nine},
        {"the smallest delta", "[gx]", INT_MIN, 0, {}},
    };

    for (const auto& c : cases)
    {
        PatternEngine engine;
        install (engine, pattern ("P", {{OH, c.live}}), pattern ("P", {{OH, "."}}));

        engine.adjustSubHits (OH, 0, c.delta);

        const auto row = engine.getRow (OH);
        EXPECT_EQ (row.velocity[0], c.expectedVelocity) << c.what;
        EXPECT_EQ (row.subHits[0], c.expectedSubHits) << c.what;
        // The base is silent at step 0, so the mark must be there exactly when the step still
        // sounds after the change.
        EXPECT_EQ (editedSteps (engine) == (Marks{{OH, {0}}}), c.expectedVelocity > 0) << c.what;
    }
}

TEST (PatternEngineEditing, AdjustSubHitsLeavesMarksWhereTheBaseHasAHit)
{
    for (bool markedBefore : {false, true})
    {
        PatternEngine engine;
        install (engine, pattern ("P", {{SN, "....x"}}));
        if (markedBefore)
        {
            // The base equals the live row here, so the engine would not set this mark itself. It
            // is planted to show that adjusting neither adds nor removes marks while the hit
            // remains.
            const Lock hold (engine.lock);
            engine.editedSteps[SN] = {4};
        }
        const auto before = editedSteps (engine);

        engine.adjustSubHits (SN, 4, 1);
        EXPECT_EQ (editedSteps (engine), before) << markedBefore;
        engine.adjustSubHits (SN, 4, -1);
        EXPECT_EQ (editedSteps (engine), before) << markedBefore;

        // The two calls before went from one to two sub-hits and back. This one goes from one to
        // none, which silences the step and drops even the planted mark.
        engine.adjustSubHits (SN, 4, -1);
        EXPECT_TRUE (editedSteps (engine).empty()) << markedBefore;
    }
}

TEST (PatternEngineEditing, RevertStepBringsBackTheBaseStep)
{
    struct Case
    {
        std::string what;
        std::optional<std::string> live, base; // none: the row is absent
        int step;
        bool changed;
        std::string expectedLive; // empty: no live row afterwards
    };

    // The result says whether the live step had to change. [x] and x count as the same step, so
    // reverting one to the other reports false. In the case of step 20 the base has 21 steps and
    // the live row only 16: the row is not lengthened, although the base has a hit there.
    const std::vector<Case> cases = {
        {"an added hit goes", "...x", "....", 3, true, "................"},
        {"a ratchet goes back to the plain hit", "...[gx]", "...x", 3, true, "...x............"},
        {"a removed ratchet comes back", "....", "...[gxa]", 3, true, "...[gxa]............"},
        {"one sub-hit entry equals none", "...x", "...[x]", 3, false, "...x............"},
        {"without a base row the step is cleared", "...x", std::nullopt, 3, true, "................"},
        {"an absent live row is created from the base", std::nullopt, "...x", 3, true, "...x............"},
        {"an absent live row stays absent where both are empty", std::nullopt, "...x", 2, false, ""},
        {"a step beyond the live row", "x", "x" + std::string (19, '.') + "a", 20, false, "x..............."},
        {"a step above 31", "...x", "....", 40, false, "...x............"},
        {"a negative step", "...x", "....", -1, false, "...x............"},
    };

    for (const auto& c : cases)
    {
        // The BD row is in both patterns and keeps them from being empty when the snare row is
        // left out.
        auto live = pattern ("P", {{BD, "x"}});
        auto base = live;
        if (c.live)
            live.instruments[SN] = *c.live;
        if (c.base)
            base.instruments[SN] = *c.base;

        PatternEngine engine;
        install (engine, live, base);

        EXPECT_EQ (engine.revertStep (SN, c.step), c.changed) << c.what;

        const auto state = stateOf (engine);
        if (c.expectedLive.empty())
        {
            EXPECT_EQ (state.liveRows.count (SN), 0u) << c.what;
            continue;
        }
        ASSERT_EQ (state.liveRows.count (SN), 1u) << c.what;
        EXPECT_EQ (formatRow (state.liveRows.at (SN)), c.expectedLive) << c.what;
        // Marks are compared only after a change, because a revert that finds nothing to do leaves
        // the marks as they were.
        if (c.changed)
        {
            EXPECT_EQ (state.edited, hitsWithoutBaseHits (state.liveRows, state.baseRows)) << c.what;
        }
    }
}

TEST (PatternEngineEditing, RevertStepRestoresTheChanceAndDropsTheMark)
{
    PatternEngine engine;
    auto base = pattern ("P", {{CH, "x.x."}});
    base.probabilities[CH] = std::vector<int> (16, 100);
    base.probabilities[CH][2] = 40;
    install (engine, base, base);

    // Only the chance differs.
    {
        const Lock hold (engine.lock);
        // The chance is set on the row directly, so that velocity and sub-hits still equal the
        // base and only the chance can make revertStep report a change.
        engine.liveRows[CH].chance[2] = 85;
    }
    EXPECT_TRUE (engine.revertStep (CH, 2));
    EXPECT_EQ (engine.getRow (CH).chance[2], 40);
    // The first revert made the step equal to its base, so a second one has nothing to do.
    EXPECT_FALSE (engine.revertStep (CH, 2));

    // A chance on a step the base lacks is reset to 100 with the hit.
    engine.setStepVelocity (CH, 1, 127);
    {
        const Lock hold (engine.lock);
        engine.liveRows[CH].chance[1] = 5;
    }
    EXPECT_EQ (editedSteps (engine), (Marks{{CH, {1}}}));
    EXPECT_TRUE (engine.revertStep (CH, 1));
    EXPECT_EQ (engine.getRow (CH).velocity[1], 0);
    EXPECT_EQ (engine.getRow (CH).chance[1], 100);
    EXPECT_TRUE (editedSteps (engine).empty());

    // A step that already matches keeps whatever mark it has.
    {
        const Lock hold (engine.lock);
        // The base has a hit at step 0, so this mark is planted by hand; revertStep returns early
        // and does not tidy it away.
        engine.editedSteps[CH] = {0};
    }
    EXPECT_FALSE (engine.revertStep (CH, 0));
    EXPECT_EQ (editedSteps (engine), (Marks{{CH, {0}}}));
}
