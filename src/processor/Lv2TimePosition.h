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

/** How a host counts the beat within the bar and the tempo of its time:Position. The two agree
    in every meter whose beat is a quarter note. */
enum class Lv2BeatCounting
{
    /** As LV2 defines them: time:barBeat and time:beatsPerMinute in the beat unit. jalv passes a
        JACK timebase master's bar, beat and tempo on so. */
    inBeatUnits,
    /** As Ardour sends them (measured in Ardour 7.3): time:barBeat's whole part counts beats of
        the beat unit, its fraction the quarter notes since that beat began (Ardour's ticks over
        1920), and time:beatsPerMinute counts the tempo's own note, a quarter unless the user
        chose another. In 6/8 at 120 quarter notes a minute, a third of the way through the
        second eighth is barBeat 1.1667 and a tempo of 120. */
    quarterNoteFractionAndTempo,
};

/** The counting of the host that passed these LV2 feature URIs: Ardour's (and that of hosts
    built on it), which alone offer features under "http://ardour.org/lv2/", else LV2's. */
Lv2BeatCounting lv2BeatCountingOf (const char* const* featureUris, int count) noexcept;

/** The host's musical position in quarter notes, as the sequencer counts beats: from time:beat
    where the host sends it, else from its bar and the beat within it, counted as the host counts
    them: (bar x beatsPerBar + barBeat) x 4 / beatUnit in beat units. A missing beat unit counts
    as 4. Empty when the keys give no position (missing, not finite, a bar of no beats or a beat
    unit that is not positive); the sequencer then counts from the sample position at the host's
    tempo.

    The bar counts bars of the current meter only: after a meter change this is not the quarter
    count since the start, which the sequencer then carries on itself (see HostBeatClock).

    The LV2 plug-in's play head reports this as its beat position: the build adapts JUCE 7.0.5's
    LV2 client, which otherwise reads only time:beat (see cmake/AdaptJuceLv2Client.cmake). */
std::optional<double> quarterNotePosition (const Lv2TimePosition& position, Lv2BeatCounting counting = Lv2BeatCounting::inBeatUnits) noexcept;

/** The host's time:beatsPerMinute in quarter notes a minute: as LV2 counts it, in the beat unit
    (beatsPerMinute x 4 / beatUnit); as Ardour counts it, as it is. Empty when the tempo is
    missing; a beat unit that is missing or not positive counts as 4. */
std::optional<double> quarterNoteTempo (std::optional<double> beatsPerMinute, std::optional<double> beatUnit, Lv2BeatCounting counting) noexcept;
