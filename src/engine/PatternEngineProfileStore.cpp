/*
 * Keeps the in-memory catalog of device profiles in step with the profile files and answers which
 * notes and MIDI channels the instrument rows use. Saving and deleting change files under the
 * store lock, leave that scope, then call reloadProfilesIfChanged and judge success by what the
 * catalog lists afterwards. The reload carries learned notes, the selection and, if asked, row
 * channels from the old catalog into the new one. The row getters and setters work on the same
 * catalog, on the live and base variant masks and on liveRowsGeneration, under one spin lock that
 * the save, delete and reload paths do not hold during file work.
 */
#include "engine/PatternEngine.h"

#include "engine/Instrument.h"
#include "profiles/ProfileStore.h"
#include "trovik/core/JsonText.h"
#include "trovik/core/SafeFiles.h"

#include <algorithm>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;
using DeviceProfiles::DeviceProfile;
using DeviceProfiles::ProfileCatalog;

bool isMidiChannel (int channel)
{
    return channel >= 1 && channel <= 16;
}

std::vector<DeviceProfile>::iterator findById (std::vector<DeviceProfile>& profiles, const juce::String& id)
{
    return std::find_if (profiles.begin(), profiles.end(), [&] (const DeviceProfile& p)
                         { return p.id == id; });
}

/** The selected profile, else the first; null only for an empty catalog. */
const DeviceProfile* selectedOrFirst (const ProfileCatalog& catalog)
{
    const auto& profiles = catalog.profiles;
    const auto found = std::find_if (profiles.begin(), profiles.end(), [&] (const DeviceProfile& p)
                                     { return p.id == catalog.selectedId; });
    if (found != profiles.end())
        return &*found;
    return profiles.empty() ? nullptr : &profiles.front();
}

// Falls back to channel 1 when there is no profile, the row has no mapping or the stored channel
// is outside 1 to 16, so callers get a usable channel for any row. A stored 0 or 17 therefore
// reads as 1.
int effectiveChannel (const DeviceProfile* profile, int row)
{
    if (profile == nullptr)
        return 1;
    const auto mapping = profile->instruments.find (row);
    if (mapping == profile->instruments.end() || !isMidiChannel (mapping->second.channel))
        return 1;
    return mapping->second.channel;
}

// Indexed by row, with fallbacks already applied. Two profiles compare equal here when they would
// play on the same channels, even if one stores channel 1 and the other has no mapping for that
// row.
std::array<int, Vexla::instrumentCount> effectiveChannels (const DeviceProfile* profile)
{
    std::array<int, Vexla::instrumentCount> channels{};
    for (int row = 0; row < Vexla::instrumentCount; ++row)
        channels[(size_t)row] = effectiveChannel (profile, row);
    return channels;
}

/** What a profile reads back as from its own file: the store's notion of "the same profile". */
DeviceProfile asStored (const DeviceProfile& profile)
{
    auto stored = DeviceProfiles::parseOutputProfile (DeviceProfiles::outputProfileToVar (profile));
    stored.isFactory = false;
    return stored;
}

/** Row channels set in memory on the selected profile may survive a reload, so the comparison
    takes the channels from the expected profile. */
bool sameExceptChannels (DeviceProfile listed, const DeviceProfile& expected)
{
    // Works on the by-value copy, so the catalog entry is not altered. A row present on one side
    // only keeps its own data and still makes the two texts differ.
    for (auto& [row, mapping] : listed.instruments)
        if (const auto other = expected.instruments.find (row); other != expected.instruments.end())
            mapping.channel = other->second.channel;

    return trovik::json::toText (DeviceProfiles::outputProfileToVar (listed), trovik::json::Layout::oneLine) == trovik::json::toText (DeviceProfiles::outputProfileToVar (expected), trovik::json::Layout::oneLine);
}

// Needed because findById stops at the first match and so cannot reveal that a second profile
// carries the same id.
int countWithId (const ProfileCatalog& catalog, const juce::String& id)
{
    return (int)std::count_if (catalog.profiles.begin(), catalog.profiles.end(), [&] (const DeviceProfile& p)
                               { return p.id == id; });
}

/** Holds the store lock and keeps the write counter's promise: +1 before entering, +1 after
    leaving, also when entering fails. */
class StoreWrite
{
public:
    StoreWrite()
    {
        // The counter moves before the possibly long wait for the lock. A failed enter does not
        // throw here, so the object is still fully built and its destructor supplies the matching
        // second step.
        ++DeviceProfiles::profileStoreWriteCounter;
        entered = lock.enter (-1);
    }

