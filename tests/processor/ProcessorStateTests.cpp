/*
 * Checks how a processor saves its whole state as an XML document inside a binary block, and how
 * it restores one. Most tests write a state, change or replace part of the document, restore it,
 * and then compare either the text saved afterwards or fields of the engines, parameters and
 * selection. A refused document must leave the saved text as it was, while still clearing row
 * previews and raising the restore counter. Damaged, partial and older documents each have a
 * defined outcome here, and the last tests play restored songs through audio blocks.
 */
#include "engine/SongJson.h"
#include "processor/ParameterLayout.h"
#include "processor/ProcessorFixture.h"
#include "processor/SectionParameter.h"
#include "processor/StateTestSupport.h"
#include "support/BlockDriver.h"
#include "support/CraftedJson.h"
#include "support/JsonTestText.h"
#include "trovik/core/JsonText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

using namespace vexla::test;

namespace
{
// A parse failure is recorded together with the text but does not stop the test; the caller then
// gets whatever value the parser left.
juce::var parseJson (const juce::String& text)
{
    juce::var value;
    EXPECT_TRUE (trovik::json::parse (text, value).wasOk()) << text;
    return value;
}

// Returns "<missing>" for an absent element, so a comparison can tell that from an element whose
// payload is empty.
juce::String payloadOf (const juce::XmlElement& root, const char* tag)
{
    const auto* element = root.getChildByName (tag);
    return element != nullptr ? element->getStringAttribute ("jsonPayload") : juce::String ("<missing>");
}

// Keeps the document's order, so comparing the joined names checks the order as well as the set.
juce::StringArray attributeNamesOf (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

// Lists direct children only, in document order.
juce::StringArray childTagsOf (const juce::XmlElement& element)
{
    juce::StringArray tags;
    for (auto* child : element.getChildIterator())
        tags.add (child->getTagName());
    return tags;
}

juce::String joined (const std::vector<int>& values)
{
    juce::StringArray tokens;
    for (auto v : values)
        tokens.add (juce::String (v));
    return tokens.joinIntoString (",");
}

/** "1" at the default position and "0" everywhere else, joined with commas. */
juce::String defaultFlags (size_t count, size_t defaultIndex)
{
    // For example, a count of 3 with default index 0 gives "1,0,0".
    juce::StringArray tokens;
    for (size_t i = 0; i < count; ++i)
        tokens.add (i == defaultIndex ? "1" : "0");
    return tokens.joinIntoString (",");
}

// Builds the candidate notes shared by both tom rows in the order they are saved: 18 listed notes,
// then 60 to 81, 27 to 34 and 82 to 87, 54 in all. The order matters because the flags are matched
// by position: index 0 is 43, the default of D1, and index 6 is 37, the default of D2.
std::vector<int> gmTomNotes()
{
    std::vector<int> notes{43, 41, 45, 47, 48, 50, 37, 39, 49, 51, 52, 53, 55, 57, 59, 54, 56, 58};
    for (int n = 60; n <= 81; ++n)
        notes.push_back (n);
    for (int n = 27; n <= 34; ++n)
        notes.push_back (n);
    for (int n = 82; n <= 87; ++n)
        notes.push_back (n);
    return notes;
}

void setParameter (VexlaAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    // The host call takes a value from 0 to 1, so a plain value such as speed 3 has to be
    // converted first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

juce::String selectedProfileOf (PatternEngine& engine)
{
    // The returned string is copied while the lock is still held.
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    return engine.catalog.selectedId;
}

SongMode::SectionedProject songOf (PatternEngine& engine)
{
    // Returns a copy, so later changes to the engine's song do not reach the caller.
    return *engine.getSong();
}

void setRowPreviews (VexlaAudioProcessor& processor)
{
    // Gives each row of both engines the non-zero value 10 * 256 + 36 + 1 = 2597, so that a later
    // reset to zero can be seen.
    for (auto* engine : {&processor.editEngine, &processor.audioEngine})
        for (auto& preview : engine->rowPreview)
            preview.store (10 * 256 + 36 + 1);
}

bool rowPreviewsCleared (VexlaAudioProcessor& processor)
{
    // One row left over in either engine is enough to fail.
    for (auto* engine : {&processor.editEngine, &processor.audioEngine})
        for (auto& preview : engine->rowPreview)
            if (preview.load() != 0)
                return false;
    return true;
}

// A song on the "tr8s" kit: three sections with chains, repeat counts, chances, note layers,
// speeds and amounts, playing in advance mode from the second section.
const char* const songJson = R"({
  "activeSectionIndex": 1,
  "sectionPlaybackMode": "advanceSections",
  "sections": [
    {"name": "Intro", "repeatCount": 2, "speed": 1, "humanize": 10, "drift": 0, "chaos": 5, "sequence": [
      {"repeatCount": 2, "name": "Groove A", "section": "Mine", "tags": ["live"],
       "instruments": {"BD": "x...x...x...x...", "SN": "....x.......x...", "CH": "x.x.x.x.x.x.x.x."},
       "probabilities": {"CH": [100, 50, 100, 50, 100, 50, 100, 50, 100, 50, 100, 50, 100, 50, 100, 55]},
       "note_layers": {"BD": [36, 35], "SN": [40]}},
      {"name": "Groove B", "instruments": {"BD": "x..x..x.x.......", "OH": "..o...o...o...o."}}
    ]},
    {"name": "Verse", "repeatCount": 4, "speed": 3, "humanize": 25, "drift": 40, "chaos": 0, "sequence": [
      {"name": "Groove C", "instruments": {"BD": "x.......x.......", "D1": "....x...........x..............."},
       "probabilities": {"D1": [100, 100, 100, 100, 5, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                                 100, 100, 100, 100, 100, 100, 100, 100, 0, 100, 100, 100, 100, 100, 100, 100]}},
      {"repeatCount": 3, "name": "Groove A", "instruments": {"BD": "x...x...x...x..."}, "note_layers": {"D2": [49, 51]}},
      {"repeatCount": 8, "name": "Groove B", "instruments": {"SN": "....x.......x..."}}
    ]},
    {"name": "Outro", "sequence": [{"name": "End", "instruments": {"BD": "x..............."}}]}
  ]
})";

/** A processor in the middle of a session: the song above, a library pattern loaded and edited
    (a pending section edit with its baseline), a second kick sound, octave, channel, selection
    and parameters away from their defaults, and optionally Chaotic Fill on. */
std::unique_ptr<VexlaAudioProcessor> makeSessionProcessor (bool fillOn)
{
    auto processor = makeProcessor();
    EXPECT_TRUE (processor->setActiveOutputProfile ("tr8s", false, false));
    auto& engine = processor->editEngine;

    SongMode::SectionedProject song;
    juce::String error;
    EXPECT_TRUE (SongMode::parseSongJson (song, songJson, error)) << error;
    // Copied before the edits below, so the baseline is the song as it was without them.
    const auto baseline = song;
    engine.setProject (song);

    {
        // juce::SpinLock is not re-entrant, so this scope ends before the step edits, which may
        // take the same lock themselves.
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        engine.applyPattern (engine.library[2], std::nullopt, 2, true);
        // Switches on both kick sounds of the kit, so the saved flags differ from the default of
        // one sound per row.
        engine.liveVariantMasks[Vexla::BD] = {true, true};
    }
    engine.setStepVelocity (Vexla::BD, 1, 100);
    engine.setStepVelocity (Vexla::SN, 3, 70);
    engine.octaveOffset.store (2);
    // Moves row 2 to channel 5 and row 5 to channel 11; the round trip reads row 2 back.
    engine.setRowChannels ({{2, 5}, {5, 11}});

    {
        // The selection fields, the pending-edit flag and the baseline are set together under one
        // lock, so a save cannot see only some of them changed.
        const juce::ScopedLock hold (processor->selectionLock);
        processor->selectedPatternIndex = 2;
        processor->selectedSongSlotIndex = 1;
        processor->patternBufferDirty = true;
        processor->dirtyProjectBaseline = baseline;
    }

    setParameter (*processor, ParameterIds::humanize, 0.3f);
    setParameter (*processor, ParameterIds::chaos, 0.5f);
    setParameter (*processor, ParameterIds::speed, 3.0f);
    setParameter (*processor, ParameterIds::mutes[1], 1.0f);

    if (fillOn)
    {
        // The parameter and the engine are both switched on, since a document with the fill on
        // stores the parameter as well as the engine's base pattern. setFillMode must report that
        // the fill really started.
        setParameter (*processor, ParameterIds::fillMode, 1.0f);
        EXPECT_TRUE (engine.setFillMode (true));
    }
    return processor;
}
} // namespace

