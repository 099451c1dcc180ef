#pragma once

#include <optional>

/** The musical keys of an LV2 host's time:Position, as sent: each is missing when the host left
    it out. LV2 counts beats in the time signature's beat unit, bars from 0. */
struct Lv2TimePosition
{
    std::optional<double> beat;        ///< time:beat, beats since the start of time
    std::optional<double> bar;         ///< time:bar
    std::optional<double> barBeat;     ///< time:barBeat, beats into the bar
    std::optional<double> beatsPerBar; ///< time:beatsPerBar
    std::optional<double> beatUnit;    ///< time:beatUnit, the note value of a beat (4: a quarter)
};

/** The host's musical position in quarter notes, as the sequencer counts beats: from time:beat
    where the host sends it, else from its bar and the beat within it,
    (bar x beatsPerBar + barBeat) x 4 / beatUnit. A missing beat unit counts as 4. Empty when the
    keys give no position (missing, not finite, a bar of no beats or a beat unit that is not
    positive); the sequencer then counts from the sample position at the host's tempo.

    The LV2 plug-in's play head reports this as its beat position: the build adapts JUCE 7.0.5's
    LV2 client, which otherwise reads only time:beat (see cmake/AdaptJuceLv2Client.cmake). */
std::optional<double> quarterNotePosition (const Lv2TimePosition& position) noexcept;
