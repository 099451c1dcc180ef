/*
 * Checks the strict validator for profile bodies and the revision computed from a profile's
 * canonical text. The validator is tested with a table in which most cases build a fresh valid
 * body, change one thing in it and state the full list of issues expected. Lists are compared as
 * text, so paths, wording and order all count. The revision tests fix one known hash, then change
 * fields one at a time to see which of them the hash covers. One test joins both halves by passing
 * the canonical form to the validator.
 */
#include "profiles/ProfileValidation.h"
#include "trovik/core/JsonText.h"

#include <gtest/gtest.h>

using namespace DeviceProfiles;

namespace
{
// Any JSON value, read with its JSON types (36.0 stays a double, 36 an integer).
juce::var json (const juce::String& text)
{
    // The text is wrapped in a one-element array so that bare values such as null or "Kit" are
    // read the same way as objects. Element 0 is then taken out again.
    juce::var wrapper;
    EXPECT_TRUE (trovik::json::parse ("[" + text + "]", wrapper).wasOk()) << text;
    return wrapper[0];
}

// A valid row with a single sound. validBody() uses it for all six codes, which also shows that
// the same note may appear in different rows.
const juce::String kickRow = R"({"notes": [36], "labels": ["Kick"], "default_index": 0, "channel": 10})";

// Parses a new object on every call. The helpers below change the object they are given, so cases
// sharing one body would see each other's changes.
juce::var validBody()
{
    const auto row = kickRow;
    return json (R"({"name": "Kit", "vendor": "", "description": "", "instruments": {"BD": )" + row + ", \"SN\": " + row + ", \"D1\": " + row + ", \"D2\": " + row + ", \"CH\": " + row + ", \"OH\": " + row + "}}");
}

// Passing the body by value copies only a reference to its object, so this changes the caller's
// object as well. That does no harm here because the cases pass temporaries; a body that is needed
// again must be cloned first. An existing key gets the new value and an unknown key is added.
juce::var with (juce::var body, const char* key, const juce::var& value)
{
    body.getDynamicObject()->setProperty (key, value);
    return body;
}

// Returns the body so that calls can be nested, with the innermost applied first: the case with
// the key in another case removes "name" and then adds "Name".
juce::var without (juce::var body, const char* key)
{
    body.getDynamicObject()->removeProperty (key);
    return body;
}

// A code that is not there yet becomes an additional key, which is how the alias cases get a
// seventh row.
juce::var withRow (juce::var body, const char* code, const juce::String& rowText)
{
    body["instruments"].getDynamicObject()->setProperty (code, json (rowText));
    return body;
}

// Followed by withRow() under another code, this keeps the number of rows at six, so the cases can
// tell a wrong count from a wrong key.
juce::var withoutRow (juce::var body, const char* code)
{
    body["instruments"].getDynamicObject()->removeProperty (code);
    return body;
}

// Text of exactly the given number of UTF-8 bytes, mostly two-byte characters, so that a count
// of characters would be about half of it.
juce::String textOfBytes (int bytes)
{
    // For 257 bytes this gives 128 two-byte characters and one "a", which is 129 characters. A
    // limit that counted characters would let that through as less than 256.
    const auto text = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), bytes / 2) + (bytes % 2 == 1 ? "a" : "");
    EXPECT_EQ ((int)text.getNumBytesAsUTF8(), bytes);
    return text;
}

// Builds the text of a JSON array from an element function: a count of 3 that returns the index
// gives "[0, 1, 2]", and a count of 0 gives "[]".
juce::String jsonList (int count, const std::function<juce::String (int)>& element)
{
    juce::StringArray elements;
    for (int i = 0; i < count; ++i)
        elements.add (element (i));
    return "[" + elements.joinIntoString (", ") + "]";
}

// Turns the issues into one line each, so a failed comparison prints both complete lists. An empty
// result means that the body is valid.
juce::String describe (const std::vector<ValidationIssue>& issues)
{
    juce::String text;
    for (const auto& issue : issues)
        text << issue.path << "  " << issue.message << "\n";
    return text;
}

using Expected = std::vector<std::pair<juce::String, juce::String>>;

// Must write the same layout as the overload above, two blanks between path and message included,
// or equal lists would compare as different.
juce::String describe (const Expected& issues)
{
    juce::String text;
    for (const auto& [path, message] : issues)
        text << path << "  " << message << "\n";
    return text;
}