// Pins down the exact layout of a new instance's state: the envelope bytes, the order of
// attributes and children, and each default value. A change to the saved format shows up here
// first.
TEST (ProcessorState, FreshInstanceWritesTheDocument)
{
    auto processor = makeProcessor();
    const auto block = stateBlockOf (*processor);

    // The host's envelope: magic, text length (the block minus 9), the text, a zero byte.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (block.getData()), 0x21324356u);
    // Four bytes of magic, four of length and the closing zero make up the 9 that the stored
    // length leaves out.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4)), (juce::uint32)block.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], 0);

    const auto text = stateTextOf (*processor);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VexlaState selectedSection=\"Section 1\""));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "VexlaState");
    EXPECT_EQ (attributeNamesOf (*root).joinIntoString (" "),
               "selectedSection selectedPatternIndex selectedSongSlotIndex patternBufferDirty octaveOffset deviceProfileId");
    EXPECT_EQ (root->getStringAttribute ("selectedSection"), "Section 1");
    // Minus one means that no library pattern is selected.
    EXPECT_EQ (root->getStringAttribute ("selectedPatternIndex"), "-1");
    EXPECT_EQ (root->getStringAttribute ("selectedSongSlotIndex"), "0");
    EXPECT_EQ (root->getStringAttribute ("patternBufferDirty"), "0");
    EXPECT_EQ (root->getStringAttribute ("octaveOffset"), "0");
    EXPECT_EQ (root->getStringAttribute ("deviceProfileId"), "gm_standard");

    EXPECT_EQ (childTagsOf (*root).joinIntoString (" "),
               "VexlaAPVTS LivePattern NoteLayers MidiChannels ClockDivisions SectionedProject SongChain");

    // Keyed by id, so the order of the PARAM elements does not matter, while a missing or
    // additional parameter still fails the comparison. The values are plain ones, as speed 2
    // shows.
    std::map<juce::String, double> parameterValues;
    for (auto* param : root->getChildByName ("VexlaAPVTS")->getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "PARAM");
        parameterValues[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    }
    const std::map<juce::String, double> expectedParameters{
        {"humanize", 0}, {"drift", 0}, {"chaos", 0}, {"speed", 2}, {"fillMode", 0}, {"muteBD", 0}, {"muteSN", 0}, {"muteD1", 0}, {"muteD2", 0}, {"muteCH", 0}, {"muteOH", 0}};
    EXPECT_EQ (parameterValues, expectedParameters);

    // The start-up pattern names the default sound of every row of the General MIDI kit.
    const auto startPattern = R"({"name": "Init", "section": "Basic Patterns", "instruments": {},
        "note_layers": {"BD": [36], "SN": [38], "D1": [43], "D2": [37], "CH": [42], "OH": [46]},
        "note_mappings": {"BD": 36, "SN": 38, "D1": 43, "D2": 37, "CH": 42, "OH": 46}})";
    const auto livePayload = payloadOf (*root, "LivePattern");
    EXPECT_TRUE (livePayload.contains ("\r\n")) << "multi-line JSON";
    // Both sides are parsed and written again as one line, so only the content counts and not the
    // line breaks of the saved payload.
    EXPECT_EQ (oneLine (parseJson (livePayload)), oneLine (parseJson (startPattern)));

    const auto tomNotes = gmTomNotes();
    // One entry per row, in the order BD, SN, D1, D2, CH, OH. The position of the "1" in the flags
    // picks the enabled note: "1,0" with "36,35" plays 36, the note that the start-up pattern
    // names for BD.
    const struct
    {
        juce::String flags, notes;
    } expectedLayers[] = {
        {"1,0", "36,35"},
        {"1,0,0,0", "38,40,39,37"},
        {defaultFlags (tomNotes.size(), 0), joined (tomNotes)},
        {defaultFlags (tomNotes.size(), 6), joined (tomNotes)},
        {"1,0,0", "42,82,44"},
        {"1,0", "46,44"},
    };
    const auto* noteLayers = root->getChildByName ("NoteLayers");
    // An assertion rather than an expectation, because the loop below reads six children by index.
    ASSERT_EQ (noteLayers->getNumChildElements(), 6);
    for (int row = 0; row < 6; ++row)
    {
        SCOPED_TRACE (row);
        const auto* instrument = noteLayers->getChildElement (row);
        EXPECT_EQ (instrument->getTagName(), "Instrument");
        EXPECT_EQ (attributeNamesOf (*instrument).joinIntoString (" "), "id flags candidateNotes");
        EXPECT_EQ (instrument->getStringAttribute ("id"), juce::String (row));
        EXPECT_EQ (instrument->getStringAttribute ("flags"), expectedLayers[row].flags);
        EXPECT_EQ (instrument->getStringAttribute ("candidateNotes"), expectedLayers[row].notes);
    }

    const auto* channels = root->getChildByName ("MidiChannels");
    ASSERT_EQ (channels->getNumChildElements(), 6);
    for (int row = 0; row < 6; ++row)
    {
        const auto* channel = channels->getChildElement (row);
        EXPECT_EQ (channel->getTagName(), "Channel");
        EXPECT_EQ (attributeNamesOf (*channel).joinIntoString (" "), "instrument channel");
        EXPECT_EQ (channel->getStringAttribute ("instrument"), juce::String (row));
        // Each row starts on channel 10, the drum channel of General MIDI.
        EXPECT_EQ (channel->getStringAttribute ("channel"), "10");
    }

    const auto* divisions = root->getChildByName ("ClockDivisions");
    // The element is written even though it has neither attributes nor children.
    EXPECT_EQ (divisions->getNumChildElements(), 0);
    EXPECT_EQ (divisions->getNumAttributes(), 0);

    const auto song = parseJson (payloadOf (*root, "SectionedProject"));
    // The single section holds the same start-up pattern as the live one, and neither is written
    // with a repeat count.
    EXPECT_EQ (oneLine (song), oneLine (parseJson (juce::String (R"({"activeSectionIndex": 0, "sectionPlaybackMode": "loopSection", "sections": [
        {"name": "Section 1", "speed": 2, "humanize": 0, "drift": 0, "chaos": 0, "sequence": [)") +
                                                   startPattern + "]}]}")));

    const auto chain = parseJson (payloadOf (*root, "SongChain"));
    EXPECT_EQ (oneLine (chain), oneLine (parseJson (juce::String ("{\"sequence\": [") + startPattern + "]}")));
}

// Saves a full session, restores it into a new processor and saves again; the two texts must be
// identical. It runs with the fill off and on, because the fill adds an element and changes which
// pattern is live.
TEST (ProcessorState, RoundTripGivesBackTheSameDocument)
{
    for (const bool fillOn : {false, true})
    {
        SCOPED_TRACE (fillOn ? "Chaotic Fill on" : "Chaotic Fill off");
        auto original = makeSessionProcessor (fillOn);
        const auto written = stateTextOf (*original);

        const auto document = juce::parseXML (written);
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getStringAttribute ("selectedSection"), "Verse");
        EXPECT_NE (document->getChildByName ("DirtyProjectBaseline"), nullptr);
        // The pattern under the fill is stored only while the fill is on.
        EXPECT_EQ (document->getChildByName ("FillBasePattern") != nullptr, fillOn);

        auto restored = makeProcessor();
        const auto counter = restored->stateRestoreCounter.load();
        restoreBlock (*restored, stateBlockOf (*original));
        // One restore raises the counter by exactly one.
        EXPECT_EQ (restored->stateRestoreCounter.load(), counter + 1);
        // An empty result means that the texts are equal; otherwise the failure shows where they
        // part.
        EXPECT_EQ (firstDifference (written, stateTextOf (*restored)), "");

        // What the document holds, seen from the restored instance.
        EXPECT_EQ (selectedProfileOf (restored->editEngine), "tr8s");
        EXPECT_EQ (selectedProfileOf (restored->audioEngine), "tr8s");
        EXPECT_EQ (restored->editEngine.octaveOffset.load(), 2);
        // Row 2 was given channel 5 in the session.
        EXPECT_EQ (restored->editEngine.getRowChannels()[2], 5);
        {
            const juce::ScopedLock hold (restored->selectionLock);
            EXPECT_EQ (restored->selectedSection, "Verse");
            EXPECT_EQ (restored->selectedPatternIndex, 2);
            EXPECT_EQ (restored->selectedSongSlotIndex, 1);
            EXPECT_TRUE (restored->patternBufferDirty);
            // Has to hold before the next line reads through the optional.
            ASSERT_TRUE (restored->dirtyProjectBaseline.has_value());
            EXPECT_EQ (restored->dirtyProjectBaseline->sections.size(), 3u);
        }
        const auto song = songOf (restored->editEngine);
        ASSERT_EQ (song.sections.size(), 3u);
        EXPECT_EQ (song.activeSectionIndex, 1);
        EXPECT_EQ (song.sectionPlaybackMode, SongMode::advanceSectionsMode);
        EXPECT_EQ (song.sections[1].repeatCount, 4);
        EXPECT_EQ (song.sections[1].sequence[2].repeatCount, 8);
        EXPECT_EQ (restored->parameters.getRawParameterValue (ParameterIds::mutes[1])->load(), 1.0f);
        EXPECT_EQ (restored->sectionParameter->getValue(), 1.0f) << "the song advances: the last step, Auto-Advance";
        EXPECT_EQ (restored->loadedPatternIndex.load(), -1);
        {
            const juce::SpinLock::ScopedLockType hold (restored->editEngine.lock);
            EXPECT_EQ (restored->editEngine.fillActive, fillOn);
            // The session loaded library pattern 2, and the engine keeps that index as well as the
            // selection does.
            EXPECT_EQ (restored->editEngine.libraryIndex, 2);
        }

        // And once more: what a restored instance writes restores to itself.
        auto again = makeProcessor();
        restoreBlock (*again, stateBlockOf (*restored));
        EXPECT_EQ (firstDifference (written, stateTextOf (*again)), "");
    }
}

