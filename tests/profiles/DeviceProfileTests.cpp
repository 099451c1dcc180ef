/*
 * Checks the conversion between kit JSON and DeviceProfile in both directions: parseOutputProfile
 * reads, outputProfileToVar writes. The reader is lenient: it clamps channels, fills in missing
 * labels and skips what it does not know, but keeps odd notes and default indexes for validation
 * elsewhere to judge. The writer puts out a fixed shape, with rows under their codes BD, SN, D1,
 * D2, CH and OH for rows 0 to 5. The last test checks where user kits are stored.
 */
#include "profiles/DeviceProfile.h"
#include "support/JsonTestText.h"
#include "trovik/core/JsonText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace DeviceProfiles;
using vexla::test::oneLine;

namespace
{
// JUCE returns a void value for text it cannot parse, so a typo in a test's JSON fails here and is
// not mistaken for an empty profile.
juce::var parseText (const juce::String& text)
{
    auto value = juce::JSON::parse (text);
    EXPECT_FALSE (value.isVoid()) << text;
    return value;
}

DeviceProfile parseText1 (const juce::String& text)
{
    return parseOutputProfile (parseText (text));
}
} // namespace

// CL is a second code for row 1, the row of SN.
TEST (OutputProfileReader, ReadsRowsByCodeAndAlias)
{
    auto alias = parseText1 (R"({"instruments": {"CL": {"notes": [39]}}})");
    ASSERT_EQ (alias.instruments.size(), 1u);
    // Checked with count first, because operator[] on a map would add a missing row and hide the
    // mistake.
    ASSERT_EQ (alias.instruments.count (1), 1u);
    ASSERT_EQ (alias.instruments[1].choices.size(), 1u);
    EXPECT_EQ (alias.instruments[1].choices[0].note, 39);

    // A later alias replaces the row's earlier entry whole; unknown and lower-case codes are skipped.
    auto replaced = parseText1 (R"({"instruments": {
        "SN": {"notes": [38, 40], "default_index": 1, "channel": 7},
        "CL": {"notes": [39], "labels": ["Clap"]},
        "bd": {"notes": [36]}, "XX": {"notes": [36]}}})");
    ASSERT_EQ (replaced.instruments.size(), 1u);
    const auto& sn = replaced.instruments[1];
    ASSERT_EQ (sn.choices.size(), 1u);
    EXPECT_EQ (sn.choices[0].note, 39);
    EXPECT_EQ (sn.choices[0].label, "Clap");
    // SN had default index 1 and channel 7. Both fall back to their defaults here, so nothing of
    // the earlier entry is merged in.
    EXPECT_EQ (sn.defaultIndex, 0);
    EXPECT_EQ (sn.channel, 1);
}

// The global channel is clamped to 1 to 16 first. A row without a channel, or with one below 1,
// takes that value; a row channel above 16 becomes 16, and one in range wins. With global 20 and
// row channel -3 the result is therefore 16, not 1.
TEST (OutputProfileReader, ClampsChannelsThroughTheGlobalChannel)
{
    struct Case
    {
        const char* json;
        int expectedChannel;
    };
    const Case cases[] = {
        {R"({"global_channel": 0, "instruments": {"BD": {"notes": [36]}}})", 1},
        {R"({"global_channel": 20, "instruments": {"BD": {"notes": [36]}}})", 16},
        {R"({"global_channel": 5, "instruments": {"BD": {"notes": [36], "channel": 0}}})", 5},
        {R"({"global_channel": 20, "instruments": {"BD": {"notes": [36], "channel": -3}}})", 16},
        {R"({"instruments": {"BD": {"notes": [36], "channel": 40}}})", 16},
        {R"({"global_channel": 3, "instruments": {"BD": {"notes": [36], "channel": 12}}})", 12},
        {R"({"instruments": {"BD": {"notes": [36]}}})", 1},
    };
    for (const auto& c : cases)
    {
        auto profile = parseText1 (c.json);
        ASSERT_EQ (profile.instruments.count (0), 1u) << c.json;
        EXPECT_EQ (profile.instruments[0].channel, c.expectedChannel) << c.json;
    }
}