    ~StoreWrite()
    {
        // The lock is released before the closing count, and only if it was obtained. While one
        // writer is at work the counter is one step ahead, and after it the counter has moved by
        // two.
        if (entered)
            lock.exit();
        ++DeviceProfiles::profileStoreWriteCounter;
    }

    bool isEntered() const noexcept { return entered; }

private:
    trovik::UserLock lock = DeviceProfiles::makeProfileStoreLock();
    bool entered = false;
};
} // namespace

// Hands out a copy, because a pointer into the catalog could dangle as soon as the lock is
// released and a reload replaces the profiles.
std::optional<DeviceProfiles::DeviceProfile> PatternEngine::findProfile (const juce::String& id)
{
    const Lock hold (lock);
    const auto found = findById (catalog.profiles, id);
    if (found == catalog.profiles.end())
        return std::nullopt;
    return *found;
}

// Writes the profile to its user file and returns true only if the reloaded catalog then lists
// exactly that profile. A false result does not prove that nothing was written, since the last
// check runs after the file was replaced. The conflict flag is set only for a revision mismatch;
// other refusals leave it false.
bool PatternEngine::saveUserProfile (const DeviceProfile& profile, const juce::String& expectedRevision, bool* conflict, bool mustNotExist)
{
    if (conflict != nullptr)
        *conflict = false;

    // The id is copied under a short hold of the spin lock, because the file work below is far too
    // slow to do while other threads busy-wait.
    juce::String selectedId;
    {
        const Lock hold (lock);
        selectedId = catalog.selectedId;
    }
    const bool wasSelected = profile.id == selectedId;

    auto fresh = DeviceProfiles::loadOutputProfiles();
    const auto stored = findById (fresh.profiles, profile.id);
    // A profile that is not stored yet counts as having changed channels, since there is nothing
    // to compare it with.
    bool channelsChanged = stored == fresh.profiles.end();
    if (!channelsChanged)
        channelsChanged = effectiveChannels (&*stored) != effectiveChannels (&profile);

    if (!DeviceProfiles::isValidUserProfileId (profile.id))
        return false;

    {
        const StoreWrite write;
        if (!write.isEntered())
            return false;

        // An empty expected revision skips this check, so the caller accepts overwriting whatever
        // is stored. The comparison is made inside the store lock, so that another writer using
        // that lock cannot slip in between the check and the write.
        if (expectedRevision.isNotEmpty() && !DeviceProfiles::storedProfileMatchesRevision (profile, expectedRevision))
        {
            if (conflict != nullptr)
                *conflict = true;
            return false;
        }

        if (stored != fresh.profiles.end() && stored->isFactory)
            return false;

        if (trovik::files::createPrivateFolder (DeviceProfiles::userProfilesFolder()).failed())
            return false;

        const auto target = DeviceProfiles::userProfileFile (profile.id);
        // A link is refused, so the write does not go through a path that stands for some other
        // file. With mustNotExist an existing target is refused as well, which turns the call into
        // create-only.
        if (trovik::files::isSymbolicLink (target) || (mustNotExist && target.exists()))
            return false;

        const auto text = trovik::json::toText (DeviceProfiles::outputProfileToVar (profile), trovik::json::Layout::multiLine, 15);
        if (trovik::files::writeTextAtomically (target, text).failed())
            return false;
    }

    // Runs after the StoreWrite scope has closed, so the store lock is free and the write counter
    // has settled. In-memory row channels survive unless this save changed the channels of the
    // selected profile. For example, moving a row of that profile from channel 1 to 10 passes
    // false, and the 10 from the file wins; with unchanged channels true is passed and the
    // channels set in memory stay.
    reloadProfilesIfChanged (nullptr, !(wasSelected && channelsChanged));

    // A file with another name holding the same id, or one that reads back differently, would
    // leave the catalog without what was saved.
    const auto expected = asStored (profile);
    const Lock hold (lock);
    const auto listed = findById (catalog.profiles, profile.id);
    // The count must come first: only a count of 1 proves that listed points at a profile and may
    // be dereferenced.
    return countWithId (catalog, profile.id) == 1 && !listed->isFactory && sameExceptChannels (*listed, expected);
}

