/*
 * Tests how a stretch of beats becomes MIDI: renderBlockEvents collects the hits,
 * releaseStaleNotes ends notes that no longer fit the settings, and emitNoteEvents writes the rest
 * and updates the sounding notes. The fixture's block helper runs the three in that order, and the
 * sounding notes carry over from call to call. Chance, chaos, humanize and drift draw on hashes of
 * row and position, so the tests recompute the same hashes and expect exact samples and
 * velocities. Later tests cut a song into blocks of many sizes and require each hit once.
 */
#include "engine/PatternEngine.h"
#include "processor/BlockRenderer.h"
#include "processor/PlaybackHash.h"
#include "support/AllocationCounter.h"
#include "support/MidiEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>

using vexla::test::eventsOf;
using vexla::test::MidiEvent;
using vexla::test::noteOff;
using vexla::test::noteOn;
using Events = std::vector<MidiEvent>;

namespace
{
constexpr double sr48k = 48000.0;
constexpr double spb120 = 24000.0; // 120 BPM at 48 kHz: a step is 6000 samples
constexpr int gmChannel = 10;

// Inputs not set here, such as mutes, swing, drift and look-ahead, keep the defaults of
// BlockInputs until a test changes them.
BlockInputs blockAt (double startBeat, int numSamples, double samplesPerBeat = spb120, double sampleRate = sr48k)
{
    BlockInputs in;
    in.startBeat = startBeat;
    in.samplesPerBeat = samplesPerBeat;
    in.sampleRate = sampleRate;
    in.numSamples = numSamples;
    return in;
}

/** A row with hits of the given velocity on the listed steps. */
Vexla::RowPattern hits (std::initializer_list<int> steps, int velocity = 100, int length = 16)
{
    Vexla::RowPattern row;
    row.length = length;
    for (auto s : steps)
        row.velocity[(size_t)s] = velocity;
    return row;
}

// The fraction from 0 up to 0.9999 that the renderer draws for a row, an index and a salt; tests
// derive their expected values from it.
float unitOf (int row, std::uint32_t x, std::uint32_t salt)
{
    return playbackUnit (playbackHash (row, x, salt));
}

// Holds the engine and the two note lists across blocks. Some tests call SetUp again between
// cases: it resets the rows and masks but not the sounding notes, the octave or the row previews,
// so those tests reset these themselves.
struct RendererFixture : ::testing::Test
{
    PatternEngine engine;
    std::unique_ptr<BlockNoteEvents> events = std::make_unique<BlockNoteEvents>();
    std::unique_ptr<SoundingNotes> sounding = std::make_unique<SoundingNotes>();

    void SetUp() override
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        engine.catalog.selectedId = DeviceProfiles::generalMidiProfileId;
        engine.liveRows.clear();
        engine.liveVariantMasks.clear();
        // A row without a mask is silent, so each instrument gets one here.
        for (auto instrument : Vexla::allInstruments)
            engine.liveVariantMasks[instrument] = {true}; // the row's first sound
    }

    void setRow (Vexla::Instrument instrument, const Vexla::RowPattern& row)
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        engine.liveRows[instrument] = row;
    }

    int firstNote (int row)
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        return DeviceProfiles::selectedProfileRow (engine.catalog, row).front().note;
    }

    /** One playing block: render, release stale notes, emit. */
    Events block (const BlockInputs& in)
    {
        juce::MidiBuffer midi;
        renderBlockEvents (engine, in, *events);
        // Old notes are released before the new ones are emitted, because emitting looks at what
        // still sounds to decide on note-offs.
        releaseStaleNotes (engine, in.muteMask, *sounding, midi);
        emitNoteEvents (*events, *sounding, midi);
        return eventsOf (midi);
    }

    /** The note-ons and note-offs of consecutive blocks from startBeat, with positions counted
        from the first block's start. */
    Events run (BlockInputs in, int totalSamples, int blockSize)
    {
        Events all;
        const auto origin = in.startBeat;
        for (int done = 0; done < totalSamples; done += blockSize)
        {
            // Computed from the origin each time rather than added up, so rounding errors do not
            // build up over thousands of blocks.
            in.startBeat = origin + done / in.samplesPerBeat;
            in.numSamples = std::min (blockSize, totalSamples - done);
            for (auto e : block (in))
            {
                e.samplePosition += done;
                all.push_back (e);
            }
        }
        // Forgets the notes left ringing, so the next run starts from silence and can be compared
        // with this one.
        sounding->clear();
        return all;
    }
};
} // namespace

