/*
 * Checks the song side of PatternEngine: finding a beat in a chain of sections, copying and
 * changing section settings, replacing the whole song, writing it as JSON, and reading it from a
 * second thread. Many cases put a hand-made song straight into engine.song through install, which
 * skips normalisation, so they show that the readers clamp and rename stored values themselves.
 * Other cases go through setProject or the setters, which may raise changeCounter or call
 * onSectionsChanged. Song, rows and clock divisions are shared between threads, so direct access
 * to them takes engine.lock first.
 */
#include "engine/PatternEngine.h"

#include "support/AllocationCounter.h"
#include "trovik/core/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>

using namespace SongMode;

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

// One hit is enough, since short row text is filled up to 16 steps: one pass lasts a bar of 4
// beats, so repeatCount 4 gives 16 beats. The count is stored as given, even out of range, which
// the clamping tests rely on.
Vexla::PatternData patternRepeating (int repeatCount, const std::string& name = "P")
{
    Vexla::PatternData p;
    p.name = name;
    p.instruments = {{Vexla::BD, "a"}};
    p.repeatCount = repeatCount;
    return p;
}

// Each entry of patternRepeats becomes one pattern of the chain, and an empty list makes a section
// without patterns. Speed and the other settings keep their defaults, so tests expect speed 2 in a
// section they left alone.
Section sectionOf (const juce::String& name, std::vector<int> patternRepeats, int repeatCount = 1)
{
    Section s;
    s.name = name;
    s.repeatCount = repeatCount;
    for (auto r : patternRepeats)
        s.sequence.push_back (patternRepeating (r));
    return s;
}

/** Installs the sections directly, as stored (not normalised), keeping the playback mode. */
void install (PatternEngine& engine, std::vector<Section> sections, int active = 0, std::optional<int> mode = std::nullopt)
{
    SectionedProject song;
    song.sections = std::move (sections);
    song.activeSectionIndex = active;
    // Held over both the read of the old mode and the swap, so no other thread can replace the
    // song in between. The mode must be read before engine.song is overwritten.
    const Lock hold (engine.lock);
    song.sectionPlaybackMode = mode.value_or (engine.song->sectionPlaybackMode);
    // The song is const once shared, so a change means swapping the pointer to a new one. Going
    // past setProject leaves changeCounter and onSectionsChanged alone, so a test can keep
    // counting across an install.
    engine.song = std::make_shared<const SectionedProject> (std::move (song));
}
} // namespace

TEST (PatternEngineSong, LocatesBeatsInTheSong)
{
    PatternEngine engine;
    install (engine, {sectionOf ("A", {4}), sectionOf ("B", {1, 1})}); // 16 and 8 beats

    struct Case
    {
        double ppq;
        int section;
        double start;
        double offset;
    };
    // One pass lasts 24 beats, and the start belongs to the pass that holds the beat. 30 wraps to
    // 6, inside A, whose second pass starts at 24. -2 wraps to 22, which is 6 beats into B; that
    // pass began at -24, so B starts at -24 + 16 = -8. 48 is the exact start of the third pass and
    // already belongs to A. Non-finite input finds no section.
    const Case cases[] = {
        {0.0, 0, 0.0, 0.0},
        {20.0, 1, 16.0, 4.0},
        {30.0, 0, 24.0, 6.0},
        {-2.0, 1, -8.0, 6.0},
        {23.999, 1, 16.0, 7.999},
        {48.0, 0, 48.0, 0.0},
        {NAN, -1, 0.0, 0.0},
        {INFINITY, -1, 0.0, 0.0},
    };

    for (const auto& c : cases)
    {
        auto position = engine.locateSongPosition (c.ppq);
        EXPECT_EQ (position.sectionIndex, c.section) << c.ppq;
        EXPECT_DOUBLE_EQ (position.sectionStartPpq, c.start) << c.ppq;
        // A tolerance is needed here because 23.999 - 16 is not exactly the double nearest to
        // 7.999.
        EXPECT_NEAR (position.offsetInSection, c.offset, 1e-9) << c.ppq;
    }

    // Empty chains last one bar per section repeat; clamped repeat counts count.
    install (engine, {sectionOf ("Empty", {}, 3), sectionOf ("Clamped", {0, 12}, 0)}); // 12 and (1 + 8) x 4 = 36
    // Empty covers beats 0 to 12, so 13 is one beat into Clamped, whose section repeat of 0 counts
    // as 1. The pass ends at 12 + 36 = 48: 47.5 is still Clamped, 48 is Empty again.
    auto position = engine.locateSongPosition (13.0);
    EXPECT_EQ (position.sectionIndex, 1);
    EXPECT_EQ (position.sectionStartPpq, 12.0);
    EXPECT_EQ (engine.locateSongPosition (47.5).sectionIndex, 1);
    EXPECT_EQ (engine.locateSongPosition (48.0).sectionIndex, 0);

    // Without sections there is no song length to wrap by, so even a finite beat must give -1.
    install (engine, {});
    EXPECT_EQ (engine.locateSongPosition (1.0).sectionIndex, -1);
}

