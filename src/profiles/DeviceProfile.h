#pragma once

#include "profiles/NoteChoice.h"

#include <JuceHeader.h>

#include <map>
#include <vector>

namespace DeviceProfiles
{
/** One row of an output profile: its sounds, which of them is the default and its MIDI channel. */
struct InstrumentMapping
{
    std::vector<NoteChoice> choices;
    int defaultIndex = 0; ///< as read; may point past the choices
    int channel = 1;      ///< 1..16
};

/** An output profile (a "kit"): how each instrument row is played on the instrument that follows
    the plug-in. Factory profiles come from the built-in list, user profiles from their own files. */
struct DeviceProfile
{
    juce::String id;
    juce::String name;
    juce::String vendor;
    juce::String description;
    bool isFactory = true;
    bool legacyFactory = false;                   ///< listed by the kit browser only while it is the active kit
    std::map<int, InstrumentMapping> instruments; ///< keyed by row index; a row may be absent
};

/** The name a sound without a label gets: the note's name with sharps and its octave, middle C
    (60) being "C3" and note 0 "C-2". */
std::string generatedNoteLabel (int note);

/** Reads a profile from its JSON form, tolerantly: missing values take defaults, unknown row
    codes are skipped, channels end up in 1..16. Input that is not an object gives an empty record. */
DeviceProfile parseOutputProfile (const juce::var& json);

/** The canonical JSON form of a profile, used for saving, revisions and the assistant bridge. */
juce::var outputProfileToVar (const DeviceProfile& profile);

/** The folder that holds one JSON file per user profile. Only names it; creates nothing. */
juce::File userProfilesFolder();
} // namespace DeviceProfiles