TEST (PlaybackHash, MatchesTheDefinedArithmetic)
{
    // Fixed results pin the arithmetic: any change to it would alter which hits play and where
    // they fall.
    EXPECT_EQ (playbackHash (0, 0u, PlaybackSalt::chaos), 0x83f74e2cu);
    EXPECT_EQ (playbackHash (3, 117u, PlaybackSalt::velocityDrift), 0xd8f9b500u);
    // A bar before zero gives -2 x 100 + 7 = -193, which wraps to 4294967103 as an unsigned value
    // and still has a defined hash.
    EXPECT_EQ (playbackHash (5, (std::uint32_t) (-2 * 100 + 7), PlaybackSalt::hitTimingDrift), 0x5a5ab9f7u);
    EXPECT_FLOAT_EQ (playbackUnit (0x83f74e2cu), (float)(0x83f74e2cu % 10000u) / 10000.0f);

    EXPECT_EQ (chanceHash (0, 0, 0), 0xe220a8397b1dcdafull);
    EXPECT_EQ (chanceHash (123456789, 4, 15), 0x1bb1930811a69437ull);
    EXPECT_EQ (chanceHash (-5, 2, 3), 0xcf1f5fdb07d8d35bull);
}

TEST_F (RendererFixture, HitsSoundOnTheirStepsAndRetriggerTheSameNote)
{
    setRow (Vexla::BD, hits ({0, 2}));
    const auto bd = firstNote (Vexla::BD);

    // One beat holds steps 0 to 3. Notes have no length of their own: the first rings until step 2
    // strikes it again at 12000, with the note-off ahead of the note-on at the same sample.
    EXPECT_EQ (block (blockAt (0.0, 24000)), (Events{noteOn (gmChannel, bd, 100, 0), noteOff (gmChannel, bd, 12000), noteOn (gmChannel, bd, 100, 12000)}));
    ASSERT_EQ (sounding->size(), 1);
    EXPECT_EQ (sounding->indexOf (gmChannel, bd), 0);

    // Nothing more in the rest of the bar: the note keeps sounding.
    EXPECT_TRUE (block (blockAt (1.0, 72000)).empty());
    EXPECT_EQ (sounding->size(), 1);
}

TEST_F (RendererFixture, RatchetSubHitsAreSpacedEvenlyWithinTheStep)
{
    auto row = hits ({1}, 110);
    // Step 1 starts at 6000, so the sub-hits fall at 6000, 7500, 9000 and 10500. The silent one at
    // 9000 sends no note-off either, so the note of velocity 60 rings until 10500.
    row.subHits[1] = {110, 60, 0, 90};
    setRow (Vexla::SN, row);
    const auto sn = firstNote (Vexla::SN);

    // Four sub-hits in a 6000-sample step: 1500 apart; the zero entry is silent.
    EXPECT_EQ (block (blockAt (0.0, 12000)), (Events{noteOn (gmChannel, sn, 110, 6000), noteOff (gmChannel, sn, 7500), noteOn (gmChannel, sn, 60, 7500), noteOff (gmChannel, sn, 10500), noteOn (gmChannel, sn, 90, 10500)}));
}

TEST_F (RendererFixture, HatRowsPlaySofterAndOtherRowsDoNot)
{
    struct Case
    {
        Vexla::Instrument row;
        int velocity, expected;
    };
    // Hats play at 0.85 of their velocity: 127 gives 107.95 and so 108, and 10 gives 8.5, which
    // comes out as 8. Velocity 1 stays 1, because a note-on with velocity 0 means note-off in
    // MIDI.
    for (const auto c : {Case{Vexla::CH, 100, 85}, Case{Vexla::CH, 127, 108}, Case{Vexla::OH, 1, 1}, Case{Vexla::OH, 10, 8}, Case{Vexla::BD, 100, 100}})
    {
        SetUp();
        sounding->clear();
        setRow (c.row, hits ({0}, c.velocity));
        EXPECT_EQ (block (blockAt (0.0, 512)), (Events{noteOn (gmChannel, firstNote (c.row), c.expected, 0)})) << c.row << " " << c.velocity;
    }
}