// A restore takes either the whole document or nothing. One bad chance or group is planted in
// three places, and in each place a valid twin is tried too, which shows that the bad value and
// not the planting caused the refusal.
TEST (ProcessorState, AnInvalidChanceListOrGroupAnywhereRejectsTheWholeBlock)
{
    auto processor = makeSessionProcessor (false);
    const auto before = stateTextOf (*processor);

    // A valid document of another session, into which one bad chance list is put.
    auto other = makeProcessor();
    // Kit and octave differ from the session's, so taking over even a part of this document would
    // change the saved text.
    other->setActiveOutputProfile ("xo", false, false);
    other->editEngine.octaveOffset.store (-3);
    const auto otherText = stateTextOf (*other);

    // Sixteen chances for sixteen steps, so the count is right and only the last value, 7, makes
    // the list invalid. The valid twin has 5 in its place.
    const juce::String badChance = R"({"name": "Bad", "instruments": {"BD": "x..............."},
        "probabilities": {"BD": [100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 7]}})";
    // A bracketed group fills one step, so this row has sixteen steps. Ten hits in the group are
    // refused, while nine in the valid twin are accepted.
    const juce::String badGroup = R"({"name": "Bad", "instruments": {"BD": "[xxxxxxxxxx]..............."}})";
    const std::pair<juce::String, juce::String> badAndGood[] = {
        {badChance, badChance.replace ("100, 7]", "100, 5]")},
        {badGroup, badGroup.replace ("[xxxxxxxxxx]", "[xxxxxxxxx]")},
    };
    // Puts the pattern behind a valid one in the second section, so the check has to look past the
    // first section and the first pattern.
    const auto songWith = [] (const juce::String& pattern)
    {
        return R"({"sections": [{"name": "A", "sequence": []}, {"name": "B", "sequence": [{"name": "ok", "instruments": {}}, )" + pattern + "]}]}";
    };

    const struct
    {
        const char* what;
        // Writes the pattern into one place of a parsed document. The last case hides it in an
        // array inside an unknown element, so the check must cover payloads that the restore
        // itself has no use for.
        std::function<void (juce::XmlElement&, const juce::String& pattern)> plant;
    } cases[] = {
        {"the live pattern", [] (juce::XmlElement& root, const juce::String& pattern)
         { root.getChildByName ("LivePattern")->setAttribute ("jsonPayload", pattern); }},
        {"the second pattern of the second section", [&] (juce::XmlElement& root, const juce::String& pattern)
         { root.getChildByName ("SectionedProject")->setAttribute ("jsonPayload", songWith (pattern)); }},
        {"an element the reader does not read", [] (juce::XmlElement& root, const juce::String& pattern)
         { root.createNewChildElement ("Notes")->createNewChildElement ("Deeper")->setAttribute ("jsonPayload", "{\"kept\": [1, " + pattern + "]}"); }},
    };

    for (const auto& c : cases)
        for (const auto& [badPattern, goodPattern] : badAndGood)
        {
            SCOPED_TRACE (c.what);
            SCOPED_TRACE (badPattern);

            // Parsed again for each case, so an earlier planting does not stay in the document.
            auto bad = juce::parseXML (otherText);
            c.plant (*bad, badPattern);
            // Set before each restore, because the one before has already cleared them.
            setRowPreviews (*processor);
            const auto counter = processor->stateRestoreCounter.load();
            restoreDocument (*processor, *bad);

            EXPECT_EQ (firstDifference (before, stateTextOf (*processor)), "");
            EXPECT_TRUE (rowPreviewsCleared (*processor));
            // The counter rises for a refused document too, just as the previews are cleared for
            // it.
            EXPECT_EQ (processor->stateRestoreCounter.load(), counter + 1);

            // The same document with a valid chance list or group there is taken.
            auto good = juce::parseXML (otherText);
            c.plant (*good, goodPattern);
            // The valid document goes into a processor of its own, so the first one still matches
            // the text in before for the cases that follow.
            auto fresh = makeSessionProcessor (false);
            restoreDocument (*fresh, *good);
            EXPECT_EQ (selectedProfileOf (fresh->editEngine), "xo");
            EXPECT_EQ (fresh->editEngine.octaveOffset.load(), -3);
        }

    // The chance count must also match the steps.
    auto wrongCount = juce::parseXML (otherText);
    // Two chances stand against four steps here. Both values are fine by themselves, so the count
    // alone causes the refusal.
    wrongCount->getChildByName ("LivePattern")->setAttribute ("jsonPayload", R"({"name": "n", "instruments": {"BD": "x..."}, "probabilities": {"BD": [100, 50]}})");
    restoreDocument (*processor, *wrongCount);
    EXPECT_EQ (firstDifference (before, stateTextOf (*processor)), "");
}