TEST (PatternEngineSong, LocatesOffsetsInASection)
{
    PatternEngine engine;
    install (engine, {sectionOf ("A", {1, 3}, 2), sectionOf ("Empty", {})}); // 32 beats

    struct Case
    {
        int section;
        double offset;
        SectionPosition expected;
    };
    // Offsets wrap at the section length of 32, then at the 16 beats of the chain, which plays
    // twice. 23 leaves 7 after one chain; the first pattern takes 4 of those, so it is 3 beats
    // into the second. 40 wraps to 8 and -1 to 31. Sections without patterns, bad indices and NAN
    // give a default SectionPosition.
    const Case cases[] = {
        {0, 23.0, {1, 3.0, 12.0, 23.0, 32.0}},
        {0, 40.0, {1, 4.0, 12.0, 8.0, 32.0}},
        {0, 0.0, {0, 0.0, 4.0, 0.0, 32.0}},
        {0, 17.0, {0, 1.0, 4.0, 17.0, 32.0}},
        {0, -1.0, {1, 11.0, 12.0, 31.0, 32.0}},
        {1, 1.0, {}},
        {2, 1.0, {}},
        {-1, 1.0, {}},
        {0, NAN, {}},
    };

    for (const auto& c : cases)
    {
        auto p = engine.locateInSection (c.section, c.offset);
        EXPECT_EQ (p.patternIndex, c.expected.patternIndex) << c.section << " " << c.offset;
        EXPECT_EQ (p.offsetInPattern, c.expected.offsetInPattern) << c.offset;
        EXPECT_EQ (p.patternLength, c.expected.patternLength) << c.offset;
        EXPECT_EQ (p.offsetInSection, c.expected.offsetInSection) << c.offset;
        EXPECT_EQ (p.sectionLength, c.expected.sectionLength) << c.offset;
    }

    // After clamping, the patterns last 1 and 8 bars. The first covers beats 0 to 4, so offset 5
    // falls in the second, which is 32 beats long.
    install (engine, {sectionOf ("Clamped", {0, 12})});
    auto p = engine.locateInSection (0, 5.0);
    EXPECT_EQ (p.patternIndex, 1);
    EXPECT_EQ (p.patternLength, 32.0);
    EXPECT_EQ (p.sectionLength, 36.0);
}

TEST (PatternEngineSong, NamesAndSettingsOfSections)
{
    PatternEngine engine;
    // The name is trimmed before it is compared with Init, and the rule applies to the first
    // section alone: the second one below keeps Init.
    auto first = sectionOf (" Init ", {});
    first.speed = 7;
    first.humanize = 1.5f;
    first.drift = -1.0f;
    first.chaos = 0.25f;
    install (engine, {first, sectionOf ("Init", {})});

    EXPECT_EQ (engine.getSectionDisplayName (0), "Section 1");
    EXPECT_EQ (engine.getSectionDisplayName (1), "Init");
    EXPECT_EQ (engine.getSectionDisplayName (2), "");
    EXPECT_EQ (engine.getSectionDisplayName (-1), "");

    // The start values lie outside the range of each setting, so a failing call that wrote to its
    // outputs would show up.
    int speed = -9;
    float humanize = -9.0f, drift = -9.0f, chaos = -9.0f;
    EXPECT_FALSE (engine.getSectionSettings (2, speed, humanize, drift, chaos));
    EXPECT_EQ (speed, -9);
    ASSERT_TRUE (engine.getSectionSettings (0, speed, humanize, drift, chaos));
    // Stored values are limited on the way out: speed 7 to 4, humanize 1.5 to 1 and drift -1 to 0.
    // Chaos 0.25 is in range and passes unchanged.
    EXPECT_EQ (speed, 4);
    EXPECT_EQ (humanize, 1.0f);
    EXPECT_EQ (drift, 0.0f);
    EXPECT_EQ (chaos, 0.25f);

    install (engine, {sectionOf ("Only", {})});
    EXPECT_EQ (engine.getSectionDisplayName (1), "");
    // A song without sections still answers for index 0 as if it held one default section, so
    // callers get a name and speed 2. Its pattern list stays empty.
    install (engine, {});
    EXPECT_EQ (engine.getSectionDisplayName (0), "Section 1");
    EXPECT_EQ (engine.getSectionDisplayName (1), "");
    EXPECT_EQ (engine.getCurrentSectionIndex(), 0);
    EXPECT_TRUE (engine.getCurrentSectionPatterns().empty());
    EXPECT_EQ (engine.getCurrentSection().name, "Section 1");
    EXPECT_EQ (engine.getCurrentSection().speed, 2);
}

