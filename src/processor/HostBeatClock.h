#pragma once

#include "processor/ContinuedBeatCount.h"
#include "processor/HostBeatTrend.h"
#include "processor/HostTicks.h"

#include <JuceHeader.h>

#include <cstdint>

/** The farthest a host's beat position may lie from where the previous block predicted it and
    still count as the same, continuing transport, where the host's tempo did not change: 0.001
    beat. A host that rounds its beat position to a tick (1/1920 beat at the finest hosts use,
    0.00052 beat) stays inside it; a relocation, however small a musician makes it, does not. */
inline constexpr double maxContinuingBeatDeviation = 0.001;

/** Half a tick of the finest hosts (1/1920 beat), with room for floating-point noise: how far a
    host that rounds its beat to a tick puts it from the exact beat. */
inline constexpr double hostBeatRounding = 0.5 / hostTicksPerBeat + 1.0e-9;

/** How far a beat a host sends may lie from the 1/1920 tick grid and still count as rounded to
    it (an LV2 host's beat in the bar travels as a 32-bit float), and how far from the exact beat
    a host that does not round it may send it. */
inline constexpr double maxTickGridDistance = 0.02;
inline constexpr double unroundedHostBeatNoise = 1.0e-5;

/** Where a playing block lies on the host's beat line. */
struct BlockBeats
{
    /** The host beat (in quarter notes) the block starts on. */
    double startBeat = 0.0;
    /** How fast the beat moves at the block's start, in quarter notes a minute. */
    double beatsPerMinute = 120.0;
    /** How much that tempo changes with each sample of the block: 0 but where the block follows
        a ramp learnt from the host's own beats. */
    double beatsPerMinuteChangePerSample = 0.0;
    /** The block goes on from where the previous one ended: a hit the previous block sent is not
        sent again, nor one between the two skipped, even where this block's start moved a
        little from where the previous one ended. False for a start, after a stop, and where the
        host's beat jumped. */
    bool continues = false;

    /** The host beat `samples` samples into the block. */
    double beatAt (double samples, double sampleRate) const noexcept
    {
        return startBeat + samples * (beatsPerMinute + 0.5 * beatsPerMinuteChangePerSample * samples) / (60.0 * sampleRate);
    }

    /** The mean tempo from sample `from` of the block to sample `to` (after it). */
    double meanBeatsPerMinute (double from, double to, double sampleRate) const noexcept
    {
        return (beatAt (to, sampleRate) - beatAt (from, sampleRate)) * 60.0 * sampleRate / (to - from);
    }
};

/** The transport position each block plays from, made steady against what real hosts hand over.

    Every format: a block continues the last (same sample rate, the host's sample position where
    the previous block ended) unless the host's beat moved by more than a tempo explains: its
    rounding, a tempo change it reported within the previous block, or a tempo it did not report
    (up to a few times the one played, or twice it once the pace is known). A start, a
    relocation, a loop's wrap or a sample position that does not continue re-synchronises to the
    host's beat; a host that gives no sample position continues while its beat stays within its
    rounding and the reported change. A continuing block goes on from the last one:
    - while the host's tempo holds and the host's beats since the last re-synchronisation all fit
      one exact beat within its rounding (half a tick, while every beat it sent lay on the tick
      grid), the block starts on the beat carried exactly from the re-synchronisation by the
      samples played since, not on the host's rounded one;
    - at a tempo change, on the beat the reported tempos carried over the previous block where
      the host's beat lies within its rounding of it: the previous tempo (a change on the block
      boundary) or, where the tempo also changed a block before (a ramp the host reports block
      by block), the mean of the two; else on the host's beat (a change within the block). The
      block plays at the tempo reported for it;
    - where the host's beats leave what its steady reported tempo carries (a ramp reported by its
      starting tempo only, as both formats in Ardour do, or a start inside one), on the course of
      the host's beats themselves (HostBeatTrend), the tempo changing within the block as the
      course does, until the reported tempo changes.

    LV2 (carriesPositionForward): the host may send its position only when the transport starts,
    stops, relocates or changes tempo, and JUCE's wrapper hands over nothing in the blocks between
    and no beat unless the host sends one. The last position is carried forward by each block's
    length while it rolls, and a missing beat comes from the sample position: the beat carried on
    while the sample position continues, else the sample position at the host's tempo. The host's
    beat is counted on through meter changes (ContinuedBeatCount).

    Audio thread only; plain values, no allocation. */
