/*
 * Checks the kit list embedded in the binary, first against the strict body validator, then
 * against a fixed table of ids, names, vendors and channels, and last against exact sound lists
 * for selected kits. Each test parses the resource again through factoryList(), so no test sees
 * changes made by another. Key order, absent keys and the factory flag are checked on the raw
 * JSON. Channels, default sounds and choices are checked on what parseOutputProfile() makes of it.
 */
#include "VexlaBinaryData.h"
#include "profiles/DeviceProfile.h"
#include "profiles/ProfileValidation.h"
#include "trovik/core/JsonText.h"

#include <gtest/gtest.h>

using namespace DeviceProfiles;

namespace
{
// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// parse the result may not be an array; the size assertions in the first two tests then stop them
// before they use it.
juce::var factoryList()
{
    juce::var list;
    // The size counts bytes, not characters, which is what fromUTF8() takes.
    const auto text = juce::String::fromUTF8 (VexlaBinaryData::device_profiles_json, VexlaBinaryData::device_profiles_jsonSize);
    EXPECT_TRUE (trovik::json::parse (text, list).wasOk());
    EXPECT_TRUE (list.isArray());
    return list;
}

// The position in this table is the row number: BD is row 0 and OH is row 5. The first test
// compares key i of every kit with entry i, so reordering the table changes the order demanded of
// the JSON.
const char* const rowCodes[] = {"BD", "SN", "D1", "D2", "CH", "OH"};

// Every shipped kit, once its id and factory flag are left out, is a body the strict validator
// accepts; shipped kits also describe themselves and keep to at most 64 sounds per row.
juce::StringArray kitProblems (const juce::var& kit)
{
    // Problems are gathered instead of asserted one by one, so a single run lists everything wrong
    // with a kit. Each text starts with the kit's id, as in "tr8s: no description".
    juce::StringArray problems;
    auto fail = [&] (const juce::String& what)
    { problems.add (kit["id"].toString() + ": " + what); };

    // A juce::var shares its object with its copies, so removing keys from a plain copy would also
    // strip them from the caller's kit. The clone keeps kit["id"] available for the messages
    // below.
    auto body = kit.clone();
    body.getDynamicObject()->removeProperty ("id");
    body.getDynamicObject()->removeProperty ("legacy_factory");
    for (const auto& issue : validateOutputProfile (body))
        fail (issue.path + " " + issue.message);

    // The validator accepts an empty description, so shipped kits need this check of their own.
    if (kit["description"].toString().trim().isEmpty())
        fail ("no description");

    // This limit is half of the 128 notes the validator allows. A missing row has size 0 and
    // passes here, but validateOutputProfile() has already reported it.
    for (const auto* code : rowCodes)
        if (kit["instruments"][code]["notes"].size() > 64)
            fail (juce::String (code) + " has more than 64 sounds");
    return problems;
}

// Reduces a parsed row to note and label pairs in their stored order, so that a whole row can be
// compared with one ==. The isDefault flag of each choice is left out, and the tests check
// defaultIndex separately.
std::vector<std::pair<int, juce::String>> rowSounds (const InstrumentMapping& mapping)
{
    std::vector<std::pair<int, juce::String>> sounds;
    for (const auto& choice : mapping.choices)
        sounds.emplace_back (choice.note, juce::String::fromUTF8 (choice.label.c_str()));
    return sounds;
}
} // namespace

TEST (FactoryProfiles, EveryKitIsValid)
{
    const auto list = factoryList();
    // Stops the test here if the list did not load, since getArray() gives a null pointer for
    // anything but an array and the loop dereferences it.
    ASSERT_EQ (list.size(), 28);
    for (const auto& kit : *list.getArray())
    {
        EXPECT_EQ (kitProblems (kit).joinIntoString ("; "), "");
        EXPECT_FALSE (kit.hasProperty ("global_channel"));

        // Each row's code is written canonically and in row order.
        const auto& properties = kit["instruments"].getDynamicObject()->getProperties();
        // The property set keeps keys in the order they were read, so index i is the position of
        // the row in the JSON text.
        for (int i = 0; i < properties.size(); ++i)
            EXPECT_EQ (properties.getName (i).toString(), rowCodes[i]) << kit["id"].toString();
    }
}