// Blocks that are too short, carry a wrong header, are cut off or hold another kind of document
// must leave the saved text as it was.
TEST (ProcessorState, ForeignOrDamagedBlocksChangeNothing)
{
    auto processor = makeSessionProcessor (false);
    const auto before = stateTextOf (*processor);
    const auto good = stateBlockOf (*processor);

    auto wrongMagic = good;
    // The magic is stored with its lowest byte first, so byte 3 is the 0x21 at its top; the other
    // three bytes still match.
    static_cast<char*> (wrongMagic.getData())[3] = 0;

    auto truncated = good;
    // The header keeps the original length, which now reaches far beyond the end of the block.
    truncated.setSize (good.getSize() / 2);

    // 40000 opening tags without a closing one. A parser that recursed once per element would need
    // as many nested calls, so the block has to be refused without that.
    std::string deep;
    for (int i = 0; i < 40000; ++i)
        deep += "<LivePattern>";

    const struct
    {
        const char* what;
        // Each block differs from a good one in a single respect. For the other root, replace
        // changes the opening and the closing tag, so the XML stays well formed; the document type
        // is put in front of an otherwise good document.
        juce::MemoryBlock block;
    } cases[] = {
        {"eight bytes", juce::MemoryBlock (good.getData(), 8)},
        {"another magic", wrongMagic},
        {"stored length 0", blockAround (juce::MemoryBlock (good.getData(), good.getSize()), 0)},
        {"cut in half", truncated},
        {"nested 40000 deep", blockOfText ("<VexlaState>" + juce::String (deep))},
        {"another root", blockOfText (before.replace ("VexlaState", "OtherState"))},
        {"a document type", blockOfText ("<!DOCTYPE VexlaState [<!ENTITY x \"<a/>\">]>" + before.fromFirstOccurrenceOf ("?>", false, false))},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setRowPreviews (*processor);
        const auto counter = processor->stateRestoreCounter.load();
        restoreBlock (*processor, c.block);
        EXPECT_EQ (firstDifference (before, stateTextOf (*processor)), "");
        EXPECT_TRUE (rowPreviewsCleared (*processor));
        EXPECT_EQ (processor->stateRestoreCounter.load(), counter + 1);
    }

    // A null pointer with size 0 has to be accepted as a call and change nothing.
    processor->setStateInformation (nullptr, 0);
    EXPECT_EQ (firstDifference (before, stateTextOf (*processor)), "");
}