TEST_F (RendererFixture, OctaveShiftClampsToTheMidiRange)
{
    struct Case
    {
        int octave, note, expected;
    };
    // Each octave is 12 notes: 120 + 48 = 168 is held at 127, and 30 - 48 = -18 at 0.
    for (const auto c : {Case{4, 120, 127}, Case{-4, 30, 0}, Case{1, 40, 52}, Case{0, 40, 40}})
    {
        SetUp();
        sounding->clear();
        engine.octaveOffset = c.octave;
        // A preview packs channel and note into one number as channel x 256 + note + 1: channel 3
        // with note 40 is 809. The added 1 leaves 0 free to mean no preview.
        engine.rowPreview[Vexla::D1] = 3 * 256 + c.note + 1;
        setRow (Vexla::D1, hits ({0}));
        EXPECT_EQ (block (blockAt (0.0, 512)), (Events{noteOn (3, c.expected, 100, 0)})) << c.octave << " " << c.note;
    }
    engine.rowPreview[Vexla::D1] = 0;
}

TEST_F (RendererFixture, EnabledSoundsAndRowChannelsDecideTheNotes)
{
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        // The mask switches off the row's first sound and enables the next two, so one hit plays
        // two notes.
        engine.liveVariantMasks[Vexla::SN] = {false, true, true};
    }
    setRow (Vexla::SN, hits ({0}));
    const auto& choices = DeviceProfiles::selectedProfileRow (engine.catalog, Vexla::SN);
    // Notes at one sample go out from low to high, whatever order the kit lists them in, hence min
    // and max.
    EXPECT_EQ (block (blockAt (0.0, 512)), (Events{noteOn (gmChannel, std::min (choices[1].note, choices[2].note), 100, 0), noteOn (gmChannel, std::max (choices[1].note, choices[2].note), 100, 0)}));

    // A row without a mask, or with nothing enabled, sounds nothing.
    sounding->clear();
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        engine.liveVariantMasks.erase (Vexla::SN);
    }
    EXPECT_TRUE (block (blockAt (0.0, 512)).empty());
}

TEST_F (RendererFixture, ChanceStepsFollowTheChanceHashAndFailedStepsStrikeSilently)
{
    auto row = hits ({0, 4}, 100);
    row.chance[4] = 50;
    setRow (Vexla::BD, row);
    const auto bd = firstNote (Vexla::BD);

    int played = 0, silent = 0;
    bool soundingBefore = false;
    for (int bar = 0; bar < 16; ++bar)
    {
        const std::int64_t absoluteStep = bar * 16 + 4;
        // A roll from 0 to 99 passes when it is below the step's chance. It uses the step counted
        // from the song's start, so the outcome differs from bar to bar but repeats for the same
        // bar.
        const bool plays = chanceHash (absoluteStep, Vexla::BD, 4) % 100 < 50;
        (plays ? played : silent)++;

        // Step 4 always switches the note of step 0 off; it sounds again only when the roll passes.
        Events expected{noteOn (gmChannel, bd, 100, 0), noteOff (gmChannel, bd, 24000)};
        // If step 4 played in the bar before, its note still rings and step 0 has to end it first.
        if (soundingBefore)
            expected.insert (expected.begin(), noteOff (gmChannel, bd, 0));
        if (plays)
            expected.push_back (noteOn (gmChannel, bd, 100, 24000));

        const auto got = block (blockAt (bar * 4.0, 96000));
        EXPECT_EQ (got, expected) << "bar " << bar;

        // The same beats give the same answer again.
        sounding->clear();
        auto again = block (blockAt (bar * 4.0, 96000));
        // The replay began with no sounding notes, so it lacks the note-off that opened the first
        // pass; adding it makes the two comparable.
        if (soundingBefore)
            again.insert (again.begin(), noteOff (gmChannel, bd, 0));
        EXPECT_EQ (again, got);
        soundingBefore = plays;
    }
    // Both outcomes must have occurred, or the loop would have tested one branch alone.
    EXPECT_GT (played, 0);
    EXPECT_GT (silent, 0);
}

TEST_F (RendererFixture, ChanceLimitsAlwaysOrNeverPlay)
{
    auto row = hits ({0, 1});
    row.chance[0] = 100;
    row.chance[1] = 0;
    setRow (Vexla::BD, row);
    const auto bd = firstNote (Vexla::BD);

    // Chance 100 passes every roll from 0 to 99 and chance 0 passes none. Step 1 still ends the
    // note at 6000, so the next bar opens without a note-off.
    for (int bar = 0; bar < 8; ++bar)
        EXPECT_EQ (block (blockAt (bar * 4.0, 12000)), (Events{noteOn (gmChannel, bd, 100, 0), noteOff (gmChannel, bd, 6000)})) << bar;
}

