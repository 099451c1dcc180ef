/*
 * Converts output profiles between JSON and records. Reading goes from the profile's own fields to
 * its rows, passing the global channel down as the fallback for each row. Writing puts a channel
 * on every row and no global one, so a fallback comes back as the row's own. The factory flags are
 * not part of the JSON: a parsed profile has isFactory true until its caller changes it.
 */
#include "profiles/DeviceProfile.h"

#include "engine/Instrument.h"
#include "engine/JsonNumbers.h"
#include "trovik/ui/UserDataFolder.h"

namespace DeviceProfiles
{
namespace
{
constexpr int lowestChannel = 1;
constexpr int highestChannel = 16;

InstrumentMapping parseMapping (const juce::var& json, int globalChannel)
{
    const auto clampedGlobal = juce::jmin (globalChannel, highestChannel);

    InstrumentMapping mapping;
    // Numbers from the file are clamped into int range: converting a larger double is undefined.
    mapping.defaultIndex = Vexla::toClampedInt (json.getProperty ("default_index", 0));

    const auto channel = json.hasProperty ("channel") ? Vexla::toClampedInt (json.getProperty ("channel", 0)) : clampedGlobal;
    // Zero or less means the global channel, which the caller has raised to at least 1, so the
    // result is within 1..16. With global channel 10, a row channel of 0 gives 10 and one of 20
    // gives 16.
    mapping.channel = juce::jmin (channel <= 0 ? globalChannel : channel, highestChannel);

    // The pointers outlive the temporary vars because json still holds the same reference-counted
    // arrays.
    const auto* notes = json.getProperty ("notes", {}).getArray();
    const auto* labels = json.getProperty ("labels", {}).getArray();
    // A row without a notes array is still returned, with its channel and default index but no
    // sounds.
    if (notes == nullptr)
        return mapping;

    for (int i = 0; i < notes->size(); ++i)
    {
        NoteChoice choice;
        choice.note = Vexla::toClampedInt ((*notes)[i]);
        // Labels may be fewer than notes: notes 36 and 38 with the single label "Kick" give "Kick"
        // and "D1". A label that is present but empty is kept.
        choice.label = labels != nullptr && i < labels->size() ? (*labels)[i].toString().toStdString()
                                                               : generatedNoteLabel (choice.note);
        // With an index outside the list, no choice is marked as default.
        choice.isDefault = i == mapping.defaultIndex;
        mapping.choices.push_back (std::move (choice));
    }
    return mapping;
}
} // namespace

// Octave 3 holds middle C (60), so 36 is "C1" and 0 is "C-2"; outside 0..127 JUCE gives "".
std::string generatedNoteLabel (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 3).toStdString();
}

DeviceProfile parseOutputProfile (const juce::var& json)
{
    DeviceProfile profile;
    profile.id = json.getProperty ("id", {}).toString();
    profile.name = json.getProperty ("name", {}).toString();
    profile.vendor = json.getProperty ("vendor", {}).toString();
    profile.description = json.getProperty ("description", {}).toString();

    // Only the lower limit is applied here; parseMapping applies the upper one.
    const auto globalChannel = juce::jmax (Vexla::toClampedInt (json.getProperty ("global_channel", lowestChannel)), lowestChannel);

    auto* rows = json.getProperty ("instruments", {}).getDynamicObject();
    if (rows == nullptr)
        return profile;

    // A later member naming the same row (an alias after its code) replaces the earlier one whole.
    for (const auto& member : rows->getProperties())
    {
        const auto row = Vexla::instrumentCodeMap.find (member.name.toString().toStdString());
        if (row != Vexla::instrumentCodeMap.end())
            profile.instruments[(int)row->second] = parseMapping (member.value, globalChannel);
    }
    return profile;
}

juce::var outputProfileToVar (const DeviceProfile& profile)
{
    auto* object = new juce::DynamicObject();
    // The var takes ownership of the new object at once, so that it is released on every path.
    juce::var result (object);
    object->setProperty ("id", profile.id);
    object->setProperty ("name", profile.name);
    object->setProperty ("vendor", profile.vendor);
    object->setProperty ("description", profile.description);

    auto* rows = new juce::DynamicObject();
    juce::var rowsVar (rows);
    // The map runs in ascending row order, which keeps the members' order the same however the
    // profile was built.
    for (const auto& [row, mapping] : profile.instruments)
    {
        const auto code = Vexla::instrumentCode (row);
        // A row index without a code has no member name to go under, so it is left out of the
        // JSON.
        if (code.empty())
            continue;

        juce::Array<juce::var> notes, labels;
        for (const auto& choice : mapping.choices)
        {
            notes.add (choice.note);
            labels.add (juce::String::fromUTF8 (choice.label.data(), (int)choice.label.size()));
        }

        auto* entry = new juce::DynamicObject();
        juce::var entryVar (entry);
        entry->setProperty ("notes", notes);
        entry->setProperty ("labels", labels);
        // Written as it stands, even past the last sound, while the channel is limited to 1..16.
        entry->setProperty ("default_index", mapping.defaultIndex);
        entry->setProperty ("channel", juce::jlimit (lowestChannel, highestChannel, mapping.channel));
        rows->setProperty (juce::Identifier (code.c_str()), entryVar);
    }
    object->setProperty ("instruments", rowsVar);
    return result;
}

juce::File userProfilesFolder()
{
    return trovik::resolveUserDataFolder ("TROVIK/Vexla/profiles");
}
} // namespace DeviceProfiles