// Both the root and the parameter element are in lower case here, and the humanize value must
// still arrive.
TEST (ProcessorState, RootTagInAnyLetterCaseIsAccepted)
{
    auto processor = makeProcessor();
    restoreText (*processor, "<vexlastate octaveOffset=\"3\" deviceProfileId=\"tr8s\"><vexlaapvts><PARAM id=\"humanize\" value=\"0.75\"/></vexlaapvts></vexlastate>");
    EXPECT_EQ (processor->editEngine.octaveOffset.load(), 3);
    EXPECT_EQ (selectedProfileOf (processor->editEngine), "tr8s");
    EXPECT_FLOAT_EQ (processor->humanizeValue->load(), 0.75f);

    // The tree keeps its own type name for the next save.
    const auto document = stateDocumentOf (*processor);
    EXPECT_NE (document->getChildByName ("VexlaAPVTS"), nullptr);
}

// The offset is kept within -4 to 4. The text is read as a leading whole number, so " -3 octaves"
// gives -3, while "abc" and a missing attribute give 0.
TEST (ProcessorState, OctaveOffsetIsClamped)
{
    const struct
    {
        const char* attribute;
        int expected;
    } cases[] = {
        {"octaveOffset=\"2\"", 2},
        {"octaveOffset=\"9\"", 4},
        {"octaveOffset=\"-12\"", -4},
        {"octaveOffset=\"abc\"", 0},
        {"octaveOffset=\" -3 octaves\"", -3},
        {"octaveOffset=\"4294967297\"", 4}, // saturates instead of wrapping to 1
        {"", 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);
        auto processor = makeProcessor();
        // Starts from 1, which no case expects, so an offset that the restore left alone would be
        // noticed.
        processor->editEngine.octaveOffset.store (1);
        restoreText (*processor, juce::String ("<VexlaState ") + c.attribute + "/>");
        EXPECT_EQ (processor->editEngine.octaveOffset.load(), c.expected);
    }
}