TEST_F (RendererFixture, ChaosDropsHitsAndAddsGhostsByTheChaosHash)
{
    // Every even step is a hit, every odd one empty.
    auto row = hits ({0, 2, 4, 6, 8, 10, 12, 14}, 100);
    setRow (Vexla::BD, row);

    auto in = blockAt (0.0, 96000 * 8);
    in.chaos = 1.0f;
    renderBlockEvents (engine, in, *events);

    std::vector<BlockNoteEvent> expected;
    int dropped = 0, ghosts = 0;
    for (std::uint32_t s = 0; s < 128; ++s)
    {
        const auto k = s % 16, bar = s / 16;
        // The hash index is bar x 100 + step, so step 5 of bar 3 uses 305 and each bar draws
        // afresh.
        const auto v = playbackHash (Vexla::BD, bar * 100 + k, PlaybackSalt::chaos);
        const auto u = playbackUnit (v);
        // At full chaos a hit is dropped when its draw is below 0.05, and an empty step gains a
        // ghost when its draw is above 0.9. The ghost takes its velocity, 40 to 69, from the same
        // hash.
        if (k % 2 == 0 && u >= 0.05f)
            expected.push_back ({0, 0, 100, (int)s * 6000, 0});
        else if (k % 2 != 0 && u > 0.9f)
            expected.push_back ({0, 0, 40 + (int)(v % 30), (int)s * 6000, 0});
        dropped += (k % 2 == 0 && u < 0.05f);
        ghosts += (k % 2 != 0 && u > 0.9f);
    }
    EXPECT_GT (dropped + ghosts, 0);

    ASSERT_EQ (events->size(), (int)expected.size());
    for (int i = 0; i < events->size(); ++i)
    {
        EXPECT_EQ ((*events)[i].samplePosition, expected[(size_t)i].samplePosition);
        EXPECT_EQ ((*events)[i].velocity, expected[(size_t)i].velocity);
        EXPECT_GE ((*events)[i].velocity, 40);
    }
}

TEST_F (RendererFixture, HumanizeSwingsOddStepsAndShapesVelocities)
{
    setRow (Vexla::BD, hits ({0, 1, 2, 3}, 100));
    // 30000 samples cover five steps, so the swung hit of step 3, at 18000 + 4500 = 22500, is
    // still inside.
    auto in = blockAt (0.0, 30000);
    in.humanize = 1.0f;
    renderBlockEvents (engine, in, *events);

    ASSERT_EQ (events->size(), 4);
    for (int k = 0; k < 4; ++k)
    {
        // 0.25 x 0.75 x 24000 = 4500 samples on odd sixteenths.
        EXPECT_EQ ((*events)[k].samplePosition, k * 6000 + (k % 2 != 0 ? 4500 : 0)) << k;
        const auto u = unitOf (Vexla::BD, (std::uint32_t)k, PlaybackSalt::velocityHumanize);
        // The draw moves the velocity by up to 22.5 percent either way, cut toward zero: a draw of
        // 0 turns 100 into 78.
        EXPECT_EQ ((*events)[k].velocity, juce::jlimit (1, 127, 100 + (int)std::trunc (100.0 * (double)((u - 0.5f) * 0.45f)))) << k;
    }
}