// Removes a user profile's file and returns true only when the id is gone from the catalog
// afterwards. Factory profiles and unknown ids are refused, and conflict is set only when the
// stored revision differs from the expected one.
bool PatternEngine::deleteUserProfile (const juce::String& id, const juce::String& expectedRevision, bool* conflict)
{
    if (conflict != nullptr)
        *conflict = false;

    juce::String selectedId;
    {
        const Lock hold (lock);
        selectedId = catalog.selectedId;
    }
    const bool wasSelected = id == selectedId;

    auto fresh = DeviceProfiles::loadOutputProfiles();

    if (!DeviceProfiles::isValidUserProfileId (id))
        return false;

    {
        const StoreWrite write;
        if (!write.isEntered())
            return false;

        if (expectedRevision.isNotEmpty() && !DeviceProfiles::storedProfileRevision (id).equalsIgnoreCase (expectedRevision))
        {
            if (conflict != nullptr)
                *conflict = true;
            return false;
        }

        const auto stored = findById (fresh.profiles, id);
        if (stored == fresh.profiles.end() || stored->isFactory)
            return false;

        const auto file = DeviceProfiles::userProfileFile (id);
        if (trovik::files::isSymbolicLink (file))
            return false;
        // A file that is already absent is not a failure; the catalog check at the end decides the
        // result.
        if (file.existsAsFile() && !file.deleteFile())
            return false;
    }

    // For the selected profile the row channels are not kept: if another file still supplies the
    // same id, its own channels apply. If the id is gone, the reload moves the selection to the
    // General MIDI profile when that is listed.
    reloadProfilesIfChanged (nullptr, !wasSelected);

    // Another file may hold the same id: then the profile is still listed and not deleted.
    const Lock hold (lock);
    return countWithId (catalog, id) == 0;
}

// Replaces the catalog when the profile folder's revision differs from the loaded one, and returns
// whether it did. The new catalog is built without the lock, then merged with the old state and
// swapped in under it. outputChanged reports whether the selected profile's notes or effective
// channels differ from before, which is narrower than the return value.
bool PatternEngine::reloadProfilesIfChanged (bool* outputChanged, bool keepRowChannels)
{
    if (outputChanged != nullptr)
        *outputChanged = false;

    const auto folderRevision = DeviceProfiles::profileFolderRevision();
    {
        const Lock hold (lock);
        // This cheap comparison lets a call with nothing to do return before any profile is
        // loaded.
        if (catalog.revision == folderRevision)
            return false;
    }

    auto fresh = DeviceProfiles::loadOutputProfiles();

    const Lock hold (lock);
    // Checked again because the lock was released during loading, and another thread may have
    // installed this same revision meanwhile.
    if (catalog.revision == fresh.revision)
        return false;

    // The old selection, notes and channels are captured now, since the catalog they come from is
    // overwritten further down.
    const auto oldSelectedId = catalog.selectedId;
    const auto* oldSelected = selectedOrFirst (catalog);
    const auto oldFingerprint = oldSelected != nullptr ? profileNotesFingerprint (*oldSelected) : juce::String();
    const auto oldChannels = effectiveChannels (oldSelected);

    // Notes learned at run time are in the old catalog's factory profiles and would vanish with
    // it, so they are added again to the factory profiles of the new one. User profiles are
    // skipped and come purely from their files.
    for (const auto& old : catalog.profiles)
    {
        if (!old.isFactory || findById (fresh.profiles, old.id) == fresh.profiles.end())
            continue;

        const auto freshSelection = fresh.selectedId;
        // addLearnedNotes acts on the selected factory profile only, so each profile is selected
        // for a moment and the loaded selection is put back afterwards.
        fresh.selectedId = old.id;
        for (const auto& [row, mapping] : old.instruments)
        {
            std::vector<int> notes;
            for (const auto& choice : mapping.choices)
                notes.push_back (choice.note);
            addLearnedNotes (fresh, row, notes);
        }
        fresh.selectedId = freshSelection;
    }

    // Stays true when the old selection no longer exists, because the masks then belong to another
    // profile's choices.
    bool notesChanged = true;
    if (const auto kept = findById (fresh.profiles, oldSelectedId); kept != fresh.profiles.end())
    {
        fresh.selectedId = oldSelectedId;
        // Only rows that the reloaded profile has are touched. The range test protects the index
        // into oldChannels, since a profile may hold row keys outside the instrument range.
        if (keepRowChannels)
            for (auto& [row, mapping] : kept->instruments)
                if (row >= 0 && row < Vexla::instrumentCount)
                    mapping.channel = oldChannels[(size_t)row];

        const auto* now = selectedOrFirst (fresh);
        notesChanged = now == nullptr || profileNotesFingerprint (*now) != oldFingerprint;
    }
    else if (findById (fresh.profiles, DeviceProfiles::generalMidiProfileId) != fresh.profiles.end())
    {
        fresh.selectedId = DeviceProfiles::generalMidiProfileId;
    }

    catalog = std::move (fresh);
    // Advanced under the same lock as the swap, so a reader that sees the new number under the
    // lock also sees the new catalog.
    ++liveRowsGeneration;

    if (outputChanged != nullptr)
        *outputChanged = notesChanged || effectiveChannels (selectedOrFirst (catalog)) != oldChannels;

    if (notesChanged)
    {
        // Mask bits are positions in a row's list of choices. Once the notes differ, bit 2 may
        // stand for another note, so live and base masks both return to the defaults.
        liveVariantMasks = defaultVariantMasks();
        baseVariantMasks = liveVariantMasks;
    }

    return true;
}

