#pragma once

#include "engine/SongModel.h"

#include <JuceHeader.h>

namespace Vexla
{
/** The most sections a portable project holds; the window adds no more, so that its song can
    always be saved. */
inline constexpr int maxPortableSections = 32;

/** The longest section or pattern name of a portable project, in UTF-8 bytes; the window's name
    prompt takes no longer name. */
inline constexpr int maxPortableNameBytes = 256;

/** Whether a section or pattern name is short enough for a portable project. */
inline bool fitsPortableName (const juce::String& name) { return (int)name.getNumBytesAsUTF8() <= maxPortableNameBytes; }

/** The strict check of a portable project (the song as outside tools exchange it, without any
    output routing): ok, or a failure with the message of the first rule it breaks. No side
    effects. */
juce::Result validatePortableProject (const juce::var& project);

/** Validates a portable project and reads it into `song` (normalised), checking the read song's
    shape too. On failure `song` is left alone and the result carries the message. */
juce::Result readPortableProject (const juce::var& project, SongMode::SectionedProject& song);

/** Checks a read song against the portable limits: 1 to 32 sections, 1 to 16 patterns per
    section, at least one row per pattern, exactly 16 steps per row. */
juce::Result checkPortableSongShape (const SongMode::SectionedProject& song);

/** True when any object anywhere in the value (at any depth, also inside arrays) has an
    output-routing key such as "note_layers" or "octaveOffset". */
bool containsRoutingKey (const juce::var& value);

/** A repeat count: absent or null reads as 1; otherwise a finite whole number from 1 to 8
    (integer or floating point). `count` is set to 1 first and holds the value on success. */
bool readRepeatCount (const juce::var& value, int& count);

/** Fails with "<key> must be an integer from 0 to <bound>." unless the object's member is a
    JSON integer (not 1.0, not "1") from 0 to `upperBound`. */
juce::Result checkIntegerProperty (const juce::var& object, const juce::Identifier& key, int upperBound);

/** The number of steps of a row text in the bridge's counting (one per step character or
    bracketed group of 1 to 9 hits), or -1 when the text is not valid step notation. */
int countRowSteps (const juce::String& row);

/** The playback mode of a "sectionPlaybackMode" value: absent or null is "loopSection" (0);
    otherwise the text must be "loopSection" (0) or "advanceSections" (1). */
bool readPlaybackMode (const juce::var& value, int& mode);
} // namespace Vexla