TEST_F (RendererFixture, HitsLandOnTheirExactSampleWhicheverBlockHoldsTheirStep)
{
    // Swing takes the hit at 6000 to 10500, past the block's end: it keeps that position, for
    // the caller to carry, and the next block does not play it again.
    setRow (Vexla::BD, hits ({1}, 100));
    auto in = blockAt (0.0, 7000);
    in.humanize = 1.0f;
    renderBlockEvents (engine, in, *events);
    ASSERT_EQ (events->size(), 1);
    EXPECT_EQ ((*events)[0].samplePosition, 10500);

    // The swung hit would lie 3500 samples into this block, but it belongs to the block that holds
    // its step, so it must not show up here.
    auto next = in;
    next.startBeat = 7000 / spb120;
    renderBlockEvents (engine, next, *events);
    EXPECT_EQ (events->size(), 0);

    // A step whose drift pulls its hit early, into the block before the one holding the step:
    // that block finds it by looking ahead; the block holding the step then skips it, unless no
    // block looked that far (the start of playback), when it sounds on the block's first sample.
    int step = 0, early = 0;
    // Looks for the first step that drift pulls at least 300 samples early, so that its hit falls
    // clearly before the boundary set 100 samples ahead of the step.
    for (int k = 0; k < 16 && early > -300; ++k)
    {
        step = k;
        // Drift spans 30 ms, at 48 samples per millisecond, centred on the step: a draw of 0.2
        // gives -0.3 x 30 x 48 = -432 samples.
        early = (int)std::trunc ((double)(unitOf (Vexla::BD, (std::uint32_t)k, PlaybackSalt::hitTimingDrift) - 0.5f) * 30.0 * 48.0);
    }
    ASSERT_LE (early, -300);
    setRow (Vexla::BD, hits ({step}, 100));
    const int nominal = step * 6000;

    auto before = blockAt (0.0, nominal - 100);
    before.drift = 1.0f;
    // 720 samples are 15 ms, the furthest that drift can pull a hit forward, so no early hit is
    // missed.
    before.lookAhead = 720;
    renderBlockEvents (engine, before, *events);
    ASSERT_EQ (events->size(), 1);
    EXPECT_EQ ((*events)[0].samplePosition, nominal + early);

    // The step lies 100 samples past the block's end, so a reach of 50 does not get to it.
    before.lookAhead = 50; // another pattern starts before the step
    renderBlockEvents (engine, before, *events);
    EXPECT_EQ (events->size(), 0);

    auto holding = blockAt ((nominal - 100) / spb120, 512);
    holding.drift = 1.0f;
    // The step is 100 samples into this block and an earlier look reached 620, so its hit counts
    // as sent.
    holding.lookedAhead = 620;
    renderBlockEvents (engine, holding, *events);
    EXPECT_EQ (events->size(), 0);

    // With no earlier look the hit belongs to this block, though it lies at least 200 samples
    // before the start; it is moved up to sample 0.
    holding.lookedAhead = 0;
    renderBlockEvents (engine, holding, *events);
    ASSERT_EQ (events->size(), 1);
    EXPECT_EQ ((*events)[0].samplePosition, 0);
}

