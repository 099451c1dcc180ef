/*
 * Validates kits and writes them to or deletes them from the user profile store, then has the
 * audio engine reload. saveKit works on a copy that passes from the checks through naming, writing
 * and activation, and reaches the caller's kit after all of them succeed. An expected revision
 * guards changes to an existing kit, and conflict separates a kit that changed elsewhere from
 * other failures. Both operations look up the selected kit before they write, and finish with
 * noteOwnProfileChange.
 */
#include "profile_editor/KitProfileSaving.h"

#include "profiles/ProfileCatalog.h"
#include "profiles/ProfileValidation.h"

#include <optional>
#include <set>

namespace KitProfileSaving
{
namespace
{
using DeviceProfiles::DeviceProfile;

constexpr int maxNameBytes = 256;
constexpr int maxSoundsPerRow = 128;
constexpr int rowCount = 6;

const char* const keptEdits = " Your edits have been kept.";

juce::String rowMessage (int row, const juce::String& ending)
{
    return "Row " + juce::String (row + 1) + ending;
}

/** Checks one row and fills in what the store expects: empty labels named after their note,
    the default flag on exactly the default sound. */
juce::Result checkRow (DeviceProfile& kit, int row)
{
    // Looked up with find because indexing the map would add the missing row to the kit.
    const auto found = kit.instruments.find (row);
    if (found == kit.instruments.end() || found->second.choices.empty() || (int)found->second.choices.size() > maxSoundsPerRow)
        return juce::Result::fail (rowMessage (row, ": use 1 to 128 sound variants."));

    auto& mapping = found->second;
    // A negative default would leave the row without a default sound.
    if (mapping.defaultIndex < 0 || mapping.defaultIndex >= (int)mapping.choices.size() || mapping.channel < 1 || mapping.channel > 16)
        return juce::Result::fail (rowMessage (row, ": invalid default note or channel."));

    std::set<int> usedNotes;
    // Labels and flags are changed during the pass, so a failure can leave the kit partly
    // normalised; saveKit passes a copy for that reason.
    for (size_t i = 0; i < mapping.choices.size(); ++i)
    {
        auto& sound = mapping.choices[i];
        if (sound.note < 0 || sound.note > 127)
            return juce::Result::fail (rowMessage (row, ": MIDI note must be from 0 to 127."));
        // The insert reports false for a note already in the set, so the message names the second
        // use of a repeated note.
        if (!usedNotes.insert (sound.note).second)
            return juce::Result::fail (rowMessage (row, ": MIDI note " + juce::String (sound.note) + " is already used by another variant."));
        if ((int)sound.label.size() > maxNameBytes)
            return juce::Result::fail (rowMessage (row, ": variant name is too long."));

        if (juce::String::fromUTF8 (sound.label.c_str(), (int)sound.label.size()).trim().isEmpty())
            sound.label = DeviceProfiles::generatedNoteLabel (sound.note);
        // The flag is rewritten from the index, which overrides whatever flags the sounds came
        // with.
        sound.isDefault = (int)i == mapping.defaultIndex;
    }
    return juce::Result::ok();
}

juce::Result checkKit (DeviceProfile& kit)
{
    kit.name = kit.name.trim();
    if (kit.name.isEmpty())
        return juce::Result::fail ("Enter a profile name.");
    // The limit counts UTF-8 bytes, so a name with accented letters reaches it in fewer than 256
    // characters.
    if ((int)kit.name.getNumBytesAsUTF8() > maxNameBytes)
        return juce::Result::fail ("Profile name is too long.");

    for (int row = 0; row < rowCount; ++row)
        if (auto result = checkRow (kit, row); result.failed())
            return result;
    return juce::Result::ok();
}

const DeviceProfile* findKit (const std::vector<DeviceProfile>& kits, const juce::String& id)
{
    for (const auto& kit : kits)
        if (kit.id == id)
            return &kit;
    return nullptr;
}

juce::String freshKitId (const std::vector<DeviceProfile>& kits)
{
    for (;;)
    {
        // The id is the prefix and a UUID's 32 hex digits in lower case; the loop draws again if a
        // kit in the list already has it.
        auto id = "user_" + juce::Uuid().toDashedString().removeCharacters ("-").toLowerCase();
        if (findKit (kits, id) == nullptr)
            return id;
    }
}

/** A stored row's channel as playback reads it: a missing row or a channel above 16 is 1. */
int storedChannel (const DeviceProfile& kit, int row)
{
    const auto found = kit.instruments.find (row);
    if (found == kit.instruments.end() || found->second.channel > 16)
        return 1;
    return found->second.channel;
}

bool channelsDiffer (const DeviceProfile& kit, const DeviceProfile* stored)
{
    // With no stored kit to compare, the channels count as changed.
    if (stored == nullptr)
        return true;
    for (int row = 0; row < rowCount; ++row)
        if (storedChannel (kit, row) != storedChannel (*stored, row))
            return true;
    return false;
}
} // namespace

juce::String uniqueKitName (const juce::String& trimmedName, const std::vector<DeviceProfile>& kits)
{
    auto isTaken = [&kits] (const juce::String& name)
    {
        for (const auto& kit : kits)
            if (kit.name.equalsIgnoreCase (name))
                return true;
        return false;
    };

    auto candidate = trimmedName;
    for (int suffix = 2; isTaken (candidate); ++suffix)
    {
        const auto ending = " (" + juce::String (suffix) + ")";
        // Each attempt starts again from the original name, so suffixes do not pile up: with
        // "Studio" and "Studio (2)" taken, the result is "Studio (3)". The ending " (2)" has 4
        // bytes, which leaves the name at most 252.
        auto base = trimmedName;
        while (base.isNotEmpty() && (int)(base.getNumBytesAsUTF8() + ending.getNumBytesAsUTF8()) > maxNameBytes)
            base = base.dropLastCharacters (1);
        candidate = base + ending;
    }
    return candidate;
}

juce::Result saveKit (OutputProfileOperationTarget& target, DeviceProfile& kit, bool createNew, const juce::String& expectedRevision, bool& conflict)
{
    conflict = false;
    // The checks rename and relabel, so they run on a copy and a failed save leaves the caller's
    // kit untouched.
    auto copy = kit;
    if (auto checked = checkKit (copy); checked.failed())
        return checked;

    // The catalog must outlive the comparison of channels below, because stored points into it.
    const auto catalog = DeviceProfiles::loadOutputProfiles();
    const DeviceProfile* stored = nullptr;
    if (createNew)
    {
        // The name is made unique after the check has trimmed it, as uniqueKitName expects, and
        // any suffix keeps it within the byte limit.
        copy.name = uniqueKitName (copy.name, catalog.profiles);
        copy.id = freshKitId (catalog.profiles);
    }
    else
    {
        stored = findKit (catalog.profiles, copy.id);
        if (stored != nullptr && stored->isFactory)
            return juce::Result::fail ("Factory profiles are read-only. Save a personal kit copy.");
        if (!DeviceProfiles::isRevisionHex (expectedRevision))
            return juce::Result::fail ("Reload the profile before saving it.");
        if (stored == nullptr)
        {
            // A kit gone from the catalog counts as a conflict, unlike a malformed revision, which
            // fails without setting the flag.
            conflict = true;
            return juce::Result::fail (juce::String ("The profile was removed.") + keptEdits);
        }
    }

    copy.isFactory = false;
    copy.legacyFactory = false;
    // Both facts are taken before the write: whether this kit is the selected one, and whether its
    // channels differ from those in the catalog just loaded.
    const bool isActive = selectedProfileIdOf (target.editEngine) == copy.id;
    const bool channelsChanged = channelsDiffer (copy, stored);

    // A new kit has no earlier revision to match, so it passes an empty one; for an existing kit
    // the expected revision goes along, and conflict tells which failure message fits.
    if (!target.editEngine.saveUserProfile (copy, createNew ? juce::String() : expectedRevision, &conflict, createNew))
        return juce::Result::fail ((conflict ? juce::String ("The profile changed elsewhere.") : juce::String ("Could not write the profile.")) + keptEdits);

    // The second argument is false just when the selected kit's channels changed; a save that
    // leaves them alone, or concerns another kit, passes true.
    target.audioEngine.reloadProfilesIfChanged (nullptr, !(isActive && channelsChanged));

    // A new kit must also become active. If that fails, the profile just written is deleted again,
    // using the revision computed from the same copy, and the audio engine reloads once more.
    if (createNew && !target.setActiveOutputProfile (copy.id, false, false))
    {
        target.editEngine.deleteUserProfile (copy.id, DeviceProfiles::profileRevision (copy), nullptr);
        target.audioEngine.reloadProfilesIfChanged (nullptr, true);
        return juce::Result::fail (juce::String ("Could not activate the new profile.") + keptEdits);
    }

    // Reached after the write and any activation succeeded, so the caller now receives the final
    // id, name, labels and flags.
    kit = std::move (copy);
    noteOwnProfileChange (target, createNew || isActive);
    return juce::Result::ok();
}

juce::Result deleteKit (OutputProfileOperationTarget& target, const juce::String& id, const juce::String& expectedRevision, bool& conflict)
{
    conflict = false;
    if (!DeviceProfiles::isRevisionHex (expectedRevision))
        return juce::Result::fail ("Reload the profile before deleting it.");

    // Read before the delete, so that the notification at the end tells whether the removed kit
    // was the selected one.
    const bool wasActive = selectedProfileIdOf (target.editEngine) == id;
    // The engine compares the revision; a mismatch reported through conflict gets its own message,
    // and nothing is reloaded after a failure.
    if (!target.editEngine.deleteUserProfile (id, expectedRevision, &conflict))
        return juce::Result::fail (conflict ? "The profile changed elsewhere. Reload it before deleting." : "Could not delete the profile.");

    target.audioEngine.reloadProfilesIfChanged (nullptr, true);
    noteOwnProfileChange (target, wasActive);
    return juce::Result::ok();
}
} // namespace KitProfileSaving