// Kits are matched by position, so adding, removing or moving one needs the same change in this
// table. This is the order of the JSON, not of the loaded catalog, which sorts by name:
// multi_channel is at index 12 here but at index 1 there.
TEST (FactoryProfiles, ListsTheKitsInTheirFixedOrder)
{
    struct Expected
    {
        const char* id;
        const char* name;
        const char* vendor;
        int channel; // 0: rows on channels 1 to 6
        bool legacy;
    };
    const Expected expected[] = {
        {"gm_standard", "General MIDI", "Standard", 10, false},
        {"bitwig_drum_machine_acoustic", "Bitwig - Acoustic", "Bitwig", 1, false},
        {"bitwig_drum_machine", "Bitwig - Electronic", "Bitwig", 1, false},
        {"bitwig_drum_machine_legendary", "Bitwig - Legendary", "Bitwig", 1, false},
        {"bitwig_acoustic_ludwig_1_clean", "Bitwig - Ludwig 1", "Bitwig", 1, true},
        {"bitwig_acoustic_ludwig_2", "Bitwig - Ludwig 2", "Bitwig", 1, true},
        {"bitwig_legend_606_normal", "Bitwig - Legend 606 Normal", "Bitwig", 1, true},
        {"bitwig_legend_606_multi", "Bitwig - Legend 606 Multi", "Bitwig", 1, true},
        {"bitwig_legend_808_normal", "Bitwig - Legend 808 Normal", "Bitwig", 1, true},
        {"bitwig_legend_808_multi", "Bitwig - Legend 808 Multi", "Bitwig", 1, true},
        {"bitwig_legend_909_normal", "Bitwig - Legend 909 Normal", "Bitwig", 1, true},
        {"bitwig_legend_909_multi", "Bitwig - Legend 909 Multi", "Bitwig", 1, true},
        {"multi_channel", "Generic Multi-Channel (Ch 1-6)", "Standard", 0, false},
        {"tr8s", "Roland TR-8S", "Roland", 10, false},
        {"boom_chick", "Cre8audio Boom Chick", "Cre8audio", 10, false},
        {"uvi_beatbox", "UVI BeatBox Anthology", "UVI", 1, false},
        {"playbeat", "Audiomodern Playbeat 4", "Audiomodern", 1, false},
        {"atlas_2", "Algonaut Atlas 2", "Algonaut", 1, false},
        {"xo", "XLN Audio XO", "XLN Audio", 1, false},
        {"drumcomputer", "Sugar Bytes DrumComputer (SB Init)", "Sugar Bytes", 1, false},
        {"triaz", "Wave Alchemy Triaz", "Wave Alchemy", 1, false},
        {"gforce_dmx", "GForce Oberheim DMX", "GForce Software", 1, false},
        {"elektron", "Elektron Digitakt / Syntakt", "Elektron", 0, false},
        {"uvi_falcon_drums", "UVI Falcon Modular Drums", "UVI", 1, false},
        {"microtonic", "Sonic Charge Microtonic", "Sonic Charge", 1, false},
        {"myth_rhythm", "Oceanswift Myth Rhythm", "Oceanswift", 1, false},
        {"baby_audio_tekno", "Baby Audio Tekno", "Baby Audio", 1, false},
        {"cherry_audio_kr55c", "Cherry Audio KR-55C", "Cherry Audio", 1, false},
    };

    const auto list = factoryList();
    ASSERT_EQ (list.size(), (int)std::size (expected));
    for (int i = 0; i < list.size(); ++i)
    {
        const auto& kit = list[i];
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        EXPECT_EQ (kit["id"].toString(), e.id);
        EXPECT_EQ (kit["name"].toString(), e.name);
        EXPECT_EQ (kit["vendor"].toString(), e.vendor);
        // Compares presence, not value: a kit that is not legacy must lack the key altogether, and
        // "legacy_factory": false would fail.
        EXPECT_EQ (kit.hasProperty ("legacy_factory"), e.legacy);
        if (e.legacy)
        {
            EXPECT_EQ (kit["legacy_factory"], juce::var (true));
            EXPECT_EQ (kit.getDynamicObject()->getProperties().getName (1).toString(), "legacy_factory");
        }

        // Rows are numbered from 0 and channels from 1. With channel 0 in the table, row 3 must
        // therefore be on channel 4; with 10, all rows of the kit must be on channel 10.
        auto profile = parseOutputProfile (kit);
        for (const auto& [row, mapping] : profile.instruments)
            EXPECT_EQ (mapping.channel, e.channel == 0 ? row + 1 : e.channel) << row;
    }
}

