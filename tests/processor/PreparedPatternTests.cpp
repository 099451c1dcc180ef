/*
 * Compares two ways of turning a song pattern into playable rows and demands identical note
 * events. The reference way loads a pattern into an engine and reads the engine's rows; the other
 * takes the rows the edit engine prepared when the song was installed, then completes them from
 * the engine that supplies the kit. Both results go through the same render call, so a difference
 * in row, note, velocity, position or channel fails the case. Two further tests check how prepared
 * patterns are looked up and that changing an installed song prepares it anew.
 */
#include "engine/PatternEngine.h"
#include "processor/BlockRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using Vexla::BD;
using Vexla::CH;
using Vexla::SN;

struct RenderedEvent
{
    int row, note, velocity, samplePosition, channel;

    bool operator== (const RenderedEvent& o) const
    {
        // Compares the five fields exactly, with no tolerance for timing or velocity, so a shift
        // of one sample counts as a difference.
        return std::tie (row, note, velocity, samplePosition, channel) == std::tie (o.row, o.note, o.velocity, o.samplePosition, o.channel);
    }
};

std::ostream& operator<< (std::ostream& out, const RenderedEvent& e)
{
    return out << "{row " << e.row << ", note " << e.note << ", velocity " << e.velocity << ", sample " << e.samplePosition << ", channel " << e.channel << "}";
}

/** Two bars at 120 BPM and 48 kHz with every amount that varies the hits. */
std::vector<RenderedEvent> render (const PlayingRows& rows)
{
    // At 120 BPM a beat lasts half a second, 24000 samples at 48 kHz. Eight beats give 192000
    // samples, the two bars of 4/4.
    BlockInputs in;
    in.samplesPerBeat = 24000.0;
    in.sampleRate = 48000.0;
    in.numSamples = 8 * 24000;
    // The test compares two separate renders, so it can only pass if equal rows and equal inputs
    // give the same variation each time.
    in.humanize = 0.5f;
    in.drift = 0.3f;
    in.chaos = 0.4f;

    auto events = std::make_unique<BlockNoteEvents>();
    renderBlockEvents (rows, in, *events);
    std::vector<RenderedEvent> out;
    for (const auto& e : *events)
        out.push_back ({e.row, e.note, e.velocity, e.samplePosition, e.channel});
    return out;
}

Vexla::PatternData busyRows()
{
    Vexla::PatternData pattern;
    pattern.name = "Busy";
    pattern.instruments[BD] = "x...a..3x.[xa]...x..";
    pattern.instruments[SN] = "....x.g.....x..4";
    pattern.instruments[CH] = "a.x.a.x.[aax]x.a.x.";
    // Chances below 100 may drop a hit, so both renders must also agree on which hits are left
    // out.
    pattern.probabilities[CH] = {50, 100, 25, 100, 75, 100, 50, 100, 100, 100, 5, 100, 95, 100, 50, 100};
    return pattern;
}

/** How a song pattern and the engines around it are set up for one case. */
struct StartCase
{
    // Printed by the stream operator below, so a failing case is reported in words.
    const char* name;
    // An empty function leaves the pattern as busyRows built it; the test checks for that before
    // calling.
    std::function<void (Vexla::PatternData&)> shapePattern;
    /** Applied to the edit engine (the editor's sound choices). */
    std::function<void (PatternEngine&)> shapeEditor;
    /** Applied to every engine that supplies a kit. */
    std::function<void (PatternEngine&)> shapeKit;
};

std::ostream& operator<< (std::ostream& out, const StartCase& c) { return out << c.name; }

class PreparedStart : public ::testing::TestWithParam<StartCase>
{
};

/** A pattern started from the song's prepared form plays what it played when the audio thread
    loaded the song's copy of it into an engine: the pattern, the kit's sounds for the notes it
    names (or the editor's sound choices when it names none, learned into a factory kit), then
    the engine's rows. */