// A document without the attribute falls back to the General MIDI kit, while an empty or unknown
// id keeps the kit that is already selected. Both engines must end up with the same kit.
TEST (ProcessorState, ProfileFallbacks)
{
    const struct
    {
        const char* document;
        const char* expected;
    } cases[] = {
        {"<VexlaState deviceProfileId=\"xo\"/>", "xo"},
        {"<VexlaState/>", "gm_standard"},
        {"<VexlaState deviceProfileId=\"\"/>", "tr8s"},
        {"<VexlaState deviceProfileId=\"no_such_kit\"/>", "tr8s"},
        {"<VexlaState deviceProfileId=\"TR8S\"/>", "tr8s"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.document);
        auto processor = makeProcessor();
        // Starts away from gm_standard, so keeping the current kit and falling back to the default
        // give different results.
        ASSERT_TRUE (processor->setActiveOutputProfile ("tr8s", false, false));
        restoreText (*processor, c.document);
        EXPECT_EQ (selectedProfileOf (processor->editEngine), c.expected);
        EXPECT_EQ (selectedProfileOf (processor->audioEngine), c.expected);
    }
}

// With only a live pattern in the document, the restore builds a song of one section around it.
// The section takes the name in selectedSection, or "Section 1" when that is empty.
TEST (ProcessorState, SongFromAnOldDocumentWithoutSongOrChain)
{
    const struct
    {
        const char* selectedSection;
        const char* expectedName;
    } cases[] = {{"Chorus", "Chorus"}, {"", "Section 1"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedName);
        auto processor = makeProcessor();
        restoreText (*processor, juce::String ("<VexlaState selectedSection=\"") + c.selectedSection + "\" selectedSongSlotIndex=\"5\">"
                                                                                                       "<LivePattern jsonPayload='{\"name\": \"\", \"instruments\": {\"BD\": \"x...\"}}'/></VexlaState>");

        const auto song = songOf (processor->editEngine);
        ASSERT_EQ (song.sections.size(), 1u);
        const auto& section = song.sections[0];
        EXPECT_EQ (section.name, c.expectedName);
        // Speed 2 and a repeat count of 1 are what a section gets when the document says nothing
        // about them.
        EXPECT_EQ (section.speed, 2);
        EXPECT_EQ (section.repeatCount, 1);
        ASSERT_EQ (section.sequence.size(), 1u);
        // The empty pattern name and the absent section text are filled with the start-up
        // pattern's, while the steps come from the document.
        EXPECT_EQ (section.sequence[0].name, "Init");
        EXPECT_EQ (section.sequence[0].section, "Basic Patterns");
        EXPECT_EQ (section.sequence[0].instruments.at (Vexla::BD), "x...");

        const juce::ScopedLock hold (processor->selectionLock);
        // The stored slot 5 lies outside a chain of one pattern, so the selection returns to the
        // first slot.
        EXPECT_EQ (processor->selectedSongSlotIndex, 0);
        EXPECT_EQ (processor->selectedSection, c.expectedName);
    }
}

// The second section has a name of blanks only and an empty chain. Blanks count as no name, so it
// is named after its position, index 1 giving "Section 2".
TEST (ProcessorState, SectionsWithoutNameOrChainAreFilledIn)
{
    auto processor = makeProcessor();
    restoreText (*processor, R"(<VexlaState selectedSongSlotIndex="7" selectedPatternIndex="4"><SectionedProject jsonPayload='{"activeSectionIndex": 1, "sections": [
        {"name": "A", "sequence": [{"name": "a", "instruments": {}}]}, {"name": "  ", "sequence": []}]}'/></VexlaState>)");

    const auto song = songOf (processor->editEngine);
    ASSERT_EQ (song.sections.size(), 2u);
    EXPECT_EQ (song.sections[1].name, "Section 2");
    ASSERT_EQ (song.sections[1].sequence.size(), 1u);

    // No live pattern in the document: the selected library pattern fills the empty chain.
    EXPECT_EQ (song.sections[1].sequence[0].name, processor->editEngine.library[4].name);

    const juce::ScopedLock hold (processor->selectionLock);
    EXPECT_EQ (processor->selectedSection, "Section 2");
    // Slot 7 does not exist in a chain of one, so slot 0 is selected.
    EXPECT_EQ (processor->selectedSongSlotIndex, 0);
}

// An unreadable baseline is dropped on its own, and the flag for pending edits stays set.
TEST (ProcessorState, PendingEditFlagWithoutBaseline)
{
    auto processor = makeProcessor();
    restoreText (*processor, "<VexlaState patternBufferDirty=\"true\"><DirtyProjectBaseline jsonPayload=\"not json\"/></VexlaState>");
    {
        const juce::ScopedLock hold (processor->selectionLock);
        EXPECT_TRUE (processor->patternBufferDirty);
        EXPECT_FALSE (processor->dirtyProjectBaseline.has_value());
    }

    // Written back: the flag, and no baseline element.
    const auto document = stateDocumentOf (*processor);
    // The flag was read from "true" and is written back as "1".
    EXPECT_EQ (document->getStringAttribute ("patternBufferDirty"), "1");
    EXPECT_EQ (document->getChildByName ("DirtyProjectBaseline"), nullptr);
}