TEST (FactoryProfiles, GeneralMidiKitIsTheFullPercussionMap)
{
    // Index 0 is the General MIDI kit because the order test above holds it there.
    const auto gm = parseOutputProfile (factoryList()[0]);
    EXPECT_EQ (gm.description, "Complete GM percussion map on channel 10, with optional GM2 extensions explicitly labeled. "
                               "GM2 sounds require a compatible destination kit.");

    using Sounds = std::vector<std::pair<int, juce::String>>;
    // D1 and D2 both offer this list. The vectors are compared element by element, so the order
    // counts too, with the toms first and the GM2 sounds last.
    const Sounds percussion{
        {43, "High Floor Tom"}, {41, "Low Floor Tom"}, {45, "Low Tom"}, {47, "Low-Mid Tom"}, {48, "Hi-Mid Tom"}, {50, "High Tom"}, {37, "Side Stick"}, {39, "Hand Clap"}, {49, "Crash Cymbal 1"}, {51, "Ride Cymbal 1"}, {52, "Chinese Cymbal"}, {53, "Ride Bell"}, {55, "Splash Cymbal"}, {57, "Crash Cymbal 2"}, {59, "Ride Cymbal 2"}, {54, "Tambourine"}, {56, "Cowbell"}, {58, "Vibraslap"}, {60, "High Bongo"}, {61, "Low Bongo"}, {62, "Mute High Conga"}, {63, "Open High Conga"}, {64, "Low Conga"}, {65, "High Timbale"}, {66, "Low Timbale"}, {67, "High Agogo"}, {68, "Low Agogo"}, {69, "Cabasa"}, {70, "Maracas"}, {71, "Short Whistle"}, {72, "Long Whistle"}, {73, "Short Guiro"}, {74, "Long Guiro"}, {75, "Claves"}, {76, "High Wood Block"}, {77, "Low Wood Block"}, {78, "Mute Cuica"}, {79, "Open Cuica"}, {80, "Mute Triangle"}, {81, "Open Triangle"}, {27, "High Q (GM2)"}, {28, "Slap (GM2)"}, {29, "Scratch Push (GM2)"}, {30, "Scratch Pull (GM2)"}, {31, "Sticks (GM2)"}, {32, "Square Click (GM2)"}, {33, "Metronome Click (GM2)"}, {34, "Metronome Bell (GM2)"}, {82, "Shaker (GM2)"}, {83, "Jingle Bell (GM2)"}, {84, "Bell Tree (GM2)"}, {85, "Castanets (GM2)"}, {86, "Mute Surdo (GM2)"}, {87, "Open Surdo (GM2)"}};
    // Guards the table itself against a lost or doubled entry: 40 sounds without the GM2 mark and
    // 14 with it make 54.
    ASSERT_EQ (percussion.size(), 54u);

    // The index is the row and the number is its defaultIndex. D1 starts on entry 0, note 43,
    // while D2 starts on entry 6, note 37 (Side Stick). A note may appear in several rows, as 37
    // does in SN, D1 and D2.
    const std::pair<Sounds, int> rows[] = {
        {{{36, "Bass Drum 1"}, {35, "Acoustic Bass Drum"}}, 0},
        {{{38, "Acoustic Snare"}, {40, "Electric Snare"}, {39, "Hand Clap"}, {37, "Side Stick"}}, 0},
        {percussion, 0},
        {percussion, 6},
        {{{42, "Closed Hi-Hat"}, {82, "Shaker (GM2)"}, {44, "Pedal Hi-Hat"}}, 0},
        {{{46, "Open Hi-Hat"}, {44, "Pedal Hi-Hat"}}, 0},
    };
    ASSERT_EQ (gm.instruments.size(), 6u);
    for (int row = 0; row < 6; ++row)
    {
        const auto& mapping = gm.instruments.at (row);
        EXPECT_EQ (rowSounds (mapping), rows[row].first) << row;
        EXPECT_EQ (mapping.defaultIndex, rows[row].second) << row;
        EXPECT_EQ (mapping.channel, 10);
    }
}

TEST (FactoryProfiles, OneNotePerRowKitsAndTheSixtyFourSlotKit)
{
    const auto list = factoryList();
    // Finds a kit by id, so this test does not depend on the order of the list. An unknown id is
    // recorded as a failure and yields an empty profile, on which instruments.at() below would
    // throw.
    auto kit = [&] (const juce::String& id)
    {
        for (const auto& entry : *list.getArray())
            if (entry["id"] == id)
                return parseOutputProfile (entry);
        ADD_FAILURE() << id;
        return DeviceProfile{};
    };

    const auto multi = kit ("multi_channel"), elektron = kit ("elektron");
    for (int row = 0; row < 6; ++row)
    {
        using Sounds = std::vector<std::pair<int, juce::String>>;
        EXPECT_EQ (rowSounds (multi.instruments.at (row)), (Sounds{{60, "Ch " + juce::String (row + 1)}}));
        EXPECT_EQ (rowSounds (elektron.instruments.at (row)), (Sounds{{60, "Track " + juce::String (row + 1) + " base note"}}));
        EXPECT_EQ (multi.instruments.at (row).defaultIndex, 0);
        EXPECT_EQ (elektron.instruments.at (row).defaultIndex, 0);
    }

    // The loop refers to a data member of the temporary profile, which keeps the whole profile
    // alive until the loop ends. An accessor returning a reference would not do that. 64 is also
    // the most that kitProblems() accepts.
    for (const auto& [row, mapping] : kit ("atlas_2").instruments)
        EXPECT_EQ (mapping.choices.size(), 64u) << row;
}