TEST_F (RendererFixture, DriftMovesHitsWithinTheirRange)
{
    auto row = hits ({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 100);
    row.subHits[5] = {100, 100};
    setRow (Vexla::BD, row);

    // Bars 1 and 2, starting 2400 samples early so that no hit clamps at sample 0.
    auto in = blockAt (3.9, 96000 * 2);
    in.drift = 1.0f;
    renderBlockEvents (engine, in, *events);

    int subHitsSeen = 0;
    for (const auto& e : *events)
    {
        // Works the step back from the drifted position. Adding 1000 outweighs the largest early
        // shift of 720: step 17, due at 8400 but played at 7680, gives 6280 / 6000 = 1, plus 16.
        // Without it the division would yield step 16.
        const auto s = (std::uint32_t) (e.samplePosition - 2400 + 1000) / 6000 + 16;
        const auto k = s % 16, bar = s / 16;
        const int nominal = 2400 + (int)(s - 16) * 6000;
        if (k == 5)
        {
            // The two sub-hits lie 3000 samples apart; adding half of that rounds to the nearer
            // one, as their drift stays within 480 samples.
            const auto j = (std::uint32_t)std::max (0, (e.samplePosition - nominal + 1500) / 3000);
            const auto u = unitOf (Vexla::BD, bar * 55 + k * 10 + j, PlaybackSalt::subHitTimingDrift);
            // Sub-hits drift over 20 ms instead of 30, which is at most 480 samples either way,
            // and each has its own draw.
            EXPECT_EQ (e.samplePosition, nominal + (int)j * 3000 + (int)std::trunc ((double)(u - 0.5f) * 20.0 * 48.0));
            EXPECT_LE (std::abs (e.samplePosition - nominal - (int)j * 3000), 480);
            ++subHitsSeen;
        }
        else
        {
            const auto u = unitOf (Vexla::BD, bar * 111 + k, PlaybackSalt::hitTimingDrift);
            EXPECT_EQ (e.samplePosition, nominal + (int)std::trunc ((double)(u - 0.5f) * 30.0 * 48.0)) << s;
            EXPECT_LE (std::abs (e.samplePosition - nominal), 720);
        }
        // The velocity draw has no sub-hit number in its index, so both halves of step 5 change by
        // the same amount.
        const auto uv = unitOf (Vexla::BD, bar * 99 + k, PlaybackSalt::velocityDrift);
        EXPECT_EQ (e.velocity, 100 + (int)std::trunc ((double)(uv - 0.5f) * 30.0)) << s;
    }
    // Two bars with two sub-hits each make 4; the other 15 steps of each bar make up the rest.
    EXPECT_EQ (subHitsSeen, 4);
    EXPECT_EQ (events->size(), 2 * 15 + 4);
}

TEST_F (RendererFixture, EqualNotesAtOneSampleMergeToTheLouder)
{
    engine.rowPreview[Vexla::D1] = 10 * 256 + 50 + 1;
    engine.rowPreview[Vexla::D2] = 10 * 256 + 50 + 1;
    setRow (Vexla::D1, hits ({0}, 60));
    setRow (Vexla::D2, hits ({0}, 90));

    EXPECT_EQ (block (blockAt (0.0, 512)), (Events{noteOn (10, 50, 90, 0)}));
    ASSERT_EQ (sounding->size(), 1);
    // The surviving entry belongs to the row that supplied the louder hit, which matters later
    // when a mute or kit change asks whose note it is.
    EXPECT_EQ ((*sounding)[0].row, (int)Vexla::D2);
    engine.rowPreview[Vexla::D1] = 0;
    engine.rowPreview[Vexla::D2] = 0;
}

TEST_F (RendererFixture, EventsGoOutSortedByPositionChannelAndNote)
{
    engine.rowPreview[Vexla::BD] = 2 * 256 + 40 + 1;
    engine.rowPreview[Vexla::SN] = 1 * 256 + 60 + 1;
    engine.rowPreview[Vexla::D1] = 1 * 256 + 30 + 1;
    setRow (Vexla::BD, hits ({0, 1}));
    setRow (Vexla::SN, hits ({1}));
    setRow (Vexla::D1, hits ({0}));

    // At sample 6000 channel 1 goes before channel 2 although the bass drum row comes first. A
    // retriggered note keeps its note-off directly ahead of its own note-on.
    EXPECT_EQ (block (blockAt (0.0, 12000)), (Events{noteOn (1, 30, 100, 0), noteOn (2, 40, 100, 0), noteOn (1, 60, 100, 6000), noteOff (2, 40, 6000), noteOn (2, 40, 100, 6000)}));
    for (auto row : {Vexla::BD, Vexla::SN, Vexla::D1})
        engine.rowPreview[row] = 0;
}

TEST_F (RendererFixture, StaleNotesAreSwitchedOffAtTheNextBlockStart)
{
    const auto bd = firstNote (Vexla::BD);
    const auto sn = firstNote (Vexla::SN);
    setRow (Vexla::BD, hits ({0}));
    setRow (Vexla::SN, hits ({0}));
    ASSERT_EQ (block (blockAt (0.0, 512)).size(), 2u);

    // Still valid: nothing happens.
    EXPECT_TRUE (block (blockAt (0.25, 512)).empty());

    // Muting the snare.
    auto muted = blockAt (0.5, 512);
    // The mask has one bit per row, at the row's index.
    muted.muteMask = 1 << Vexla::SN;
    EXPECT_EQ (block (muted), (Events{noteOff (gmChannel, sn, 0)}));
    setRow (Vexla::SN, Vexla::RowPattern{});

    // A kit edit gives the bass drum another note.
    engine.rowPreview[Vexla::BD] = gmChannel * 256 + 77 + 1;
    // Note 77 does not start here, since the row has no hit on this step; a kit change ends the
    // old note and waits for the next hit.
    EXPECT_EQ (block (blockAt (0.75, 512)), (Events{noteOff (gmChannel, bd, 0)}));
    EXPECT_TRUE (sounding->isEmpty());

    // The preview note itself stays until the row loses its hits.
    engine.rowPreview[Vexla::BD] = gmChannel * 256 + 77 + 1;
    ASSERT_EQ (block (blockAt (4.0, 512)), (Events{noteOn (gmChannel, 77, 100, 0)}));
    EXPECT_TRUE (block (blockAt (4.25, 512)).empty());
    setRow (Vexla::BD, Vexla::RowPattern{});
    EXPECT_EQ (block (blockAt (4.5, 512)), (Events{noteOff (gmChannel, 77, 0)}));
    engine.rowPreview[Vexla::BD] = 0;

    // An octave change moves every note.
    setRow (Vexla::BD, hits ({0}));
    ASSERT_EQ (block (blockAt (8.0, 512)).size(), 1u);
    engine.octaveOffset = 1;
    // The sounding note was sent without the octave and no longer matches what the row would play,
    // so it ends under its old number.
    EXPECT_EQ (block (blockAt (8.25, 512)), (Events{noteOff (gmChannel, bd, 0)}));
}

TEST_F (RendererFixture, InvalidBlocksRenderNothing)
{
    setRow (Vexla::BD, hits ({0, 4, 8, 12}));
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // Besides NaN, infinity and sizes of zero or less, two finite extremes are covered: a beat of
    // 1.0e300 is too large for a step number, and 1.0e-300 samples per beat would put an enormous
    // number of steps into one block.
    for (const auto& in : {blockAt (nan, 512), blockAt (inf, 512), blockAt (0.0, 512, 0.0), blockAt (0.0, 512, -1.0), blockAt (0.0, 512, inf),
                           blockAt (0.0, 512, spb120, 0.0), blockAt (0.0, 0), blockAt (0.0, -5), blockAt (1.0e300, 512), blockAt (0.0, 512, 1.0e-300)})
    {
        renderBlockEvents (engine, in, *events);
        EXPECT_EQ (events->size(), 0) << in.startBeat << " " << in.samplesPerBeat << " " << in.numSamples;
    }
}

TEST_F (RendererFixture, ConsecutiveBlocksPlayEveryHitExactlyOnce)
{
    auto bd = hits ({0, 3, 6, 10}, 127, 16);
    bd.chance[6] = 40;
    auto sn = hits ({4, 12}, 100, 16);
    sn.subHits[12] = {100, 70, 90};
    // A row of 21 steps drifts against the 16-step rows, so blocks meet the row's wrap at changing
    // places in the bar.
    auto ch = hits ({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 80, 21);
    ch.chance[1] = 30;
    ch.subHits[7] = {80, 80, 80, 80, 80};
    setRow (Vexla::BD, bd);
    setRow (Vexla::SN, sn);
    setRow (Vexla::CH, ch);

    struct Case
    {
        double sampleRate, bpm;
        int blockSize;
        double startBeat;
    };
    for (const auto c : {Case{48000.0, 120.0, 512, 0.0}, Case{48000.0, 120.0, 64, 0.0}, Case{44100.0, 120.0, 441, 0.0}, Case{44100.0, 120.0, 1001, 0.0},
                         Case{44100.0, 137.3, 333, -1.0}, Case{96000.0, 90.0, 4096, 2.0}, Case{88200.0, 175.0, 127, -0.37}, Case{48000.0, 61.0, 1, 0.0}})
    {
        auto in = blockAt (c.startBeat, 0, 60.0 * c.sampleRate / c.bpm, c.sampleRate);
        // 32 beats are eight bars. One-sample blocks stop after 24000 samples, about half a beat
        // at 61 BPM, to keep the test short.
        const int total = c.blockSize == 1 ? 24000 : (int)(in.samplesPerBeat * 16.0 * 2.0);
        // The whole stretch rendered as one block is the reference; cut into pieces it must give
        // the same events at the same samples.
        const auto whole = run (in, total, total);
        const auto split = run (in, total, c.blockSize);
        EXPECT_GE (whole.size(), 6u);
        EXPECT_EQ (split, whole) << c.sampleRate << " Hz " << c.bpm << " BPM, blocks of " << c.blockSize;

        // With swing, drift and chaos, hits land where they land (the processor carries late ones
        // and looks ahead for early ones), but every hit still sounds once.
        in.humanize = 0.6f;
        in.drift = 0.8f;
        in.chaos = 0.5f;
        // Keeps the note-ons without their positions, sorted, so that two runs compare equal when
        // they struck the same notes at the same velocities, however the timing fell.
        const auto onsOf = [] (Events e)
        {
            e.erase (std::remove_if (e.begin(), e.end(), [] (const MidiEvent& m)
                                     { return (m.status & 0xf0) != 0x90; }),
                     e.end());
            for (auto& m : e)
                m.samplePosition = 0;
            std::sort (e.begin(), e.end(), [] (const MidiEvent& a, const MidiEvent& b)
                       { return std::tie (a.status, a.data1, a.data2) < std::tie (b.status, b.data1, b.data2); });
            return e;
        };
        EXPECT_EQ (onsOf (run (in, total, c.blockSize)), onsOf (run (in, total, total))) << c.sampleRate << " Hz, blocks of " << c.blockSize;
    }
}

TEST_F (RendererFixture, HalfSampleStepsAtAnOddBlockBoundarySoundOnce)
{
    // At 44.1 kHz and 120 BPM odd sixteenths lie on half samples: step 1 at 5512.5.
    setRow (Vexla::BD, hits ({1}));
    const double spb = 22050.0;
    // These sizes put the first boundary on either side of 5512.5. If the two blocks rounded the
    // step differently, it would be heard twice or not at all.
    for (int blockSize : {5511, 5512, 5513, 5514})
    {
        int heard = 0;
        for (int start = 0; start < 11025; start += blockSize)
            for (const auto& e : block (blockAt (start / spb, blockSize, spb, 44100.0)))
                heard += (e.status & 0xf0) == 0x90;
        sounding->clear();
        EXPECT_EQ (heard, 1) << blockSize;
    }
}

TEST_F (RendererFixture, ABlockThatGoesOnFromAMovedSpanSendsEveryStepOnce)
{
    // The host's beat moved a little between two blocks (a ramp, a tempo change within the first
    // block): the second starts a few samples before or after where the first ended, or at
    // another pace. A step the first block sent is not sent again, and one that neither block
    // starts on sounds on the second block's first sample.
    setRow (Vexla::CH, hits ({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    const auto hat = firstNote (Vexla::CH);
    struct Case
    {
        const char* name;
        int firstLength;
        double moved;            ///< beats between the first block's end and the second's start
        double samplesPerBeat;   ///< the second block's pace
        int expectedStepSample;  ///< where the second block sends step 1 (at beat 0.25), or -1
    };
    // In samples, the second block starts at 6100 - 144 = 5956, at 5990 + 72 = 6062, at 5990, and
    // at about 5998.6. Step 1 is due at 6000, so it lies inside the second block in the first,
    // third and fourth cases, but the first block has already sent it in the first and fourth.
    const Case cases[] = {
        {"overlap: the first block sent step 1", 6100, -0.006, spb120, -1},
        {"gap: step 1 lies between the two", 5990, 0.003, spb120, 0},
        {"on time: step 1 starts the second", 5990, 0.0, spb120, 10},
        {"a slower pace with a small overlap", 6001, -0.0001, 32000.0, -1},
    };
    for (const auto& c : cases)
    {
        auto first = blockAt (0.0, c.firstLength);
        int struck = 0;
        // Status 0x99 is a note-on on channel 10.
        for (const auto& e : block (first))
            struck += e.status == 0x99 && e.data1 == hat && e.samplePosition == 6000;

        auto second = blockAt (c.firstLength / spb120 + c.moved, 4096, c.samplesPerBeat);
        // Tells the renderer which beats the last block covered and at what pace, so it can skip
        // steps already sent and catch up on those in a gap.
        second.previousSpan = RenderedSpan{first.startBeat, first.samplesPerBeat, first.numSamples};
        std::vector<int> stepOne;
        // The position is turned back into beats at the second block's pace. The window of 0.01
        // beat admits the hit moved up by 0.003 in the gap case and keeps out step 2, a quarter
        // beat on.
        for (const auto& e : block (second))
            if (e.status == 0x99 && e.data1 == hat && std::abs (second.startBeat + e.samplePosition / second.samplesPerBeat - 0.25) < 0.01)
                stepOne.push_back (e.samplePosition);
        sounding->clear();

        EXPECT_EQ (struck + (int)stepOne.size(), 1) << c.name;
        if (c.expectedStepSample >= 0)
        {
            EXPECT_EQ (stepOne, std::vector<int>{c.expectedStepSample}) << c.name;
        }
    }
}

TEST_F (RendererFixture, SteadyBlocksAllocateNothing)
{
    auto busy = hits ({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 100);
    for (int k = 0; k < 16; k += 3)
        busy.subHits[(size_t)k] = {100, 80, 60};
    busy.chance[5] = 50;
    for (auto instrument : Vexla::allInstruments)
        setRow (instrument, busy);

    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    auto in = blockAt (0.0, 512);
    in.humanize = 0.5f;
    in.drift = 0.5f;
    in.chaos = 0.5f;

    const auto oneBlock = [&]
    {
        midi.clear();
        renderBlockEvents (engine, in, *events);
        releaseStaleNotes (engine, in.muteMask, *sounding, midi);
        emitNoteEvents (*events, *sounding, midi);
        in.startBeat += in.numSamples / in.samplesPerBeat;
    };
    // One block runs before counting, so that anything set up on first use is left out.
    oneBlock();

    vexla::test::AllocationCounter counter;
    // 400 blocks of 512 samples are a little over two bars at 120 BPM, so the pattern wraps while
    // counting.
    for (int i = 0; i < 400; ++i)
    {
        // The mutes flip every 50 blocks, which makes the release of stale notes run under the
        // counter as well.
        in.muteMask = (i / 50) % 2 != 0 ? 0b100100 : 0;
        oneBlock();
    }
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.frees(), 0u);
}