TEST (PatternEngineSong, CopiesTheCurrentSectionClamped)
{
    PatternEngine engine;
    auto second = sectionOf ("Init", {0, 12, 3}, 9);
    second.speed = -1;
    // Active index 7 is beyond the two sections and must read as the last one, 1. Repeat counts
    // are limited to 1 to 8 in the copies, for patterns and section alike.
    install (engine, {sectionOf ("Init", {2}), second}, 7);

    EXPECT_EQ (engine.getCurrentSectionIndex(), 1);

    auto chain = engine.getCurrentSectionPatterns();
    ASSERT_EQ (chain.size(), 3u);
    EXPECT_EQ (chain[0].repeatCount, 1);
    EXPECT_EQ (chain[1].repeatCount, 8);
    EXPECT_EQ (chain[2].repeatCount, 3);

    auto section = engine.getCurrentSection();
    EXPECT_EQ (section.name, "Init") << "only the first section's Init is renamed";
    EXPECT_EQ (section.repeatCount, 8);
    EXPECT_EQ (section.speed, 0);
    EXPECT_EQ (section.sequence[1].repeatCount, 8);

    Vexla::PatternData out;
    out.name = "untouched";
    // The chain holds patterns 0 to 2 and the song sections 0 and 1, so 3 and 2 are the first
    // indices past the end. A refused call must leave the caller's pattern as it was.
    EXPECT_FALSE (engine.getSectionPattern (1, 3, out));
    EXPECT_FALSE (engine.getSectionPattern (2, 0, out));
    EXPECT_FALSE (engine.getSectionPattern (-1, 0, out));
    EXPECT_EQ (out.name, "untouched");
    ASSERT_TRUE (engine.getSectionPattern (1, 1, out));
    EXPECT_EQ (out.repeatCount, 8);
    EXPECT_EQ (out.name, "P");

    install (engine, {sectionOf ("A", {})}, -4);
    EXPECT_EQ (engine.getCurrentSectionIndex(), 0);
}

TEST (PatternEngineSong, SetProjectSwapsTheSongAndTellsAboutNewNames)
{
    PatternEngine engine;
    int calls = 0;
    engine.onSectionsChanged = [&]
    { ++calls; };

    struct Step
    {
        std::vector<juce::String> names;
        int expectedCalls;
    };
    // The steps run on one engine, so each is compared with the song the step before it left. The
    // callback follows the normalised names, including their order, while changeCounter rises on
    // every call, even when the names stay the same.
    const Step steps[] = {
        {{"Section 1"}, 0}, // same names as the new engine's song
        {{"Section 1", "Chorus"}, 1},
        {{"Section 1", "Chorus"}, 1},
        {{"Section 1", "Bridge"}, 2},
        {{"Init", "Bridge"}, 2}, // normalised to "Section 1"
        {{"Bridge", "Section 1"}, 3},
    };

    std::uint64_t counter = engine.changeCounter;
    for (const auto& step : steps)
    {
        SectionedProject project;
        for (const auto& name : step.names)
            project.sections.push_back (sectionOf (name, {1}));
        // Past the end in every step, so the stored index must come down to the last section: 0
        // for one name, 1 for two.
        project.activeSectionIndex = 9;
        project.sectionPlaybackMode = advanceSectionsMode;

        engine.setProject (project);

        EXPECT_EQ (calls, step.expectedCalls);
        EXPECT_EQ (engine.changeCounter.load(), ++counter);

        const Lock hold (engine.lock);
        EXPECT_EQ (engine.song->activeSectionIndex, (int)step.names.size() - 1);
        EXPECT_EQ (engine.song->sectionPlaybackMode, advanceSectionsMode);
    }
}

