#pragma once

#include "processor/HostTicks.h"

#include <JuceHeader.h>

#include <cstdint>

/** An LV2 host's beat counted on through meter changes. LV2 hosts send the bar and the beat in
    the bar of the current meter only (quarterNotePosition), which after a meter change is not the
    quarter count since the start. Where the meter changes while the transport stands, or rolls on
    from where it was, the beat goes on from where it was, and what the host's count lacks of it
    holds for the host's later positions until a relocation. After a relocation the count is the
    host's own, the bars of the current meter from the start: the same place always gives the
    same beat.

    In a meter whose beat is longer than a quarter note, Ardour's beat in the bar reads several
    ways (Lv2BeatCounting); while the transport stands or goes on, the reading nearest its beat
    holds.

    Audio thread only; plain values, no allocation. */
class ContinuedBeatCount
{
public:
    /** The beat of a position the host sent, whose beat position is the host's own count. */
    double continued (const juce::AudioPlayHead::PositionInfo& fromHost) noexcept;

    /** Where the transport stands once a block played: the host's sample position there and the
        beat. */
    void standsAt (std::int64_t samplePosition, double beat) noexcept;

private:
    static double readingNearest (double beat, const juce::AudioPlayHead::TimeSignature& meter, double standingBeat) noexcept;

    juce::Optional<std::int64_t> standingSamplePosition;
    double standingBeat = 0.0;
    juce::Optional<juce::AudioPlayHead::TimeSignature> lastMeter;
    double meterOffset = 0.0;
};
