#pragma once

#include "profiles/DeviceProfile.h"

#include <JuceHeader.h>

/** Small repairs and names of a kit's rows that the kit editor shares. */
namespace KitDraftRows
{
/** The row's built-in name, "Kick Drum" to "Open Hi-Hat" for rows 0 to 5. */
juce::String standardRowName (int row);

/** Makes the row usable and returns its default sound: the mapping is created (no sounds,
    channel 1) when missing, a row without sounds gets one (note 60, the given label, default),
    and the default index is clamped into the sounds. */
DeviceProfiles::NoteChoice& ensureDefaultSound (DeviceProfiles::DeviceProfile& kit, int row, const juce::String& labelOfAddedSound = {});

/** The row's default index clamped into its sounds (0 for a row without sounds). */
int clampedDefaultIndex (const DeviceProfiles::InstrumentMapping& mapping);

/** Gives the two drum rows one list of sounds: the first row's notes in order, then the second
    row's new notes. Each row keeps its own label and flag for the notes it had and its own
    default note; the notes it gains come with the other row's label and flag. Both rows must
    have sounds. */
void shareDrumSounds (DeviceProfiles::InstrumentMapping& d1, DeviceProfiles::InstrumentMapping& d2);
} // namespace KitDraftRows