TEST (ProcessorState, ParameterValuesThatAreNotNumbersTakeTheDefault)
{
    auto processor = makeProcessor();
    // The infinite and not-a-number values fall back to 0, while the valid drift next to them is
    // still taken, so one bad value does not spoil the others.
    restoreText (*processor, R"(<VexlaState><VexlaAPVTS><PARAM id="humanize" value="nan"/><PARAM id="chaos" value="inf"/><PARAM id="drift" value="0.5"/></VexlaAPVTS></VexlaState>)");
    EXPECT_EQ (processor->humanizeValue->load(), 0.0f);
    EXPECT_EQ (processor->chaosValue->load(), 0.0f);
    EXPECT_EQ (processor->driftValue->load(), 0.5f);

    // Beyond float range the largest value is taken; an exponent too long for JUCE's reader
    // means what it says (infinity or zero).
    restoreText (*processor, R"(<VexlaState><VexlaAPVTS><PARAM id="humanize" value="1e300"/><PARAM id="chaos" value="5e-99999999999999"/><PARAM id="drift" value="1e99999999999999"/></VexlaAPVTS></VexlaState>)");
    // 1e300 is finite but far beyond the parameter's range, so it ends at the upper limit of 1.
    EXPECT_EQ (processor->humanizeValue->load(), 1.0f);
    EXPECT_EQ (processor->chaosValue->load(), 0.0f);
    // Drift held 0.5 from the first restore, so reading 0 shows that the infinite value set the
    // default instead of leaving the old value.
    EXPECT_EQ (processor->driftValue->load(), 0.0f);
}

// While the fill is on, the stored base pattern decides what is loaded, and the fill is made again
// from it.
TEST (ProcessorState, FillIsRegeneratedFromTheStoredFillBase)
{
    auto original = makeSessionProcessor (true);
    const auto document = stateDocumentOf (*original);
    const auto fillBase = payloadOf (*document, "FillBasePattern");

    // A different live pattern in the document is not loaded while the fill is on.
    document->getChildByName ("LivePattern")->setAttribute ("jsonPayload", R"({"name": "Other", "instruments": {"OH": "o..............."}})");
    auto restored = makeProcessor();
    restoreDocument (*restored, *document);

    const juce::SpinLock::ScopedLockType hold (restored->editEngine.lock);
    EXPECT_TRUE (restored->editEngine.fillActive);
    ASSERT_TRUE (restored->editEngine.fillSavedLive.has_value());
    // The pattern saved beneath the fill must have the same content as the stored base.
    EXPECT_EQ (oneLine (Vexla::patternToVar (*restored->editEngine.fillSavedLive, true)), oneLine (parseJson (fillBase)));
    // No open-hat row appears, so nothing of "Other" reached the live rows.
    EXPECT_EQ (restored->editEngine.liveRows.count (Vexla::OH), 0u);
}

// The document asks for the fill, but its live pattern has no steps to build one from. The
// parameter must then go back to off, and the host must hear about it.
TEST (ProcessorState, FillThatCannotStartSwitchesTheParameterOff)
{
    struct Listener : juce::AudioProcessorParameter::Listener
    {
        // Collects the values in the order they are announced; gestures are of no interest here.
        void parameterValueChanged (int, float value) override { values.push_back (value); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    } listener;

    auto processor = makeProcessor();
    auto* fill = processor->parameters.getParameter (ParameterIds::fillMode);
    restoreText (*processor, R"(<VexlaState><VexlaAPVTS><PARAM id="fillMode" value="1.0"/></VexlaAPVTS>)"
                             R"(<LivePattern jsonPayload='{"name": "Empty", "instruments": {}}'/></VexlaState>)");
    // Added after the first restore, so the list holds only what the second one announces.
    fill->addListener (&listener);
    EXPECT_EQ (processor->fillModeValue->load(), 0.0f);

    // The host was told: restore once more and watch the parameter.
    restoreText (*processor, R"(<VexlaState><VexlaAPVTS><PARAM id="fillMode" value="1.0"/></VexlaAPVTS></VexlaState>)");
    fill->removeListener (&listener);
    // Guards the call to back(), which needs at least one value.
    ASSERT_FALSE (listener.values.empty());
    // Only the last value counts, because the restore may announce the stored 1 before switching
    // it off.
    EXPECT_EQ (listener.values.back(), 0.0f);
    EXPECT_EQ (processor->fillModeValue->load(), 0.0f);
}

// Hosts may save from a thread of their own while the message thread restores and the editor
// changes the selection (run under ThreadSanitizer by scripts/tsan.sh).
TEST (ProcessorState, SavesFromAnotherThreadWhileTheEditorEdits)
{
    auto processor = makeSessionProcessor (false);
    // Two different states to switch between: the edited session and that of an untouched
    // processor.
    const auto session = stateBlockOf (*processor);
    const auto fresh = stateBlockOf (*makeProcessor());

    std::atomic<bool> done{false};
    std::atomic<int> readableSaves{0};
    // Saves without pause until told to stop, and counts the saves that can be read back as XML.
    std::thread saver ([&]
                       {
                           while (!done.load())
                           {
                               juce::MemoryBlock block;
                               processor->getStateInformation (block);
                               if (juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize()) != nullptr)
                                   ++readableSaves;
                           } });

    for (int i = 0; i < 20; ++i)
    {
        restoreBlock (*processor, i % 2 == 0 ? fresh : session);
        // Taken after the restore has returned and held to the end of the round, so the index is
        // not changed in the middle of a save that holds the same lock.
        const juce::ScopedLock hold (processor->selectionLock);
        processor->selectedPatternIndex = i;
    }

    done.store (true);
    // The thread uses the processor and the local atomics by reference, so it has to end before
    // they go out of scope.
    saver.join();
    EXPECT_GT (readableSaves.load(), 0);

    // After the concurrent part, restoring the session must still give its exact text. The
    // comparison skips the 8 header bytes and the closing zero, which together make the 9 taken
    // off the size.
    restoreBlock (*processor, session);
    EXPECT_EQ (firstDifference (juce::String::fromUTF8 (static_cast<const char*> (session.getData()) + 8, (int)session.getSize() - 9), stateTextOf (*processor)), "");
}