// The tests compare these texts whole, so a changed wording in the validator has to be changed
// here as well.
const juce::String notesMessage = "notes must contain 1 to 128 unique MIDI notes from 0 to 127";
const juce::String noteMessage = "MIDI note must be an integer from 0 to 127";
const juce::String uniqueMessage = "MIDI notes must be unique within an instrument";
const juce::String labelsMessage = "labels must contain one entry for each MIDI note";
const juce::String labelMessage = "label must be a non-empty string of at most 256 bytes";
const juce::String defaultMessage = "default_index must select an available MIDI note";
const juce::String channelMessage = "channel must be an integer from 1 to 16";
const juce::String nameMessage = "name must be a trimmed string from 1 to 256 bytes";
const juce::String sixRowsMessage = "instruments must contain exactly BD, SN, D1, D2, CH, and OH";
} // namespace

// Each case lists all issues, not just the first, because the validator goes on after a problem.
// Issues come in a fixed order: the root, name, vendor and description, then the rows. Within a
// row the order is unknown fields, notes, labels, default_index and channel.
TEST (ProfileValidation, ReportsEveryProblemWithItsPathInOrder)
{
    // Replaces only the SN row, so all expected paths start at $.instruments.SN. The arguments are
    // pieces of JSON text, which lets a case give a value of the wrong type, such as "\"10\"" for
    // a channel written as a string.
    const auto snRow = [] (const juce::String& notes, const juce::String& labels, const juce::String& defaultIndex = "0", const juce::String& channel = "10")
    {
        return withRow (validBody(), "SN", R"({"notes": )" + notes + R"(, "labels": )" + labels + R"(, "default_index": )" + defaultIndex + R"(, "channel": )" + channel + "}");
    };
    const auto manyLabels = jsonList (129, [] (int)
                                      { return juce::String ("\"x\""); });
    // The index modulo 128 gives 0 to 127 and then 0 again at index 128. The list is thus too long
    // and also has a repeat, and both are reported. A default_index of 128 is still within the 129
    // entries, so it adds no issue.
    const auto allNotesAndOneAgain = jsonList (129, [] (int i)
                                               { return juce::String (i % 128); });

    // The message about the six rows depends on the number of keys. An alias in place of SN leaves
    // six keys and is reported only at the two rows concerned, while an alias beside the six makes
    // seven and adds the general message. Codes are case-sensitive, so "ch" does not count as CH.
    const struct
    {
        const char* what;
        // Numbers are judged by JSON type as well as by value, so 36.0 and "36" are refused as
        // notes although they equal 36. The note 4294967332 is 2^32 + 36 and would turn into a
        // valid 36 if it were cut to 32 bits before the range check.
        juce::var body;
        // A note that is refused does not take part in the check for repeats: 300 given twice
        // yields two note messages and no message about uniqueness. An empty notes list also makes
        // default_index wrong, since there is nothing to select. With notes that are not an array,
        // even empty labels are reported.
        Expected expected;
    } cases[] = {
        {"valid", validBody(), {}},
        {"an array", json ("[]"), {{"$", "Profile must be a JSON object"}}},
        {"a string", json ("\"Kit\""), {{"$", "Profile must be a JSON object"}}},
        {"the id and a name only", json (R"({"id": "kit", "name": "Kit"})"), {{"$", "Profile contains unsupported fields"}, {"$.vendor", "vendor must be a string of at most 256 bytes"}, {"$.description", "description must be a string of at most 2048 bytes"}, {"$.instruments", "instruments must be an object"}}},
        {"the factory flag", with (validBody(), "legacy_factory", true), {{"$", "Profile contains unsupported fields"}}},
        {"a key in another case", with (without (validBody(), "name"), "Name", "Kit"), {{"$", "Profile contains unsupported fields"}, {"$.name", nameMessage}}},

        {"a leading blank in the name", with (validBody(), "name", " Kit"), {{"$.name", nameMessage}}},
        {"a trailing line break in the name", with (validBody(), "name", "Kit\n"), {{"$.name", nameMessage}}},
        {"an empty name", with (validBody(), "name", ""), {{"$.name", nameMessage}}},
        {"a blank name", with (validBody(), "name", "   "), {{"$.name", nameMessage}}},
        {"a number as name", with (validBody(), "name", 5), {{"$.name", nameMessage}}},
        {"no name", without (validBody(), "name"), {{"$.name", nameMessage}}},
        {"a name of 256 bytes", with (validBody(), "name", textOfBytes (256)), {}},
        {"a name of 257 bytes", with (validBody(), "name", textOfBytes (257)), {{"$.name", nameMessage}}},
        {"a vendor of 256 bytes", with (validBody(), "vendor", textOfBytes (256)), {}},
        {"a vendor of 257 bytes", with (validBody(), "vendor", textOfBytes (257)), {{"$.vendor", "vendor must be a string of at most 256 bytes"}}},
        {"a null vendor", with (validBody(), "vendor", json ("null")), {{"$.vendor", "vendor must be a string of at most 256 bytes"}}},
        {"a description of 2048 bytes", with (validBody(), "description", textOfBytes (2048)), {}},
        {"a description of 2049 bytes", with (validBody(), "description", textOfBytes (2049)), {{"$.description", "description must be a string of at most 2048 bytes"}}},
        {"no description", without (validBody(), "description"), {{"$.description", "description must be a string of at most 2048 bytes"}}},

        {"no instruments", without (validBody(), "instruments"), {{"$.instruments", "instruments must be an object"}}},
        {"instruments as an array", with (validBody(), "instruments", json ("[]")), {{"$.instruments", "instruments must be an object"}}},
        {"empty instruments", with (validBody(), "instruments", json ("{}")), {{"$.instruments", sixRowsMessage}, {"$.instruments.BD", "instrument mapping is required"}, {"$.instruments.SN", "instrument mapping is required"}, {"$.instruments.D1", "instrument mapping is required"}, {"$.instruments.D2", "instrument mapping is required"}, {"$.instruments.CH", "instrument mapping is required"}, {"$.instruments.OH", "instrument mapping is required"}}},
        {"an alias beside the six codes", withRow (validBody(), "CL", kickRow), {{"$.instruments", sixRowsMessage}, {"$.instruments.CL", "unsupported instrument key"}}},
        {"an alias in place of a code", withRow (withoutRow (validBody(), "SN"), "CL", kickRow), {{"$.instruments.SN", "instrument mapping is required"}, {"$.instruments.CL", "unsupported instrument key"}}},
        {"a row missing", withoutRow (validBody(), "OH"), {{"$.instruments", sixRowsMessage}, {"$.instruments.OH", "instrument mapping is required"}}},
        {"a lower-case code", withRow (withoutRow (validBody(), "CH"), "ch", kickRow), {{"$.instruments.CH", "instrument mapping is required"}, {"$.instruments.ch", "unsupported instrument key"}}},
        {"a null row", withRow (validBody(), "D1", "null"), {{"$.instruments.D1", "instrument mapping must be an object"}}},
        {"an array row", withRow (validBody(), "D1", "[36]"), {{"$.instruments.D1", "instrument mapping must be an object"}}},
        {"an unknown row key", withRow (validBody(), "D2", R"({"notes": [36], "labels": ["Kick"], "default_index": 0, "channel": 10, "note_names": []})"), {{"$.instruments.D2", "instrument mapping contains unsupported fields"}}},
        // Rows are checked in row order, whatever order the object keeps them in.
        {"problems in two rows", withRow (withRow (validBody(), "OH", R"({"notes": [36], "labels": ["Kick"], "default_index": 0, "channel": 0})"), "BD", R"({"notes": [36], "labels": ["Kick"], "default_index": 0, "channel": 17})"), {{"$.instruments.BD.channel", channelMessage}, {"$.instruments.OH.channel", channelMessage}}},

        {"a fraction, a repeat and a note too high", snRow ("[36, 36.5, 36, 200]", R"(["a", "b", "c", "d"])"), {{"$.instruments.SN.notes[1]", noteMessage}, {"$.instruments.SN.notes[2]", uniqueMessage}, {"$.instruments.SN.notes[3]", noteMessage}}},
        {"a whole number written with a fraction", snRow ("[36.0]", R"(["a"])"), {{"$.instruments.SN.notes[0]", noteMessage}}},
        {"notes given as text and truth", snRow (R"(["36", true, -1, 127, 0])", R"(["a", "b", "c", "d", "e"])"), {{"$.instruments.SN.notes[0]", noteMessage}, {"$.instruments.SN.notes[1]", noteMessage}, {"$.instruments.SN.notes[2]", noteMessage}}},
        {"a note beyond 32 bits", snRow ("[4294967332]", R"(["a"])"), {{"$.instruments.SN.notes[0]", noteMessage}}},
        {"no notes", snRow ("[]", "[]"), {{"$.instruments.SN.notes", notesMessage}, {"$.instruments.SN.default_index", defaultMessage}}},
        {"129 notes with one repeated", snRow (allNotesAndOneAgain, manyLabels, "128"), {{"$.instruments.SN.notes", notesMessage}, {"$.instruments.SN.notes[128]", uniqueMessage}}},
        {"notes as text", snRow ("\"x\"", "[]"), {{"$.instruments.SN.notes", notesMessage}, {"$.instruments.SN.labels", labelsMessage}, {"$.instruments.SN.default_index", defaultMessage}}},
        {"a blank label", snRow ("[36, 38]", R"(["Kick", "   "])"), {{"$.instruments.SN.labels[1]", labelMessage}}},
        {"a label with blanks around it", snRow ("[36]", R"([" Kick "])"), {}},
        {"three labels for two notes", snRow ("[36, 38]", R"(["Kick", "Snare", ""])"), {{"$.instruments.SN.labels", labelsMessage}, {"$.instruments.SN.labels[2]", labelMessage}}},
        {"no labels", withRow (validBody(), "SN", R"({"notes": [36], "default_index": 0, "channel": 10})"), {{"$.instruments.SN.labels", labelsMessage}}},
        {"a number as label", snRow ("[36]", "[7]"), {{"$.instruments.SN.labels[0]", labelMessage}}},
        {"a label of 256 bytes", snRow ("[36]", "[\"" + textOfBytes (256) + "\"]"), {}},
        {"a label of 257 bytes", snRow ("[36]", "[\"" + textOfBytes (257) + "\"]"), {{"$.instruments.SN.labels[0]", labelMessage}}},
        {"the last note as default", snRow ("[36, 38]", R"(["a", "b"])", "1"), {}},
        {"a default past the notes", snRow ("[36, 38]", R"(["a", "b"])", "2"), {{"$.instruments.SN.default_index", defaultMessage}}},
        {"a negative default", snRow ("[36]", R"(["a"])", "-1"), {{"$.instruments.SN.default_index", defaultMessage}}},
        {"a default as text", snRow ("[36]", R"(["a"])", "\"0\""), {{"$.instruments.SN.default_index", defaultMessage}}},
        {"a default with a fraction", snRow ("[36]", R"(["a"])", "0.0"), {{"$.instruments.SN.default_index", defaultMessage}}},
        {"channel 1", snRow ("[36]", R"(["a"])", "0", "1"), {}},
        {"channel 16", snRow ("[36]", R"(["a"])", "0", "16"), {}},
        {"channel 0", snRow ("[36]", R"(["a"])", "0", "0"), {{"$.instruments.SN.channel", channelMessage}}},
        {"channel 17", snRow ("[36]", R"(["a"])", "0", "17"), {{"$.instruments.SN.channel", channelMessage}}},
        {"a channel as text", snRow ("[36]", R"(["a"])", "0", "\"10\""), {{"$.instruments.SN.channel", channelMessage}}},
        {"a channel with a fraction", snRow ("[36]", R"(["a"])", "0", "10.0"), {{"$.instruments.SN.channel", channelMessage}}},
        {"no channel", withRow (validBody(), "SN", R"({"notes": [36], "labels": ["a"], "default_index": 0})"), {{"$.instruments.SN.channel", channelMessage}}},
        {"everything wrong in one row", withRow (validBody(), "SN", R"({"notes": [300, 300], "labels": [""], "default_index": 5, "channel": 99, "x": 1})"), {{"$.instruments.SN", "instrument mapping contains unsupported fields"}, {"$.instruments.SN.notes[0]", noteMessage}, {"$.instruments.SN.notes[1]", noteMessage}, {"$.instruments.SN.labels", labelsMessage}, {"$.instruments.SN.labels[0]", labelMessage}, {"$.instruments.SN.default_index", defaultMessage}, {"$.instruments.SN.channel", channelMessage}}},
    };

    // The expectation does not end the loop, so one run shows all failing cases, each with its
    // description.
    for (const auto& c : cases)
        EXPECT_EQ (describe (validateOutputProfile (c.body)), describe (c.expected)) << c.what;
}