// Text that changes only when something other than channels or labels changes. The reload compares
// two of these to decide whether the variant masks still fit, so moving a row to another channel
// or renaming a choice does not reset them.
juce::String PatternEngine::profileNotesFingerprint (const DeviceProfile& profile)
{
    auto json = DeviceProfiles::outputProfileToVar (profile);
    if (auto* instruments = json.getProperty ("instruments", {}).getDynamicObject())
    {
        for (const auto& property : instruments->getProperties())
        {
            if (auto* row = property.value.getDynamicObject())
            {
                row->removeProperty ("channel");
                row->removeProperty ("labels");
            }
        }
    }
    return trovik::json::toText (json, trovik::json::Layout::multiLine, 15);
}

// Appends notes to a row of the selected profile, but only if that is a factory profile; otherwise
// it does nothing. Appending keeps the positions of existing choices, on which the variant masks
// depend. Callers hold the lock when they pass the live catalog.
void PatternEngine::addLearnedNotes (ProfileCatalog& catalog, int row, const std::vector<int>& notes)
{
    auto profile = std::find_if (catalog.profiles.begin(), catalog.profiles.end(), [&] (const DeviceProfile& p)
                                 { return p.id == catalog.selectedId && p.isFactory; });
    if (profile == catalog.profiles.end())
        return;

    // The subscript creates the row's entry if the profile has none, even when no note ends up
    // being added.
    auto& choices = profile->instruments[row].choices;
    for (const auto note : notes)
    {
        if (note < 0 || note > 127)
            continue;
        // Also catches repeats within the given list: with choices 36 and 38, the notes 38, 40, 40
        // add just one 40.
        if (std::any_of (choices.begin(), choices.end(), [note] (const DeviceProfiles::NoteChoice& c)
                         { return c.note == note; }))
            continue;
        choices.push_back ({note, "Saved MIDI " + std::to_string (note), false});
    }
}

// The note of the first enabled choice. With notes 36, 38, 40 and bits 0, 1, 1 the result is 38.
// If no bit is set or the row has no mask, the default note for the row is used, and 0 when there
// is none.
int PatternEngine::getRowNote (int row)
{
    const Lock hold (lock);
    const auto& choices = DeviceProfiles::selectedProfileRow (catalog, row);

    // Mask and choices can differ in length, so only positions present in both are read.
    if (const auto mask = liveVariantMasks.find (static_cast<Vexla::Instrument> (row)); mask != liveVariantMasks.end())
        for (size_t i = 0; i < std::min (mask->second.size(), choices.size()); ++i)
            if (mask->second[i])
                return choices[i].note;

    const auto fallback = Vexla::defaultRowNotes.find (static_cast<Vexla::Instrument> (row));
    return fallback != Vexla::defaultRowNotes.end() ? fallback->second : 0;
}

PatternEngine::RowChannels PatternEngine::getRowChannels()
{
    const Lock hold (lock);
    return rowChannelsLocked();
}

// Expects the caller to hold the lock. juce::SpinLock is not re-entrant, so taking it again here
// would hang the thread.
PatternEngine::RowChannels PatternEngine::rowChannelsLocked() const
{
    const auto channels = effectiveChannels (selectedOrFirst (catalog));

    RowChannels result;
    for (int row = 0; row < Vexla::instrumentCount; ++row)
        result[row] = channels[(size_t)row];
    return result;
}