// Labels are filled in one by one, so a list shorter than the notes keeps the names it has. The
// default flag is set where the position equals default_index.
TEST (OutputProfileReader, GeneratesMissingLabelsAndFlagsTheDefault)
{
    auto profile = parseText1 (R"({"instruments": {
        "BD": {"notes": [60, 61], "labels": ["Kick"]},
        "SN": {"notes": [130, 0, 36]},
        "D1": {"notes": [41, 43], "default_index": 5},
        "D2": {"notes": [41, 43], "default_index": 1},
        "CH": {"notes": [42], "default_index": -1}}})");

    const auto& bd = profile.instruments[0].choices;
    EXPECT_EQ (bd[0].label, "Kick");
    // 61 is 5 * 12 + 1, and the octave number is 5 - 2 = 3, hence C#3.
    EXPECT_EQ (bd[1].label, "C#3");
    EXPECT_TRUE (bd[0].isDefault);
    EXPECT_FALSE (bd[1].isDefault);

    const auto& sn = profile.instruments[1].choices;
    // Note 130 is outside the MIDI range and has no name, yet it stays in the list.
    EXPECT_EQ (sn[0].label, "");
    EXPECT_EQ (sn[1].label, "C-2");
    EXPECT_EQ (sn[2].label, "C1");

    // An index past the end is kept as read, so no sound is flagged, and writing the profile gives
    // the same 5 back.
    EXPECT_EQ (profile.instruments[2].defaultIndex, 5);
    for (const auto& choice : profile.instruments[2].choices)
        EXPECT_FALSE (choice.isDefault);
    EXPECT_EQ (outputProfileToVar (profile)["instruments"]["D1"]["default_index"], juce::var (5));

    EXPECT_FALSE (profile.instruments[3].choices[0].isDefault);
    EXPECT_TRUE (profile.instruments[3].choices[1].isDefault);
    EXPECT_FALSE (profile.instruments[4].choices[0].isDefault);
}

// A wrong type counts as a missing value and does not make the whole read fail.
TEST (OutputProfileReader, ToleratesValuesOfOtherTypes)
{
    auto notObject = parseOutputProfile (parseText ("[1, 2]"));
    EXPECT_TRUE (notObject.id.isEmpty());
    EXPECT_TRUE (notObject.instruments.empty());
    EXPECT_TRUE (notObject.isFactory);
    EXPECT_FALSE (notObject.legacyFactory);

    auto odd = parseText1 (R"({"id": 12, "name": "Kit", "legacy_factory": true, "instruments": {
        "BD": {"notes": "36", "labels": ["x"]},
        "SN": {"notes": [38], "labels": "Snare"},
        "CH": 5}})");
    EXPECT_EQ (odd.id, "12");
    // The flag is not taken from the file, even when it says true.
    EXPECT_FALSE (odd.legacyFactory);
    EXPECT_TRUE (odd.instruments[0].choices.empty());
    // Labels given as plain text are ignored, so the name comes from the note: 38 is 3 * 12 + 2,
    // which is D1.
    EXPECT_EQ (odd.instruments[1].choices[0].label, "D1");
    EXPECT_TRUE (odd.instruments[4].choices.empty());
    EXPECT_EQ (odd.instruments[4].channel, 1);

    EXPECT_TRUE (parseText1 (R"({"instruments": [1]})").instruments.empty());
}

// Converting a double beyond the range of int is undefined in C++, so such numbers must be limited
// to the nearest int before the cast.
TEST (OutputProfileReader, ClampsNumbersBeyondIntRange)
{
    auto huge = parseText1 (R"({"id": "huge", "global_channel": 1e300, "instruments": {
        "BD": {"notes": [36, 7.6e58, -1e300], "default_index": 1e300},
        "SN": {"notes": [38], "channel": -1e300}}})");
    const auto& kick = huge.instruments[0];
    ASSERT_EQ (kick.choices.size(), 3u);
    EXPECT_EQ (kick.choices[1].note, std::numeric_limits<int>::max());
    EXPECT_EQ (kick.choices[2].note, std::numeric_limits<int>::min());
    EXPECT_EQ (kick.defaultIndex, std::numeric_limits<int>::max());
    EXPECT_EQ (kick.channel, 16);
    // The huge negative channel is below 1 and falls back to the global one, which was itself
    // clamped from 1e300 to 16.
    EXPECT_EQ (huge.instruments[1].channel, 16);
}

