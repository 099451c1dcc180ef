#pragma once

#include <JuceHeader.h>

#include <cstdint>

/** The farthest a host's beat position may lie from where the previous block predicted it and
    still count as the same, continuing transport: 0.001 beat. A host that rounds its beat
    position to a tick (1/1920 beat at the finest hosts use, 0.00052 beat) stays inside it; a
    relocation, however small a musician makes it, does not. */
inline constexpr double maxContinuingBeatDeviation = 0.001;

/** The transport position each block plays from, made steady against what real hosts hand over.

    Every format: while the host's transport continues (same sample rate, its beat within
    maxContinuingBeatDeviation of the prediction), the block starts on the beat carried exactly
    from the last re-synchronisation by the samples played since, not on the host's rounded one;
    a tempo change then carries the beat on at the new tempo. A start or a jump re-synchronises
    to the host's beat.

    LV2 (carriesPositionForward): the host sends its position only when the transport starts,
    stops, relocates or changes tempo, and JUCE's wrapper hands over nothing in the blocks between
    and no beat unless the host sends one. The last position is carried forward by each block's
    length while it rolls, and a missing beat comes from the sample position: the beat carried on
    while the sample position continues, else the sample position at the host's tempo.

    Audio thread only; plain values, no allocation. */
class HostBeatClock
{
public:
    using PositionInfo = juce::AudioPlayHead::PositionInfo;

    /** Whether the host sends its position only when it changes (LV2). */
    bool carriesPositionForward = false;

    /** The block's position: the host's, or in a carrying format, when the host sent none, the
        last one moved on by the samples played since. Empty when there is none. */
    juce::Optional<PositionInfo> positionForBlock (const juce::Optional<PositionInfo>& fromHost) noexcept;

    /** The host beat a playing block starts on, given the block's position, the tempo the block
        plays at and its length; empty when the position gives none. Call once per playing block,
        after positionForBlock. */
    juce::Optional<double> beatForBlock (const PositionInfo& position, double tempo, double sampleRate, int numSamples) noexcept;

    /** A block that does not play: nothing continues into the next one. */
    void notPlaying() noexcept { anchored = false; }

    /** The host prepares to play again: forget the continuation, keep the host's last word. */
    void reset() noexcept { anchored = false; }

private:
    juce::Optional<double> beatFromSamplePosition (const PositionInfo& position, double tempo, double sampleRate, bool continuing) const noexcept;
    double predictedBeat() const noexcept;

    /** The host's last position, moved on by the blocks played since (carrying formats). */
    juce::Optional<PositionInfo> carried;

    /** The re-synchronisation point: its beat, tempo and sample rate, and the samples played
        since (an integer, so the carried beat never drifts). */
    bool anchored = false;
    double anchorBeat = 0.0;
    double anchorTempo = 0.0;
    double anchorSampleRate = 0.0;
    std::int64_t samplesSinceAnchor = 0;
    /** The host sample position the next block starts on when the transport continues. */
    juce::Optional<std::int64_t> nextSamplePosition;
};