// Changes the selected profile in memory only; no file is written. Invalid channels and rows
// without a mapping are ignored. Unlike the readers, it does not fall back to the first profile
// when the selected id is missing.
void PatternEngine::setRowChannels (const RowChannels& channels)
{
    const Lock hold (lock);
    ++liveRowsGeneration;
    const auto selected = findById (catalog.profiles, catalog.selectedId);
    if (selected == catalog.profiles.end())
        return;

    for (const auto& [row, channel] : channels)
        if (isMidiChannel (channel))
            if (auto mapping = selected->instruments.find (row); mapping != selected->instruments.end())
                mapping->second.channel = channel;
}

PatternEngine::RowChannelArray PatternEngine::getRowChannelArray()
{
    const Lock hold (lock);
    return effectiveChannels (selectedOrFirst (catalog));
}

void PatternEngine::setRowChannelArray (const RowChannelArray& channels)
{
    const Lock hold (lock);
    const auto selected = findById (catalog.profiles, catalog.selectedId);
    if (selected == catalog.profiles.end())
        return;

    // The generation advances only for a row whose channel really changes, so passing back the
    // current channels does not look like an edit.
    for (int row = 0; row < Vexla::instrumentCount; ++row)
        if (const auto channel = channels[(size_t)row]; isMidiChannel (channel))
            if (auto mapping = selected->instruments.find (row); mapping != selected->instruments.end() && mapping->second.channel != channel)
            {
                mapping->second.channel = channel;
                ++liveRowsGeneration;
            }
}

PatternEngine::MaskMap PatternEngine::getEnabledVariants()
{
    const Lock hold (lock);
    return liveVariantMasks;
}

PatternEngine::VariantNotes PatternEngine::getVariantNotes()
{
    const Lock hold (lock);
    return variantNotesLocked();
}

// Expects the lock to be held. Rows without choices are left out of the result rather than given
// an empty list.
PatternEngine::VariantNotes PatternEngine::variantNotesLocked() const
{
    VariantNotes result;
    for (int row = 0; row < Vexla::instrumentCount; ++row)
    {
        const auto& choices = DeviceProfiles::selectedProfileRow (catalog, row);
        if (choices.empty())
            continue;
        auto& notes = result[row];
        for (const auto& choice : choices)
            notes.push_back (choice.note);
    }
    return result;
}

void PatternEngine::setVariantNotes (const VariantNotes& notes)
{
    const Lock hold (lock);
    ++liveRowsGeneration;
    for (const auto& [row, rowNotes] : notes)
    {
        addLearnedNotes (catalog, row, rowNotes);
        // The size is read after learning, as the list may have grown. Resizing keeps the existing
        // bits and adds new ones as false, so a learned note starts disabled.
        const auto count = DeviceProfiles::selectedProfileRow (catalog, row).size();
        liveVariantMasks[static_cast<Vexla::Instrument> (row)].resize (count, false);
        baseVariantMasks[static_cast<Vexla::Instrument> (row)].resize (count, false);
    }
}

// Replaces both mask maps whole: a row missing from the argument loses the mask it had.
void PatternEngine::setEnabledVariants (const MaskMap& masks)
{
    const Lock hold (lock);
    ++liveRowsGeneration;
    liveVariantMasks = masks;
    baseVariantMasks = masks;
}

// Takes masks whose bits refer to the caller's own note lists and translates them to positions in
// the selected profile. Given bits 0, 1 with notes 36, 40, and profile choices 36, 38, 40, the
// stored bits become 0, 0, 1. Rows not mentioned in masks keep their live mask.
void PatternEngine::applyVariantNotes (const MaskMap& masks, const VariantNotes& notesByRow)
{
    const Lock hold (lock);
    ++liveRowsGeneration;
    auto result = liveVariantMasks;

    for (const auto& [row, given] : masks)
    {
        const auto notes = notesByRow.find (row);
        if (notes == notesByRow.end())
        {
            // Without a note list there is nothing to translate, so the bits are taken as profile
            // positions.
            result[row] = given;
            continue;
        }

        addLearnedNotes (catalog, row, notes->second);
        const auto& choices = DeviceProfiles::selectedProfileRow (catalog, row);
        std::vector<bool> bits (choices.size(), false);
        // Matching goes by note number, not position. A note the profile lacks, because a user
        // profile does not learn it or it is outside 0 to 127, sets no bit.
        for (size_t i = 0; i < std::min (given.size(), notes->second.size()); ++i)
            if (given[i])
                for (size_t k = 0; k < choices.size(); ++k)
                    if (choices[k].note == notes->second[i])
                        bits[k] = true;
        result[row] = std::move (bits);
    }

    liveVariantMasks = result;
    baseVariantMasks = std::move (result);
}
