/*
 * Pins how a drum row becomes note events for export: which ticks a hit covers, and which note,
 * channel and velocity it carries. The first tests call layoutRowExportEvents on a row parsed from
 * text; the later ones load a pattern into a PatternEngine and go through renderRowExportEvents,
 * so the same layout rules are seen with the engine's own sounds and channels.
 * sortAndMergeExportEvents then orders the collected events and joins duplicates. Events are
 * compared as text made by describe, so a failing check prints the whole list.
 */
#include "engine/ExportNoteEvent.h"
#include "engine/Instrument.h"
#include "engine/PatternEngine.h"

#include <gtest/gtest.h>

using namespace Vexla;

namespace
{
// With 240 ticks to a step, step 4 starts at tick 960 and a repeat of 16 steps lasts 3840 ticks,
// which is the start tick that the second-repeat cases pass in.
constexpr int ticksPerStep = 240;

std::vector<ExportNoteEvent> layout (const std::string& text, int row = BD, std::vector<int> notes = {36}, int channel = 10,
                                     int octave = 0, int startTick = 0)
{
    std::vector<ExportNoteEvent> events;
    layoutRowExportEvents (parseRow (text), row, notes, channel, octave, ticksPerStep, startTick, events);
    return events;
}

// Keeps the events in vector order, so a wrong order fails a comparison just as a wrong value
// does. An empty list gives an empty text.
std::string describe (const std::vector<ExportNoteEvent>& events)
{
    std::string text;
    for (const auto& e : events)
        text += "{" + std::to_string (e.startTick) + "-" + std::to_string (e.endTick) + " ch" + std::to_string (e.channel) + " n" + std::to_string (e.note) + " v" + std::to_string (e.velocity) + "}";
    return text;
}
} // namespace