TEST (OutputProfileWriter, WritesTheCanonicalShape)
{
    DeviceProfile profile;
    profile.id = "kit";
    profile.name = "Kit";
    // Row 5 is added before row 0 to show that the output follows row order. Channels 0 and 99 are
    // written as 1 and 16.
    profile.instruments[5].choices.push_back ({46, "Open", true});
    profile.instruments[5].channel = 0;
    profile.instruments[0].choices.push_back ({36, "Kick", true});
    profile.instruments[0].channel = 99;
    // There is no code for row 9, so the writer leaves it out.
    profile.instruments[9].choices.push_back ({1, "nowhere", true});

    EXPECT_EQ (oneLine (outputProfileToVar (profile)),
               R"({"id": "kit", "name": "Kit", "vendor": "", "description": "", "instruments": {)"
               R"("BD": {"notes": [36], "labels": ["Kick"], "default_index": 0, "channel": 16}, )"
               R"("OH": {"notes": [46], "labels": ["Open"], "default_index": 0, "channel": 1}}})");

    // An empty profile still writes all its keys, so a reader can count on them.
    EXPECT_EQ (oneLine (outputProfileToVar (DeviceProfile{})),
               R"({"id": "", "name": "", "vendor": "", "description": "", "instruments": {}})");
}

// Goes through real text, so escaping of line breaks and non-ASCII letters is covered as well.
TEST (OutputProfileWriter, ReadingWhatItWroteGivesTheProfileBack)
{
    DeviceProfile profile;
    profile.id = "my_kit";
    profile.name = juce::CharPointer_UTF8 (u8"Kit \u00e9\u00e8 \U0001F941");
    profile.vendor = "Someone";
    profile.description = "Line one\nline two";
    // Both flags are the opposite of what the reader sets. They are not part of the JSON, so they
    // come back changed.
    profile.isFactory = false;
    profile.legacyFactory = true;
    for (int row = 0; row < 6; ++row)
    {
        auto& mapping = profile.instruments[row];
        // Gives channels 3 to 8, all in range, so clamping cannot alter them.
        mapping.channel = row + 3;
        mapping.defaultIndex = row % 2;
        // The flags must agree with defaultIndex, because the reader works them out from the
        // index: sound 0 in even rows, sound 1 in odd ones.
        mapping.choices.push_back ({36 + row, "Sound " + std::to_string (row), row % 2 == 0});
        mapping.choices.push_back ({100 + row, u8"Klang \u00fc", row % 2 == 1});
    }

    juce::var json;
    ASSERT_TRUE (trovik::json::parse (trovik::json::toText (outputProfileToVar (profile), trovik::json::Layout::multiLine), json).wasOk());
    auto back = parseOutputProfile (json);

    EXPECT_EQ (back.id, profile.id);
    EXPECT_EQ (back.name, profile.name);
    EXPECT_EQ (back.vendor, profile.vendor);
    EXPECT_EQ (back.description, profile.description);
    EXPECT_TRUE (back.isFactory);
    EXPECT_FALSE (back.legacyFactory);
    ASSERT_EQ (back.instruments.size(), 6u);
    for (const auto& [row, mapping] : profile.instruments)
    {
        const auto& read = back.instruments[row];
        EXPECT_EQ (read.channel, mapping.channel);
        EXPECT_EQ (read.defaultIndex, mapping.defaultIndex);
        ASSERT_EQ (read.choices.size(), mapping.choices.size());
        for (size_t i = 0; i < read.choices.size(); ++i)
        {
            EXPECT_EQ (read.choices[i].note, mapping.choices[i].note);
            EXPECT_EQ (read.choices[i].label, mapping.choices[i].label);
            EXPECT_EQ (read.choices[i].isDefault, mapping.choices[i].isDefault);
        }
    }
}

TEST (OutputProfileFolder, IsInsideTheUsersProductFolder)
{
    auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("TROVIK/Vexla/profiles");
    EXPECT_EQ (userProfilesFolder(), expected);
    // Asking for the path must not create the folder. The check needs a data directory in which no
    // kit has been saved.
    EXPECT_FALSE (userProfilesFolder().exists());
}