class HostBeatClock
{
public:
    using PositionInfo = juce::AudioPlayHead::PositionInfo;

    /** Whether the host sends its position only when it changes, and counts its beat in bars of
        the current meter (LV2). */
    bool carriesPositionForward = false;

    /** The block's position: the host's, or in a carrying format, when the host sent none, the
        last one moved on by the samples played since; in a carrying format its beat is counted
        on through the meter changes played through. Empty when there is none. Call for every
        block, playing or not, with samples or without. */
    juce::Optional<PositionInfo> positionForBlock (const juce::Optional<PositionInfo>& fromHost) noexcept;

    /** Where a playing block of at least one sample lies, given the block's position, the tempo
        the host reports and the block's length; empty when the position gives no beat. Call once
        per playing block, after positionForBlock; a block of no samples is not one. */
    juce::Optional<BlockBeats> beatsForBlock (const PositionInfo& position, double tempo, double sampleRate, int numSamples) noexcept;

    /** A block that does not play: nothing continues into the next one. */
    void notPlaying() noexcept;

    /** The host prepares to play again: forget the continuation, keep the host's last word. */
    void reset() noexcept { notPlaying(); }

private:
    juce::Optional<double> beatFromSamplePosition (const PositionInfo& position, double tempo, double sampleRate, bool continuing) const noexcept;
    double predictedBeat() const noexcept;
    double tempoSinceAnchor() const noexcept;
    /** Whether the block goes on from the last one: the one place that tells a continuing
        transport from a jump. */
    bool continuesLastBlock (double hostBeat, const juce::Optional<std::int64_t>& samplePosition, double tempo, double sampleRate) const noexcept;
    BlockBeats followHost (double hostBeat, double tempo, double sampleRate, int numSamples) noexcept;
    BlockBeats resynchronise (double hostBeat, double tempo, double sampleRate) noexcept;
    /** Re-synchronises on a beat that may lie up to `uncertainty` beats from the host's exact
        one. */
    void anchorAt (double beat, double beatsPerMinute, double sampleRate, double uncertainty) noexcept;
    /** Carries the beat on from another point, as far from the host's exact beat as before. */
    void moveAnchor (double beat, double beatsPerMinute, double changePerSample = 0.0) noexcept;
    /** The blocks follow the reported tempo again, from no host beats. */
    void restartTrend() noexcept;
    bool hostBeatFitsTheAnchor (double deviation) noexcept;
    void learnHostRounding (double hostBeat) noexcept;

    /** The host's last position, moved on by the blocks played since (carrying formats). */
    juce::Optional<PositionInfo> carried;

    /** The re-synchronisation point: its beat, the tempo the beat moves at from it, how that
        tempo changes with each sample, and the sample rate, and the samples played since (an
        integer, so the carried beat never drifts). */
    bool anchored = false;
    double anchorBeat = 0.0;
    double anchorTempo = 0.0;
    double anchorTempoChangePerSample = 0.0;
    double anchorSampleRate = 0.0;
    std::int64_t samplesSinceAnchor = 0;
    /** The tempo the host reported for the previous playing block and for the one before it,
        the previous block's start, its length and the mean tempo it played at. */
    double lastReportedTempo = 0.0;
    double tempoBeforeLast = 0.0;
    double lastBlockStart = 0.0;
    int lastBlockLength = 0;
    double lastBlockTempo = 0.0;
    /** Blocks that continued since the last re-synchronisation. */
    int blocksSinceResync = 0;
    /** The host sample position the next block starts on when the transport continues. */
    juce::Optional<std::int64_t> nextSamplePosition;

    /** How far from the host's exact beat it may lie as the host sends it: half a tick while
        every beat it sent lay on the tick grid, else (a host that does not round) its noise. */
    double hostRounding = hostBeatRounding;
    /** Where the host's exact beat may lie from the carried one, as the host's beats since the
        anchor narrowed it. */
    double hostOffsetLow = 0.0, hostOffsetHigh = 0.0;

    /** The host's beats of this stretch, and whether the blocks follow their course rather than
        the reported tempo. The clock's own running sample count places them. */
    HostBeatTrend trend;
    bool followsTrend = false;
    std::int64_t samplesPlayed = 0;

    /** Carrying formats: the host's beat counted on through meter changes. */
    ContinuedBeatCount beatCount;
};
