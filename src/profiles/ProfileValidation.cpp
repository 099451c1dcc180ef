/*
 * Checks a profile strictly before it is accepted, and computes the content hash that identifies
 * one state of a profile. Validation walks from the top-level fields to the instruments object and
 * then to each row, adding to one shared list of issues. It stops early only where there is
 * nothing left to look into, such as a value that is not an object, so one pass can report many
 * problems.
 */
#include "profiles/ProfileValidation.h"

#include "engine/Instrument.h"
#include "trovik/core/JsonText.h"

#include <array>
#include <utility>

namespace DeviceProfiles
{
namespace
{
// The text limits count UTF-8 bytes, not characters: "é" takes two.
constexpr int maximumNameBytes = 256;
constexpr int maximumVendorBytes = 256;
constexpr int maximumDescriptionBytes = 2048;
constexpr int maximumLabelBytes = 256;
constexpr int maximumNotesPerRow = 128;
constexpr int revisionLength = 64;

const juce::StringArray& allowedProfileKeys()
{
    // Keys are matched with letter case, so "Name" is refused.
    static const juce::StringArray keys{"name", "vendor", "description", "instruments"};
    return keys;
}

const juce::StringArray& allowedMappingKeys()
{
    static const juce::StringArray keys{"notes", "labels", "default_index", "channel"};
    return keys;
}

// Only values JSON gave as integers count; 36.0 or "36" do not.
bool isInteger (const juce::var& value)
{
    return value.isInt() || value.isInt64();
}

bool isIntegerWithin (const juce::var& value, juce::int64 lowest, juce::int64 highest)
{
    // The type test comes first because a juce::var converts on request: the text "36" would
    // otherwise pass as 36.
    return isInteger (value) && (juce::int64)value >= lowest && (juce::int64)value <= highest;
}

bool isStringOfAtMost (const juce::var& value, int maximumBytes)
{
    return value.isString() && value.toString().getNumBytesAsUTF8() <= (size_t)maximumBytes;
}

juce::String elementPath (const juce::String& arrayPath, int index)
{
    return arrayPath + "[" + juce::String (index) + "]";
}

using Issues = std::vector<ValidationIssue>;

void checkMapping (juce::DynamicObject& rows, const juce::String& code, Issues& found)
{
    const auto path = "$.instruments." + code;
    // Tells an absent row from one with a wrong value: "BD": null gets past this test and is
    // reported below as not being an object.
    if (!rows.hasProperty (code))
    {
        found.push_back ({path, "instrument mapping is required"});
        return;
    }

    // This copy shares the row's object and keeps it alive while the array pointers below are in
    // use.
    const auto mapping = rows.getProperty (code);
    if (mapping.getDynamicObject() == nullptr)
    {
        found.push_back ({path, "instrument mapping must be an object"});
        return;
    }

    if (!trovik::json::hasOnlyAllowedKeys (mapping, allowedMappingKeys()))
        found.push_back ({path, "instrument mapping contains unsupported fields"});

    // A missing member or one that is not an array gives a null pointer, which each check below
    // handles.
    const auto* notes = mapping["notes"].getArray();
    const auto* labels = mapping["labels"].getArray();

    if (notes == nullptr || notes->isEmpty() || notes->size() > maximumNotesPerRow)
        found.push_back ({path + ".notes", "notes must contain 1 to 128 unique MIDI notes from 0 to 127"});

    if (notes != nullptr)
    {
        // One flag per MIDI note. The range test must run first because the note is the index.
        // std::exchange sets the flag and returns its old value, so for 36, 38, 36 only the third
        // entry is reported.
        std::array<bool, 128> used{};
        for (int i = 0; i < notes->size(); ++i)
        {
            const auto& note = notes->getReference (i);
            if (!isIntegerWithin (note, 0, 127))
                found.push_back ({elementPath (path + ".notes", i), "MIDI note must be an integer from 0 to 127"});
            else if (std::exchange (used[(size_t)(juce::int64)note], true))
                found.push_back ({elementPath (path + ".notes", i), "MIDI notes must be unique within an instrument"});
        }
    }

    if (notes == nullptr || labels == nullptr || notes->size() != labels->size())
        found.push_back ({path + ".labels", "labels must contain one entry for each MIDI note"});

    if (labels != nullptr)
    {
        // Labels are checked even when the notes are missing or their counts differ. Spaces around
        // a label are allowed as long as some text remains.
        for (int i = 0; i < labels->size(); ++i)
        {
            const auto& label = labels->getReference (i);
            if (!isStringOfAtMost (label, maximumLabelBytes) || label.toString().trim().isEmpty())
                found.push_back ({elementPath (path + ".labels", i), "label must be a non-empty string of at most 256 bytes"});
        }
    }

    const auto defaultIndex = mapping["default_index"];
    // The upper bound follows the list: three notes allow 0 to 2. An empty list gives the bound
    // -1, so no index passes.
    if (notes == nullptr || !isIntegerWithin (defaultIndex, 0, notes->size() - 1))
        found.push_back ({path + ".default_index", "default_index must select an available MIDI note"});

    if (!isIntegerWithin (mapping["channel"], 1, 16))
        found.push_back ({path + ".channel", "channel must be an integer from 1 to 16"});
}

void checkInstruments (const juce::var& instruments, Issues& found)
{
    auto* rows = instruments.getDynamicObject();
    if (rows == nullptr)
    {
        found.push_back ({"$.instruments", "instruments must be an object"});
        return;
    }

    // The count alone is not enough: if another key replaces "BD", the total still fits. The loops
    // below then report "BD" as missing and the other key as unsupported.
    if (rows->getProperties().size() != Vexla::instrumentCount)
        found.push_back ({"$.instruments", "instruments must contain exactly BD, SN, D1, D2, CH, and OH"});

    juce::StringArray codes;
    for (const auto row : Vexla::allInstruments)
        codes.add (Vexla::instrumentCode (row));

    // Goes through the expected codes, not the members, so missing rows are found and the issues
    // come in a fixed order.
    for (const auto& code : codes)
        checkMapping (*rows, code, found);

    // Alias codes that the tolerant reader accepts are refused here too.
    for (const auto& member : rows->getProperties())
        if (!codes.contains (member.name.toString()))
            found.push_back ({"$.instruments." + member.name.toString(), "unsupported instrument key"});
}
} // namespace

std::vector<ValidationIssue> validateOutputProfile (const juce::var& profile)
{
    Issues found;
    if (profile.getDynamicObject() == nullptr)
    {
        found.push_back ({"$", "Profile must be a JSON object"});
        return found;
    }

    if (!trovik::json::hasOnlyAllowedKeys (profile, allowedProfileKeys()))
        found.push_back ({"$", "Profile contains unsupported fields"});

    const auto name = profile["name"];
    if (!isStringOfAtMost (name, maximumNameBytes) || name.toString().trim().isEmpty() || name.toString() != name.toString().trim())
        found.push_back ({"$.name", "name must be a trimmed string from 1 to 256 bytes"});

    // Vendor and description may be empty but not absent, since a missing member is not a string.
    if (!isStringOfAtMost (profile["vendor"], maximumVendorBytes))
        found.push_back ({"$.vendor", "vendor must be a string of at most 256 bytes"});

    if (!isStringOfAtMost (profile["description"], maximumDescriptionBytes))
        found.push_back ({"$.description", "description must be a string of at most 2048 bytes"});

    checkInstruments (profile["instruments"], found);
    return found;
}

juce::String profileRevision (const DeviceProfile& profile)
{
    // The layout and the decimal limit shape the hashed text. Changing either can alter the
    // revision of an unchanged profile, and a revision handed out earlier would no longer match.
    const auto text = trovik::json::toText (outputProfileToVar (profile), trovik::json::Layout::multiLine, 15);
    return juce::SHA256 (text.toRawUTF8(), text.getNumBytesAsUTF8()).toHexString();
}

bool isRevisionHex (const juce::String& text)
{
    // Upper case is accepted too, although profileRevision writes lower case.
    return text.length() == revisionLength && text.containsOnly ("0123456789abcdefABCDEF");
}
} // namespace DeviceProfiles