TEST (ExportNoteEvent, HitsAndSubHitsCoverTheirTicks)
{
    struct Case
    {
        std::string what, text;
        int row, startTick;
        std::string expected;
    };

    // End ticks are inclusive: the step at 960 ends at 1199, one tick before the next step. A
    // group divides the step in whole ticks, so seven sub-hits get 240 / 7 = 34 each and the last
    // 2 ticks stay empty. Hat velocities are scaled by 0.85 and then rounded: 127 gives 107.95,
    // hence 108.
    const std::vector<Case> cases = {
        {"a hit on step 4", "....a", BD, 0, "{960-1199 ch10 n36 v127}"},
        {"the same hit in the second repeat", "....a", BD, 3840, "{4800-5039 ch10 n36 v127}"},
        {"three sub-hits share the step in 80 ticks", "[gxa]", BD, 0, "{0-79 ch10 n36 v70}{80-159 ch10 n36 v110}{160-239 ch10 n36 v127}"},
        {"seven sub-hits use 34 ticks each and leave the rest empty", "...7", BD, 0,
         "{720-753 ch10 n36 v110}{754-787 ch10 n36 v110}{788-821 ch10 n36 v110}{822-855 ch10 n36 v110}{856-889 ch10 n36 "
         "v110}{890-923 ch10 n36 v110}{924-957 ch10 n36 v110}"},
        {"a silent sub-hit keeps its place", "[x.x]", BD, 0, "{0-79 ch10 n36 v110}{160-239 ch10 n36 v110}"},
        {"a one-entry group is a plain hit", "[g]", BD, 0, "{0-239 ch10 n36 v70}"},
        {"steps past 16 follow the 16th", std::string (20, '.') + "x", BD, 0, "{4800-5039 ch10 n36 v110}"},
        {"an open hat of 127 sounds at 108", "a", OH, 0, "{0-239 ch10 n36 v108}"},
        {"a closed hat of 110 at 94 (93.5 to even)", "x", CH, 0, "{0-239 ch10 n36 v94}"},
        {"a closed hat sub-hit of 70 at 60 (59.5 to even)", "[gx]", CH, 0, "{0-119 ch10 n36 v60}{120-239 ch10 n36 v94}"},
        {"other rows keep their velocity", "gxa", D2, 0, "{0-239 ch10 n36 v70}{240-479 ch10 n36 v110}{480-719 ch10 n36 v127}"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (layout (c.text, c.row, {36}, 10, 0, c.startTick)), c.expected) << c.what;
}

TEST (ExportNoteEvent, ChancesDoNotMatterButVelocitiesStayInRange)
{
    auto row = parseRow ("x...");
    // The hit must still be in the expected text: the layout writes what the row holds and does
    // not apply the chance.
    row.chance[0] = 0;
    row.velocity[1] = 300;
    row.velocity[2] = 1;

    std::vector<ExportNoteEvent> events;
    layoutRowExportEvents (row, SN, {38}, 1, 0, ticksPerStep, 0, events);
    EXPECT_EQ (describe (events), "{0-239 ch1 n38 v110}{240-479 ch1 n38 v127}{480-719 ch1 n38 v1}");

    events.clear();
    // On a hat row the scaling comes before the limit: 300 * 0.85 = 255 is cut to 127, whereas
    // limiting first would end at 108. Velocity 1 becomes 0.85 and rounds back to 1; a 0 would
    // turn the note-on into a note-off in MIDI.
    layoutRowExportEvents (row, CH, {42}, 1, 0, ticksPerStep, 0, events);
    EXPECT_EQ (describe (events), "{0-239 ch1 n42 v94}{240-479 ch1 n42 v127}{480-719 ch1 n42 v1}");
}

TEST (ExportNoteEvent, NotesOctavesAndChannels)
{
    struct Case
    {
        std::vector<int> notes;
        int channel, octave;
        std::string expected;
    };

    // An octave adds 12 to each note and the sum is limited to 0..127: 120 + 12 becomes 127, 5 +
    // 12 is 17, and 5 - 12 becomes 0. Each listed note gives its own event in list order, so an
    // empty list gives none.
    const std::vector<Case> cases = {
        {{36, 35}, 10, 0, "{0-239 ch10 n36 v110}{0-239 ch10 n35 v110}"},
        {{36}, 10, 2, "{0-239 ch10 n60 v110}"},
        {{120, 5}, 10, 1, "{0-239 ch10 n127 v110}{0-239 ch10 n17 v110}"},
        {{5}, 10, -1, "{0-239 ch10 n0 v110}"},
        {{36}, 16, 0, "{0-239 ch16 n36 v110}"},
        {{36}, 1, 0, "{0-239 ch1 n36 v110}"},
        // Channel 0 would be written as status 0x8F (a note-off); anything outside 1..16 is 1.
        {{36}, 0, 0, "{0-239 ch1 n36 v110}"},
        {{36}, 17, 0, "{0-239 ch1 n36 v110}"},
        {{36}, -4, 0, "{0-239 ch1 n36 v110}"},
        {{}, 10, 0, ""},
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (layout ("x", BD, c.notes, c.channel, c.octave)), c.expected) << c.channel << " " << c.octave;
}

TEST (ExportNoteEvent, SortingMergesEventsOfOneTickChannelAndNote)
{
    // Events match on start tick, channel and note; the end tick does not count. The merged event
    // takes the latest end and the highest velocity, even from different events: channel 10, note
    // 36 has ends 79, 239 and 119 with velocities 70, 110 and 127, and becomes 0-239 v127.
    std::vector<ExportNoteEvent> events = {
        {240, 479, 10, 38, 110},
        {0, 239, 10, 42, 94},
        {0, 79, 10, 36, 70},
        {0, 239, 10, 36, 110},
        {0, 239, 9, 36, 127},
        {0, 119, 10, 36, 127},
        {240, 259, 10, 38, 127},
        {0, 239, 10, 42, 94},
    };

    sortAndMergeExportEvents (events);

    EXPECT_EQ (describe (events), "{0-239 ch9 n36 v127}{0-239 ch10 n36 v127}{0-239 ch10 n42 v94}{240-479 ch10 n38 v127}");

    // Two rows on the same note and channel at the same tick become one event.
    auto rows = layout ("x...[gx]", SN, {38}, 10);
    // Overlap alone does not merge. At tick 960 the first half of [gx] (960-1079) joins the full g
    // step and so ends at 1199, while the second half starts at 1080 and stays an event of its own
    // inside that span.
    const auto clap = layout ("a...g", D1, {38}, 10);
    rows.insert (rows.end(), clap.begin(), clap.end());
    sortAndMergeExportEvents (rows);
    EXPECT_EQ (describe (rows), "{0-239 ch10 n38 v127}{960-1199 ch10 n38 v70}{1080-1199 ch10 n38 v110}");

    std::vector<ExportNoteEvent> none;
    sortAndMergeExportEvents (none);
    EXPECT_TRUE (none.empty());
}

namespace
{
/** The events the engine's live rows render to, every row from the same start tick, sorted. */
std::string renderRows (PatternEngine& engine, std::initializer_list<int> rows, int startTick = 0)
{
    std::vector<ExportNoteEvent> events;
    // Rendering a row adds to the list, so one vector can collect all the rows before a single
    // sort and merge.
    for (auto row : rows)
        renderRowExportEvents (ticksPerStep, engine, row, startTick, events);
    sortAndMergeExportEvents (events);
    return describe (events);
}

void loadRows (PatternEngine& engine, std::map<Instrument, std::string> rows)
{
    PatternData pattern;
    pattern.name = "Export";
    pattern.instruments = std::move (rows);
    engine.loadPattern (pattern);
}

// Takes engine.lock itself. A juce::SpinLock is not re-entrant, so calling this while holding the
// lock would hang. Only a profile with the selected id is changed; without a match the call does
// nothing.
void setProfileChannel (PatternEngine& engine, int row, int channel)
{
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    for (auto& profile : engine.catalog.profiles)
        if (profile.id == engine.catalog.selectedId)
            profile.instruments[row].channel = channel;
}
} // namespace

TEST (ExportNoteEvent, RendersTheEnginesLiveRowsWithTheirSoundsAndChannels)
{
    PatternEngine engine;
    loadRows (engine, {{BD, "....a"}, {SN, "[gxa]"}, {CH, "x...[gx]"}});

    EXPECT_EQ (renderRows (engine, {BD, SN, CH}), "{0-79 ch10 n38 v70}{0-239 ch10 n42 v94}{80-159 ch10 n38 v110}{160-239 ch10 n38 v127}"
                                                  "{960-1199 ch10 n36 v127}{960-1079 ch10 n42 v60}{1080-1199 ch10 n42 v94}");
    EXPECT_EQ (renderRows (engine, {BD}, 3840), "{4800-5039 ch10 n36 v127}");

    engine.octaveOffset = -1;
    EXPECT_EQ (renderRows (engine, {BD}), "{960-1199 ch10 n24 v127}");
    engine.octaveOffset = 0;

    // Layered sounds each sound; a channel of 0 (a note-off status) or above 16 becomes 1.
    {
        // This scope has to end before setProfileChannel below, which takes the same lock.
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        engine.enableVariantsForNotes (engine.liveVariantMasks, BD, {35, 36});
    }
    setProfileChannel (engine, BD, 0);
    EXPECT_EQ (renderRows (engine, {BD}), "{960-1199 ch1 n35 v127}{960-1199 ch1 n36 v127}");
    setProfileChannel (engine, BD, 17);
    EXPECT_EQ (renderRows (engine, {BD}), "{960-1199 ch1 n35 v127}{960-1199 ch1 n36 v127}");
    setProfileChannel (engine, BD, 2);
    EXPECT_EQ (renderRows (engine, {BD}), "{960-1199 ch2 n35 v127}{960-1199 ch2 n36 v127}");

    // Absent rows and rows whose sounds are all off render nothing.
    EXPECT_EQ (renderRows (engine, {D1, OH, 6, -1}), "");
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        // SN keeps a mask of the same size with its sounds off, while CH loses its entry
        // altogether. A missing mask must count as no sound, not as the default sound.
        engine.liveVariantMasks[SN].assign (engine.liveVariantMasks[SN].size(), false);
        engine.liveVariantMasks.erase (CH);
    }
    EXPECT_EQ (renderRows (engine, {SN, CH}), "");
}

TEST (ExportNoteEvent, RowsOnTheSameNoteMergeAcrossRows)
{
    PatternEngine engine;
    loadRows (engine, {{SN, "x...[gx]"}, {D1, "a...g"}});
    {
        // Choosing note 39 replaces the sounds the rows had after loading; if it only added one,
        // note 38 would also show up in the expected text.
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        // Both rows offer the hand clap.
        engine.enableVariantsForNotes (engine.liveVariantMasks, SN, {39});
        engine.enableVariantsForNotes (engine.liveVariantMasks, D1, {39});
    }

    EXPECT_EQ (renderRows (engine, {SN, D1}), "{0-239 ch10 n39 v127}{960-1199 ch10 n39 v70}{1080-1199 ch10 n39 v110}");
}