TEST_P (PreparedStart, PlaysTheEventsOfThePatternLoadedIntoAnEngine)
{
    const auto& c = GetParam();
    auto pattern = busyRows();
    if (c.shapePattern)
        c.shapePattern (pattern);

    // edit holds the song and the editor's choices, loaded yields the reference rows, and kit is
    // what the prepared rows are refreshed from.
    PatternEngine edit, loaded, kit;
    // The editor's choices go in before the kit is shaped. In the user-style case edit therefore
    // receives note 99 before its profiles stop being factory ones.
    if (c.shapeEditor)
        c.shapeEditor (edit);
    for (auto* engine : {&edit, &loaded, &kit})
        if (c.shapeKit)
            c.shapeKit (*engine);

    // As a start used to be: the song's copy loaded into the engine that supplies the kit.
    loaded.loadPattern (pattern);
    // Both maps must be empty for the editor's choices to count. A layer entry with an empty note
    // list still makes noteLayers non-empty, so such a pattern skips this step.
    if (pattern.noteLayers.empty() && pattern.noteMappings.empty())
        loaded.applyVariantNotes (edit.getEnabledVariants(), edit.getVariantNotes());
    auto expected = std::make_unique<PlayingRows>();
    {
        const juce::SpinLock::ScopedLockType hold (loaded.lock);
        expected->readFrom (loaded);
    }

    SongMode::SectionedProject song;
    song.sections.resize (2);
    // The pattern under test sits at section 1, position 1, behind an unshaped one, so a lookup
    // that mixed up positions would return other notes in the cases that shape the pattern.
    song.sections[1].sequence = {busyRows(), pattern};
    edit.setProject (song);

    auto prepared = std::make_unique<PlayingRows>();
    std::uint64_t generation = 0;
    ASSERT_TRUE (prepared->loadPrepared (edit, 1, 1, generation));
    // The generation handed back tells which state of the song the rows came from, so it must
    // match the edit engine's current one.
    EXPECT_EQ (generation, edit.playbackGeneration());
    EXPECT_TRUE (prepared->refresh (kit));

    const auto events = render (*prepared);
    // Two empty lists would compare equal and prove nothing, hence this check first.
    EXPECT_FALSE (events.empty());
    EXPECT_EQ (events, render (*expected));
}

// Sets the sounds of a single row: bits[i] switches notes[i] on or off, so the two lists need the
// same length.
void enableOnly (PatternEngine& engine, Vexla::Instrument row, std::vector<int> notes, std::vector<bool> bits)
{
    engine.applyVariantNotes ({{row, std::move (bits)}}, {{(int)row, std::move (notes)}});
}

