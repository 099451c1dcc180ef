/*
 * Checks that saved states in older layouts end up as the notes, chain, amounts and clock
 * divisions a current instance works with. Some tests call the migration functions directly and
 * inspect the RestoredStateValues they fill. The others push a whole XML document through
 * restoreText into a new processor and read the outcome from its engines. The small helpers turn
 * engine state into plain lists of notes and pattern names for comparison. A kit has to be saved
 * and selected, and any preset engine state written, before the restore runs.
 */
#include "processor/LegacyStateMigration.h"
#include "processor/ParameterLayout.h"
#include "processor/ProcessorFixture.h"
#include "processor/StateTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vexla::test;

namespace
{
// Returns a copy: the result is built before the guard goes out of scope, so the caller can read
// it after the lock is released.
std::vector<bool> liveMaskOf (PatternEngine& engine, Vexla::Instrument row)
{
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    return engine.liveVariantMasks[row];
}

// Pairs flags with notes by index, so the result follows the engine's note order and not the order
// a document stored. No lock spans the two reads, so nothing else may be changing the row
// meanwhile.
std::vector<int> enabledNotesOf (PatternEngine& engine, Vexla::Instrument row)
{
    const auto mask = liveMaskOf (engine, row);
    const auto notes = engine.getVariantNotes()[(int)row];
    std::vector<int> enabled;
    // Stops at the shorter of the two lists: a flag with no note behind it adds nothing.
    for (size_t i = 0; i < std::min (mask.size(), notes.size()); ++i)
        if (mask[i])
            enabled.push_back (notes[i]);
    return enabled;
}

std::vector<juce::String> chainNamesOf (PatternEngine& engine)
{
    std::vector<juce::String> names;
    for (const auto& pattern : engine.getCurrentSectionPatterns())
        names.push_back (pattern.name);
    return names;
}

/** A user kit whose kick lists 35 before 36, so that which list the flags were read against
    shows in the sound that ends up enabled. */
void saveUserKit (PatternEngine& engine)
{
    // Works on a copy, which leaves the factory kit itself as it was. The dereference relies on
    // gm_standard being present.
    auto kit = *engine.findProfile ("gm_standard");
    kit.id = "my_kit";
    kit.name = "My Kit";
    kit.isFactory = false;
    auto& kick = kit.instruments.at (Vexla::BD);
    // Turns the factory order 36, 35 into 35, 36.
    std::swap (kick.choices[0], kick.choices[1]);
    // A failed ASSERT leaves just this helper, and the calling test goes on. The caller therefore
    // has to check that the kit can be selected.
    ASSERT_TRUE (engine.saveUserProfile (kit, {}));
}

// The kick layer holds 35 alone. Flags "1,0" have one set flag, matching this one note, so they
// enable 35; read against the kit table 36, 35 they would enable 36.
const juce::String liveWithKickLayer = R"(<LivePattern jsonPayload='{"name": "L", "instruments": {"BD": "x..."}, "note_layers": {"BD": [35]}}'/>)";
} // namespace

TEST (LegacyStateMigration, FactoryKitNoteTable)
{
    const auto& table = factoryKitNoteTable();
    EXPECT_EQ (table.size(), 17u);
    // Comparing addresses shows that both calls hand out the same table, not a fresh copy.
    EXPECT_EQ (&table, &factoryKitNoteTable());

    const auto& gm = table.at ("gm_standard");
    EXPECT_EQ (gm[0], (std::vector<int>{36, 35}));
    EXPECT_EQ (gm[3], (std::vector<int>{37, 39, 51, 49, 69, 48}));
    EXPECT_EQ (table.at ("tr8s")[3], (std::vector<int>{37, 56, 39, 54, 49, 61, 51, 63}));
    EXPECT_EQ (table.at ("cherry_audio_kr55c")[2], (std::vector<int>{43, 45, 40, 41}));

    const auto& myth = table.at ("myth_rhythm");
    for (const auto& row : myth)
    {
        ASSERT_EQ (row.size(), 16u);
        EXPECT_EQ (row.front(), 60);
        EXPECT_EQ (row.back(), 75);
    }
    // Kit ids are matched with their exact case.
    EXPECT_EQ (table.count ("Gm_Standard"), 0u);
}