TEST (PatternEngineSong, SectionSettingsChangeOnlyWhatDiffers)
{
    PatternEngine engine;
    int calls = 0;
    engine.onSectionsChanged = [&]
    { ++calls; };
    install (engine, {sectionOf ("Verse", {}), sectionOf ("Chorus", {})}, 1, advanceSectionsMode);

    const auto counter = engine.changeCounter.load();
    engine.setCurrentSectionSettings (3, 1.5f, -0.2f, 0.4f);
    EXPECT_EQ (engine.changeCounter.load(), counter + 1);
    // Input has to be clamped before it is compared with the song: 1.5 becomes 1.0, which is
    // already stored. Comparing the raw values would count a change on each repeated call.
    engine.setCurrentSectionSettings (3, 1.5f, -0.2f, 0.4f);
    EXPECT_EQ (engine.changeCounter.load(), counter + 1);
    {
        const Lock hold (engine.lock);
        const auto& chorus = engine.song->sections[1];
        EXPECT_EQ (chorus.speed, 3);
        EXPECT_EQ (chorus.humanize, 1.0f);
        EXPECT_EQ (chorus.drift, 0.0f);
        EXPECT_EQ (chorus.chaos, 0.4f);
        EXPECT_EQ (engine.song->sections[0].speed, 2);
    }
    // The section names did not change, so the callback stays silent although changeCounter rose.
    EXPECT_EQ (calls, 0);

    // A first section still named Init goes the general way: renamed, and the host is told.
    install (engine, {sectionOf (" Init", {}), sectionOf ("Chorus", {})}, 0);
    engine.setCurrentSectionSettings (1, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (engine.changeCounter.load(), counter + 2);
    const Lock hold (engine.lock);
    EXPECT_EQ (engine.song->sections[0].name, "Section 1");
    EXPECT_EQ (engine.song->sections[0].speed, 1);
    EXPECT_EQ (engine.song->sections[0].humanize, 0.5f);
    EXPECT_EQ (engine.song->sectionPlaybackMode, advanceSectionsMode) << "the playback mode survives the general path";
}

TEST (PatternEngineSong, SettingsOnASongWithoutSectionsCreateOne)
{
    PatternEngine engine;
    install (engine, {});
    // There is no section to edit here, so the setter has to create one and give it the settings
    // rather than drop them or index an empty list.
    engine.setCurrentSectionSettings (4, 0.1f, 0.2f, 0.3f);

    const Lock hold (engine.lock);
    ASSERT_EQ (engine.song->sections.size(), 1u);
    EXPECT_EQ (engine.song->sections[0].name, "Section 1");
    EXPECT_EQ (engine.song->sections[0].speed, 4);
    EXPECT_EQ (engine.song->sections[0].chaos, 0.3f);
}

TEST (PatternEngineSong, ClearsClockDivisions)
{
    PatternEngine engine;
    {
        const Lock hold (engine.lock);
        engine.liveClockDivisions = {{Vexla::BD, 1}};
        engine.baseClockDivisions = {{Vexla::SN, 5}};
    }
    // Called after the block above has released the lock, because juce::SpinLock is not
    // re-entrant. Both the live and the base divisions must go.
    engine.clearClockDivisions();
    const Lock hold (engine.lock);
    EXPECT_TRUE (engine.liveClockDivisions.empty());
    EXPECT_TRUE (engine.baseClockDivisions.empty());
}

TEST (PatternEngineSong, FreshEngineSongInPortableForm)
{
    PatternEngine engine;
    // Repeat counts of 1 are left out of the text; the 2 further down is written. The fresh Init
    // pattern has no rows, yet it is written with a BD row of 16 rests.
    EXPECT_EQ (trovik::json::toText (songToVar (engine), trovik::json::Layout::oneLine),
               R"({"activeSectionIndex": 0, "sectionPlaybackMode": "loopSection", "sections": [{"name": "Section 1", "speed": 2, "humanize": 0, "drift": 0, "chaos": 0, )"
               R"("sequence": [{"name": "Init", "instruments": {"BD": "................"}}]}]})");

    // Stored unnormalised on purpose: songToVar must itself bring active index 5 down to 0 and
    // rename the first section.
    install (engine, {sectionOf ("Init", {2})}, 5);
    auto song = songToVar (engine);
    EXPECT_EQ (song["activeSectionIndex"], juce::var (0));
    EXPECT_EQ (song["sections"][0]["name"], juce::var ("Section 1"));
    EXPECT_EQ (song["sections"][0]["sequence"][0]["repeatCount"], juce::var (2));
}

TEST (PatternEngineSong, AudioThreadReadsDoNotAllocate)
{
    PatternEngine engine;
    install (engine, {sectionOf ("A", {1, 3}, 2), sectionOf ("B", {2})});

    // Created after install, so the allocations of the setup are not counted.
    vexla::test::AllocationCounter counter;
    int speed = 0;
    float humanize = 0, drift = 0, chaos = 0;
    // The song lasts 32 + 8 = 40 beats, so the range covers negative beats and more than two
    // passes. The step of 0.37 lands at many places between whole beats.
    for (double ppq = -10.0; ppq < 100.0; ppq += 0.37)
    {
        auto index = engine.getCurrentSectionIndex();
        auto position = engine.locateSongPosition (ppq);
        engine.getSectionSettings (position.sectionIndex, speed, humanize, drift, chaos);
        engine.locateInSection (position.sectionIndex, position.offsetInSection);
        juce::ignoreUnused (index);
    }
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.frees(), 0u);
}