TEST (ProfileValidation, TheCanonicalFormOfAProfileIsAValidBodyOnceTheIdIsLeftOut)
{
    DeviceProfile profile;
    profile.id = "my_kit";
    profile.name = "My kit";
    // The flag marks the first sound while defaultIndex selects the second. Each row gets its own
    // channel, and notes 36 to 41 never meet the second note, 60.
    for (int row = 0; row < 6; ++row)
        profile.instruments[row] = {{{36 + row, "Sound", true}, {60, "Other", false}}, 1, row + 1};

    auto body = outputProfileToVar (profile);
    // Only the id stands between the canonical form and a valid body. The validator requires
    // vendor and description, so the writer has to put them out even though they are empty here.
    EXPECT_EQ (describe (validateOutputProfile (body)), "$  Profile contains unsupported fields\n");
    body.getDynamicObject()->removeProperty ("id");
    EXPECT_EQ (describe (validateOutputProfile (body)), "");
}

TEST (ProfileRevision, IsTheSha256OfTheCanonicalMultiLineText)
{
    DeviceProfile profile;
    profile.id = "a";
    profile.name = "B";

    // The hash of exactly {\r\n  "id": "a",\r\n  "name": "B",\r\n  "vendor": "",\r\n  "description": "",\r\n  "instruments": {\r\n  }\r\n}
    EXPECT_EQ (profileRevision (profile), "2ca6a4f3ea9b4fd8d60c995bebec3740cc7dbd832fce6c4dafbb88374bf60c5d");
}