// Flags saved without notes need a list to be read against. The live pattern's notes are taken
// when their number equals the number of set flags; otherwise the factory table's are, and a kit
// absent from the table gets no list.
TEST (LegacyStateMigration, VariantListRule)
{
    PatternEngine engine;
    Vexla::PatternData live;
    live.noteLayers[Vexla::BD] = {35};
    // These are the same three notes the table gives for this row, so the notes alone can't show
    // which list was chosen. Two set flags against three live notes select the table, and the
    // flags stay as they were.
    live.noteLayers[Vexla::SN] = {38, 40, 39};

    const struct
    {
        const char* what;
        const char* profile;
        bool withLive;
        int row;
        std::vector<bool> bits;
        bool expectNotes;
        std::vector<int> expectedNotes;
        std::vector<bool> expectedBits;
    } cases[] = {
        {"no live pattern: the table", "gm_standard", false, 0, {true, false}, true, {36, 35}, {true, false}},
        {"live layer with as many notes as set flags", "gm_standard", true, 0, {true, false}, true, {35}, {true}},
        {"counts differ: the table", "gm_standard", true, 1, {true, true}, true, {38, 40, 39}, {true, true}},
        {"no set flag: the table", "gm_standard", true, 0, {false, false}, true, {36, 35}, {false, false}},
        {"another factory kit", "tr8s", false, 3, {false, true}, true, {37, 56, 39, 54, 49, 61, 51, 63}, {false, true}},
        {"a kit the table lacks", "bitwig_drum_machine", false, 0, {true}, false, {}, {true}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The rule learns the kit from the engine, which all the cases share, so the selection
        // must succeed before the case means anything.
        ASSERT_TRUE (engine.selectProfile (c.profile, false, false));

        RestoredStateValues values;
        if (c.withLive)
            values.livePattern = live;
        // The stale 99 must not survive: the rule has to replace it, or erase it when the table
        // lacks the kit.
        values.candidateNotes[c.row] = {99}; // left by an earlier element for the same row

        // The rule rewrites the flags in place, so it gets a copy. When live notes are taken,
        // {true, false} shrinks to {true}.
        auto bits = c.bits;
        LegacyStateMigration::applyVariantListRule (values, c.row, bits, engine);
        // The presence check comes before the subscript below, since subscripting a map inserts a
        // missing key.
        EXPECT_EQ (values.candidateNotes.count (c.row) == 1, c.expectNotes);
        if (c.expectNotes)
        {
            EXPECT_EQ (values.candidateNotes[c.row], c.expectedNotes);
        }
        EXPECT_EQ (bits, c.expectedBits);
    }

    // A live pattern that maps the row to one note without layers.
    RestoredStateValues values;
    Vexla::PatternData mapped;
    mapped.noteMappings[Vexla::CH] = 44;
    values.livePattern = mapped;
    // The loop ended on a kit the table lacks, so the General MIDI kit is selected again.
    engine.selectProfile ("gm_standard", false, false);
    // One set flag matches the one mapped note. The flag was second, but it ends up first because
    // the list is now just 44.
    std::vector<bool> bits{false, true};
    LegacyStateMigration::applyVariantListRule (values, Vexla::CH, bits, engine);
    EXPECT_EQ (values.candidateNotes[Vexla::CH], (std::vector<int>{44}));
    EXPECT_EQ (bits, (std::vector<bool>{true}));
}

TEST (LegacyStateMigration, ChainSteps)
{
    PatternEngine engine;
    const auto& library = engine.library;
    ASSERT_GT (library.size(), 6u);

    // A null index produces a Step without the attribute. The trailing Other element carries a
    // valid index, yet must add nothing to the chain because it is not a Step.
    const auto stepsDocument = [] (std::initializer_list<const char*> indices)
    {
        juce::String text ("<SongChain>");
        for (auto* index : indices)
            text << (index != nullptr ? juce::String ("<Step patternIndex=\"") + index + "\"/>" : juce::String ("<Step/>"));
        return juce::parseXML (text + "<Other patternIndex=\"1\"/></SongChain>");
    };

    RestoredStateValues values;
    // The repeated 3 is taken once. The missing, negative and too large indices are skipped, and
    // the missing one must not pass for index 0. 4294967299 is 2^32 + 3, which would wrap to 3 in
    // 32-bit arithmetic.
    LegacyStateMigration::readChainSteps (*stepsDocument ({"3", "3", "5", nullptr, "-1", "99999", "4294967299"}), library, values);
    EXPECT_TRUE (values.chainRead);
    ASSERT_EQ (values.chain.sequence.size(), 2u);
    EXPECT_EQ (values.chain.sequence[0], library[3]);
    EXPECT_EQ (values.chain.sequence[1], library[5]);

    // Only the first 16 steps are looked at.
    RestoredStateValues many;
    auto document = juce::parseXML ("<SongChain/>");
    for (int i = 0; i < 17; ++i)
        document->createNewChildElement ("Step")->setAttribute ("patternIndex", i);
    LegacyStateMigration::readChainSteps (*document, library, many);
    ASSERT_EQ (many.chain.sequence.size(), 16u);
    EXPECT_EQ (many.chain.sequence.back(), library[15]);

    RestoredStateValues none;
    LegacyStateMigration::readChainSteps (*stepsDocument ({}), library, none);
    // A chain that was read but came out empty is still marked as read.
    EXPECT_TRUE (none.chainRead);
    EXPECT_TRUE (none.chain.sequence.empty());
}

// Each older form of the document, restored into a fresh instance, and what it becomes.
TEST (LegacyStateMigration, OlderFormsBecomeCurrentValues)
{
    // In the first flags case, "0,1" is read against the table's 36, 35, so the second flag
    // enables 35.
    const struct
    {
        const char* form;
        juce::String document;
        std::function<void (VexlaAudioProcessor&)> expect;
    } cases[] = {
        {"root amount attributes (\"drift\" is not read)",
         R"(<VexlaState humanize="0.25" analogueDrift="0.4" drift="0.9" chaos="0.6"/>)",
         [] (VexlaAudioProcessor& p)
         {
             EXPECT_FLOAT_EQ (p.humanizeValue->load(), 0.25f);
             // The value comes from analogueDrift; the 0.9 under "drift" would show here if it
             // were read.
             EXPECT_FLOAT_EQ (p.driftValue->load(), 0.4f);
             EXPECT_FLOAT_EQ (p.chaosValue->load(), 0.6f);
         }},
        {"root amount attributes are ignored beside a parameter tree",
         R"(<VexlaState humanize="0.25"><VexlaAPVTS><PARAM id="chaos" value="0.1"/></VexlaAPVTS></VexlaState>)",
         [] (VexlaAudioProcessor& p)
         {
             // The tree does not mention humanize, but its presence is enough to keep the root
             // attribute out, so the default 0 stays.
             EXPECT_EQ (p.humanizeValue->load(), 0.0f);
             EXPECT_FLOAT_EQ (p.chaosValue->load(), 0.1f);
         }},
        {"root amount attributes that are not numbers",
         R"(<VexlaState humanize="nan" chaos="0.5" analogueDrift="1e99999999999999"/>)",
         [] (VexlaAudioProcessor& p)
         {
             // Neither "nan" nor a number whose exponent overflows may reach a parameter. Both
             // leave the default, while the valid chaos value beside them is still applied.
             EXPECT_EQ (p.humanizeValue->load(), 0.0f);
             EXPECT_FLOAT_EQ (p.chaosValue->load(), 0.5f);
             EXPECT_EQ (p.driftValue->load(), 0.0f);
         }},
        {"flags without notes, read against the kit table",
         R"(<VexlaState deviceProfileId="gm_standard"><NoteLayers><Instrument id="0" flags="0,1"/></NoteLayers></VexlaState>)",
         [] (VexlaAudioProcessor& p)
         { EXPECT_EQ (enabledNotesOf (p.editEngine, Vexla::BD), (std::vector<int>{35})); }},
        {"flags without notes, read against the live pattern",
         R"(<VexlaState deviceProfileId="gm_standard">)" + liveWithKickLayer + R"(<NoteLayers><Instrument id="0" flags="1,0"/></NoteLayers></VexlaState>)",
         [] (VexlaAudioProcessor& p)
         { EXPECT_EQ (enabledNotesOf (p.editEngine, Vexla::BD), (std::vector<int>{35})); }},
        {"one note per row (MidiMappings), a note the kit lacks learned",
         R"(<VexlaState><MidiMappings><Mapping instrument="1" note="40"/><Mapping instrument="0" note="100"/><Mapping instrument="7" note="50"/></MidiMappings></VexlaState>)",
         [] (VexlaAudioProcessor& p)
         {
             // The mapped note replaces the row's enabled notes. In the next two cases an empty
             // NoteLayers or a live pattern takes precedence over MidiMappings, and the snare
             // keeps 38.
             EXPECT_EQ (enabledNotesOf (p.editEngine, Vexla::SN), (std::vector<int>{40}));
             EXPECT_EQ (enabledNotesOf (p.editEngine, Vexla::BD), (std::vector<int>{100}));
             // The learned note goes at the end, so 36 and 35 keep their indices and flags stored
             // by position still fit. It must reach the audio engine as well as the edit engine.
             EXPECT_EQ (p.audioEngine.getVariantNotes()[0], (std::vector<int>{36, 35, 100}));
             EXPECT_EQ (p.editEngine.findProfile ("gm_standard")->instruments.at (Vexla::BD).choices.back().label, "Saved MIDI 100");
         }},
        {"MidiMappings beside an empty NoteLayers",
         R"(<VexlaState><NoteLayers/><MidiMappings><Mapping instrument="1" note="40"/></MidiMappings></VexlaState>)",
         [] (VexlaAudioProcessor& p)
         { EXPECT_EQ (enabledNotesOf (p.editEngine, Vexla::SN), (std::vector<int>{38})); }},
        {"MidiMappings beside a live pattern",
         R"(<VexlaState>)" + liveWithKickLayer + R"(<MidiMappings><Mapping instrument="1" note="40"/></MidiMappings></VexlaState>)",
         [] (VexlaAudioProcessor& p)
         { EXPECT_EQ (enabledNotesOf (p.editEngine, Vexla::SN), (std::vector<int>{38})); }},
        {"the chain as library indices",
         R"(<VexlaState selectedSection="Old"><SongChain><Step patternIndex="3"/><Step patternIndex="3"/><Step patternIndex="5"/></SongChain></VexlaState>)",
         [] (VexlaAudioProcessor& p)
         {
             // Indices 3, 3, 5 become two chain entries, as the repeat is dropped.
             const auto& library = p.editEngine.library;
             EXPECT_EQ (chainNamesOf (p.editEngine), (std::vector<juce::String>{library[3].name, library[5].name}));
             EXPECT_EQ (p.editEngine.getSectionDisplayName (0), "Old");
         }},
        {"the chain as library indices, none valid",
         R"(<VexlaState><SongChain jsonPayload=""><Step patternIndex="-4"/></SongChain>)" + liveWithKickLayer + "</VexlaState>",
         [] (VexlaAudioProcessor& p)
         { EXPECT_EQ (chainNamesOf (p.editEngine), (std::vector<juce::String>{"L"})); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.form);
        // Sharing one processor would let a case inherit state, such as the learned note 100, and
        // would spoil the checks that expect defaults.
        auto processor = makeProcessor();
        restoreText (*processor, c.document);
        c.expect (*processor);
    }
}

TEST (LegacyStateMigration, FlagsWithoutNotesOnAUserKitAreTakenAsGiven)
{
    auto processor = makeProcessor();
    // The document below refers to this kit by id, so it must be stored before it is selected and
    // restored.
    saveUserKit (processor->editEngine);
    ASSERT_TRUE (processor->setActiveOutputProfile ("my_kit", false, false));

    // The kit's kick lists 35, 36. Without table notes the first flag enables its first sound;
    // read against the General MIDI table (36, 35) it would have enabled 36.
    restoreText (*processor, R"(<VexlaState deviceProfileId="my_kit"><NoteLayers><Instrument id="0" flags="1,0"/></NoteLayers></VexlaState>)");
    EXPECT_EQ (enabledNotesOf (processor->editEngine, Vexla::BD), (std::vector<int>{35}));
}

TEST (LegacyStateMigration, StoredClockDivisionsClearTheEngines)
{
    // A division stored for row 1 empties both maps, even though its value is 0; one for row 9
    // leaves the preset values alone.
    for (const bool withDivision : {false, true})
    {
        SCOPED_TRACE (withDivision);
        auto processor = makeProcessor();
        {
            // The inner scope releases the lock before the restore. A JUCE SpinLock is not
            // re-entrant, so holding it would hang as soon as the restore took the same lock on
            // this thread.
            const juce::SpinLock::ScopedLockType hold (processor->editEngine.lock);
            processor->editEngine.liveClockDivisions[Vexla::SN] = 5;
            processor->editEngine.baseClockDivisions[Vexla::SN] = 5;
        }
        restoreText (*processor, withDivision ? R"(<VexlaState><ClockDivisions><Division instrument="1" division="0"/></ClockDivisions></VexlaState>)"
                                              : R"(<VexlaState><ClockDivisions><Division instrument="9" division="0"/></ClockDivisions></VexlaState>)");
        // Declared after the processor, the guard is destroyed first and unlocks while the engine
        // still exists.
        const juce::SpinLock::ScopedLockType hold (processor->editEngine.lock);
        EXPECT_EQ (processor->editEngine.liveClockDivisions.empty(), withDivision);
        EXPECT_EQ (processor->editEngine.baseClockDivisions.empty(), withDivision);
    }
}

TEST (LegacyStateMigration, CandidateNoteTokensKeepTheirPositions)
{
    // Tokens 36, " x ", 200, empty, 38 with every flag set: only 36 and 38 can sound. A token
    // that wraps to 38 in 32-bit arithmetic is no note.
    auto processor = makeProcessor();
    // 4294967332 is 2^32 + 36, so a 32-bit wrap would yield 36, a note the kick row really has,
    // and wrongly enable it.
    restoreText (*processor, R"(<VexlaState><NoteLayers><Instrument id="1" flags="1,1,1,1,1" candidateNotes="36, x ,200,,38"/><Instrument id="0" flags="1" candidateNotes="4294967332"/></NoteLayers></VexlaState>)");
    // The document lists 36 first, but the engine's order puts the kit's own 38 ahead of it.
    EXPECT_EQ (enabledNotesOf (processor->editEngine, Vexla::SN), (std::vector<int>{38, 36}));
    // With no usable token the row stays silent instead of falling back to the kit's default note.
    EXPECT_TRUE (enabledNotesOf (processor->editEngine, Vexla::BD).empty());
}