INSTANTIATE_TEST_SUITE_P (
    Cases, PreparedStart,
    ::testing::Values (
        StartCase{"steps, ratchets, groups and chances; the editor's default sounds", nullptr, nullptr, nullptr},
        StartCase{"layers naming kit sounds",
                  [] (Vexla::PatternData& p)
                  { p.noteLayers = {{BD, {35, 36}}, {SN, {40}}}; },
                  nullptr, nullptr},
        StartCase{"a layer naming no kit sound plays the row's defaults",
                  [] (Vexla::PatternData& p)
                  { p.noteLayers = {{BD, {99}}}; },
                  nullptr, nullptr},
        StartCase{"an empty layer outweighs the row's mapping",
                  [] (Vexla::PatternData& p)
                  {
                      // Kick has both an empty layer and a mapping to 35, while snare has only a
                      // mapping. The prepared rows must settle this clash the way the loaded
                      // engine does.
                      p.noteLayers = {{BD, {}}};
                      p.noteMappings = {{BD, 35}, {SN, 40}};
                  },
                  nullptr, nullptr},
        StartCase{"mappings alone", [] (Vexla::PatternData& p)
                  { p.noteMappings = {{SN, 40}, {CH, 44}}; },
                  nullptr, nullptr},
        StartCase{"a pattern naming notes ignores the editor's choices",
                  [] (Vexla::PatternData& p)
                  { p.noteMappings = {{SN, 40}}; },
                  [] (PatternEngine& e)
                  { enableOnly (e, BD, {35}, {true}); },
                  nullptr},
        StartCase{"the editor's choices, with notes the kit lacks, after the kit's own", nullptr,
                  [] (PatternEngine& e)
                  {
                      // Enables 99, 35 and 36 and leaves 98 listed but off, so unknown notes
                      // appear both enabled and disabled.
                      enableOnly (e, BD, {99, 35, 98, 36}, {true, true, false, true});
                      enableOnly (e, SN, {40}, {true});
                  },
                  nullptr},
        StartCase{"a user-style kit without the editor's notes: they are not learned", nullptr,
                  [] (PatternEngine& e)
                  { enableOnly (e, BD, {99}, {true}); },
                  [] (PatternEngine& e)
                  {
                      // The catalog is changed under the engine's lock. The test calls this for
                      // edit, loaded and kit alike, so the reference and the prepared path see the
                      // same kind of kit.
                      const juce::SpinLock::ScopedLockType hold (e.lock);
                      for (auto& profile : e.catalog.profiles)
                          profile.isFactory = false;
                  }},
        StartCase{"another kit's channels, an octave shift and a row's preview",
                  [] (Vexla::PatternData& p)
                  { p.noteLayers = {{SN, {38, 40}}}; },
                  nullptr,
                  [] (PatternEngine& e)
                  {
                      e.selectProfile (DeviceProfiles::multiChannelProfileId, false, false);
                      e.octaveOffset = -1;
                      // The stored value is 5 * 256 + 60 + 1 = 1341; zero would mean that the row
                      // has no preview.
                      e.rowPreview[(size_t)CH].store (5 * 256 + 60 + 1);
                  }}));

TEST (PreparedSong, FindsEachChainPatternAndNothingOutsideTheSong)
{
    SongMode::SectionedProject song;
    song.sections.resize (2);
    song.sections[0].sequence.resize (1);
    song.sections[1].sequence.resize (3);
    song.sections[1].sequence[2].instruments[SN] = "x";
    const Vexla::PreparedSong prepared (song);

    ASSERT_NE (prepared.find (1, 2), nullptr);
    EXPECT_TRUE (prepared.find (1, 2)->rows[(size_t)SN].present);
    EXPECT_FALSE (prepared.find (1, 2)->rows[(size_t)BD].present);
    // Covers both edges of each index: one past the single pattern of section 0, one past the
    // three of section 1, one past the last section, and a negative value for either index.
    const std::initializer_list<std::pair<int, int>> outside{{-1, 0}, {0, 1}, {1, 3}, {2, 0}, {0, -1}};
    for (auto [section, pattern] : outside)
        EXPECT_EQ (prepared.find (section, pattern), nullptr) << section << ", " << pattern;
}

TEST (PreparedSong, EveryInstalledSongIsPreparedWithIt)
{
    PatternEngine engine;
    SongMode::SectionedProject song;
    song.sections.resize (1);
    song.sections[0].sequence.resize (1);
    song.sections[0].sequence[0].instruments[BD] = "x...";
    engine.setProject (song);
    // Edits the song in place instead of installing a new one; the prepared form has to follow
    // this route as well.
    engine.updateSong ([] (SongMode::SectionedProject& s)
                       {
                           s.sections[0].sequence.push_back (s.sections[0].sequence[0]);
                           s.sections[0].sequence[1].instruments[BD] = "x.x.";
                           return true; });

    // Held to the end of the test, because second points into the prepared song that the engine
    // owns.
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    const auto* second = engine.preparedSong->find (0, 1);
    ASSERT_NE (second, nullptr);
    // Index 2 is the second hit of "x.x."; the copied "x..." has no hit there, so this shows that
    // the edited text was prepared. A plain x gives velocity 110.
    EXPECT_EQ (second->rows[(size_t)BD].velocity[2], 110);
    EXPECT_EQ (engine.preparedSong->find (0, 2), nullptr);
}
} // namespace