TEST (ProfileRevision, CoversExactlyWhatTheWriterWrites)
{
    DeviceProfile base;
    base.id = "kit";
    base.name = "Kit";
    base.instruments[0] = {{{36, "Kick", true}, {35, "Deep kick", false}}, 0, 1};
    const auto revision = profileRevision (base);
    // A SHA-256 has 256 bits, and at four bits per digit that makes 64 hex digits. They are
    // written in lower case, although isRevisionHex() accepts both cases.
    EXPECT_EQ (revision.length(), 64);
    EXPECT_TRUE (revision.containsOnly ("0123456789abcdef"));

    // Changes only things that do not reach the written text, all at once. The two profile flags
    // and isDefault are not written, so profiles that differ only in them share a revision.
    auto flags = base;
    flags.isFactory = !base.isFactory;
    flags.legacyFactory = true;
    flags.instruments[0].choices[0].isDefault = false;
    flags.instruments[0].channel = 0; // written clamped to 1
    EXPECT_EQ (profileRevision (flags), revision);

    // From here on each copy starts from base and differs in one field, so a revision that stays
    // equal points to the field that is not covered. Here only one letter changes its case.
    auto label = base;
    label.instruments[0].choices[1].label = "Deep Kick";
    EXPECT_NE (profileRevision (label), revision);

    auto channel = base;
    channel.instruments[0].channel = 2;
    EXPECT_NE (profileRevision (channel), revision);

    // Together with the isDefault change above, this shows that the default sound is recorded by
    // its index alone.
    auto defaultIndex = base;
    defaultIndex.instruments[0].defaultIndex = 1;
    EXPECT_NE (profileRevision (defaultIndex), revision);

    auto id = base;
    id.id = "kit2";
    EXPECT_NE (profileRevision (id), revision);
}

TEST (ProfileRevision, FormCheckAcceptsSixtyFourHexDigitsOfEitherCase)
{
    // Sixteen digits repeated four times make the 64 characters required.
    const auto lower = juce::String::repeatedString ("0123456789abcdef", 4);
    const struct
    {
        // The replacements at position 10 keep the length at 64 characters, so the digits
        // themselves must be checked. The last of them is one character but two bytes. The
        // neighbouring lengths 63 and 65 and the empty text are refused too.
        juce::String text;
        bool expected;
    } cases[] = {
        {lower, true},
        {lower.toUpperCase(), true},
        {lower.dropLastCharacters (1), false},
        {lower + "0", false},
        {lower.replaceSection (10, 1, "g"), false},
        {lower.replaceSection (10, 1, " "), false},
        {lower.replaceSection (10, 1, juce::CharPointer_UTF8 ("\xc3\xa9")), false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (isRevisionHex (c.text), c.expected) << c.text;

    DeviceProfile profile;
    // Joins the two functions: what profileRevision() returns must pass the form check, even for a
    // profile whose id and name were never set.
    EXPECT_TRUE (isRevisionHex (profileRevision (profile)));
}