// Run under ThreadSanitizer (see the README) to prove the lock discipline; in a plain build it
// checks that the reads stay consistent while the song is replaced.
TEST (PatternEngineSong, AudioThreadReadsWhileTheEditorEdits)
{
    PatternEngine engine;
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};

    std::thread audio ([&]
                       {
                           int speed = 0;
                           float humanize = 0, drift = 0, chaos = 0;
                           Vexla::PatternData pattern;
                           double ppq = 0.0;
                           while (! stop.load())
                           {
                               auto index = engine.getCurrentSectionIndex();
                               auto position = engine.locateSongPosition (ppq);
                               // A finite beat misses only when the song has no sections. The
                               // fresh engine has one and the editor loop installs one to four, so
                               // -1 would mean a broken read.
                               if (position.sectionIndex < 0)
                                   ++badReads;
                               engine.getSectionSettings (index, speed, humanize, drift, chaos);
                               // The song may be replaced between two calls, so an index found a
                               // moment ago can be past the end by now. These calls must cope with
                               // that by giving a default position or returning false.
                               auto inSection = engine.locateInSection (position.sectionIndex, position.offsetInSection);
                               engine.getSectionPattern (position.sectionIndex, juce::jmax (0, inSection.patternIndex), pattern);
                               {
                                   // A section without patterns plays the edit engine's rows under its lock.
                                   const Lock hold (engine.lock);
                                   // Rows are filled up to at least 16 steps, so a shorter one
                                   // would have been seen half built.
                                   for (const auto& [row, data] : engine.liveRows)
                                       if (data.length < 16)
                                           ++badReads;
                               }
                               juce::ignoreUnused (engine.rowPreview[0].load(), engine.octaveOffset.load(), engine.changeCounter.load());
                               ppq += 0.25;
                           } });

    for (int i = 0; i < 300; ++i)
    {
        SectionedProject project;
        for (int s = 0; s <= i % 4; ++s)
            project.sections.push_back (sectionOf ("S" + juce::String (s), {1 + i % 3, 2}, 1 + s));
        engine.setProject (project);

        {
            // applyPattern is called with the lock already held, unlike loadPattern, setFillMode
            // and the song setters around it, which are called without it.
            const Lock hold (engine.lock);
            engine.applyPattern (patternRepeating (1 + i % 8, "Edit"), std::nullopt, i % 5, true);
        }
        engine.setFillMode (i % 3 != 0);
        engine.setCurrentSectionSettings (i % 5, 0.5f, 0.1f, 0.2f);
        engine.loadPattern (patternRepeating (2));
        engine.setFillMode (i % 2 == 0);
        engine.rowPreview[i % 6] = i;
        engine.octaveOffset = i % 9 - 4;
    }

    // The thread uses the engine and both atomics by reference, so it must be stopped and joined
    // before the final count is read and before they go out of scope.
    stop = true;
    audio.join();
    EXPECT_EQ (badReads.load(), 0);
}