// Deeply nested JSON must have the same effect as text that is not JSON at all: the payload is
// dropped and the rest of the document is still restored.
TEST (ProcessorState, CraftedPayloadsReadAsUnreadableOnes)
{
    auto processor = makeSessionProcessor (false);
    auto other = makeProcessor();
    other->editEngine.octaveOffset.store (-3);
    const auto otherText = stateTextOf (*other);

    const auto restoredWithLivePayload = [&] (const juce::String& payload)
    {
        // Starts from the same good document each time and puts the payload into both the live
        // pattern and the song, so neither can stand in for the other.
        auto document = juce::parseXML (otherText);
        document->getChildByName ("LivePattern")->setAttribute ("jsonPayload", payload);
        document->getChildByName ("SectionedProject")->setAttribute ("jsonPayload", payload);
        restoreDocument (*processor, *document);
        return stateTextOf (*processor);
    };

    // Serves as the reference that each crafted payload is compared with.
    const auto unreadable = restoredWithLivePayload ("not json");
    for (const auto& crafted : vexla::test::craftedDeepJson())
        EXPECT_EQ (firstDifference (unreadable, restoredWithLivePayload (crafted)), "");
    // The octave comes from the same document, so it shows that the restore went ahead without the
    // payloads.
    EXPECT_EQ (processor->editEngine.octaveOffset.load(), -3);
}

TEST (ProcessorState, RestoredSongPlaysFromTheNextBlock)
{
    auto processor = makeProcessor();
    BlockDriver driver (*processor, 48000.0, 512);
    // Runs one stopped block first, so the restore meets a processor that is already processing
    // audio, and playback starts at sample 512.
    driver.stop (0.0, 512, 512);

    restoreText (*processor, R"(<VexlaState octaveOffset="1" deviceProfileId="tr8s">)"
                             R"(<MidiChannels><Channel instrument="0" channel="5"/></MidiChannels>)"
                             R"(<SectionedProject jsonPayload='{"sections": [{"name": "Kick", "sequence": [)"
                             R"({"name": "K", "instruments": {"BD": "x..............."}, "note_layers": {"BD": [35]}}]}]}'/></VexlaState>)");

    // Events from before this point belong to the stopped block and are left out.
    const auto start = driver.events.size();
    driver.play (0.0, 512, 512);
    // The upper four bits of a MIDI status byte give the message type, 0x90 for a note on, and the
    // lower four give the channel.
    std::vector<MidiEvent> noteOns;
    for (auto i = start; i < driver.events.size(); ++i)
        if ((driver.events[i].status & 0xf0) == 0x90)
            noteOns.push_back (driver.events[i]);

    // The kick's second sound, an octave up, on the restored channel, at the block's start.
    ASSERT_EQ (noteOns.size(), 1u);
    // Channel 5 is stored as 4, so the status byte is 0x94.
    EXPECT_EQ (noteOns[0].status, 0x90 + 5 - 1);
    // An octave offset of 1 adds 12 semitones, which makes note 47.
    EXPECT_EQ (noteOns[0].data1, 35 + 12);
    // Positions count on from the driver's first block, so the first sample after the 512 stopped
    // ones is number 512.
    EXPECT_EQ (noteOns[0].samplePosition, 512);
}

// Shows both sides of the limit on hits in one step, and that a group at the limit is not only
// accepted but also played in full.
TEST (ProcessorState, ARestoredGroupOfNineHitsPlaysAndOneOfTenRefusesTheState)
{
    // Puts the given number of hits into one bracketed group, followed by fifteen rests, which
    // makes sixteen steps whatever the number.
    const auto documentWithGroup = [] (int hits)
    {
        return R"(<VexlaState deviceProfileId="tr8s"><SectionedProject jsonPayload='{"sections": [{"name": "Kick", "sequence": [)"
               R"({"name": "K", "instruments": {"BD": "[)" +
               juce::String::repeatedString ("x", hits) + R"(]..............."}}]}]}'/></VexlaState>)";
    };

    auto processor = makeProcessor();
    BlockDriver driver (*processor, 48000.0, 512);
    driver.stop (0.0, 512, 512);
    const auto before = stateTextOf (*processor);

    // The refused document also names the kit "tr8s", so the unchanged text shows that not even
    // the kit was taken from it.
    restoreText (*processor, documentWithGroup (10));
    EXPECT_EQ (firstDifference (before, stateTextOf (*processor)), "");

    restoreText (*processor, documentWithGroup (9));
    const auto start = driver.events.size();
    // Twelve blocks are 6144 samples; at 120 BPM a sixteenth note lasts 6000.
    driver.play (0.0, 12 * 512, 512);
    int noteOns = 0;
    for (auto i = start; i < driver.events.size(); ++i)
        noteOns += (driver.events[i].status & 0xf0) == 0x90 ? 1 : 0;
    // One note on for each x in the group, with none dropped or merged.
    EXPECT_EQ (noteOns, 9);
}
