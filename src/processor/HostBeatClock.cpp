#include "processor/HostBeatClock.h"

#include <cmath>

namespace
{
/** The host's latest positions that already show it left its reported tempo when the blocks
    start to follow their course. */
constexpr int positionsKeptOnLeavingTheTempo = 4;
/** Host beats (the one that left it included) that show the host kept the reported tempo. */
constexpr int minPositionsOfASteadyTempo = 3;
/** How many times faster or slower than the tempo played over a block a tempo the host did not
    report may have carried its beat: before the pace of a stretch is known (a start inside a
    ramp reported by its starting tempo), and after. Beyond it the beat jumped: an edit of the
    tempo map while rolling. */
constexpr double maxUnreportedTempoRatioAtFirst = 4.0;
constexpr double maxUnreportedTempoRatio = 2.0;
} // namespace

juce::Optional<HostBeatClock::PositionInfo> HostBeatClock::positionForBlock (const juce::Optional<PositionInfo>& fromHost) noexcept
{
    if (fromHost.hasValue())
        if (const auto beat = fromHost->getPpqPosition(); beat.hasValue() && std::isfinite (*beat))
            learnHostRounding (*beat);
    if (!carriesPositionForward)
        return fromHost;
    if (fromHost.hasValue())
    {
        carried = fromHost;
        if (const auto counted = carried->getPpqPosition(); counted.hasValue() && std::isfinite (*counted))
            carried->setPpqPosition (beatCount.continued (*carried));
    }
    return carried;
}

double HostBeatClock::predictedBeat() const noexcept
{
    // The samples since the anchor all played at the anchor's tempo, changing as it does.
    return BlockBeats{anchorBeat, anchorTempo, anchorTempoChangePerSample, true}.beatAt ((double)samplesSinceAnchor, anchorSampleRate);
}

double HostBeatClock::tempoSinceAnchor() const noexcept
{
    return anchorTempo + anchorTempoChangePerSample * (double)samplesSinceAnchor;
}

void HostBeatClock::anchorAt (double beat, double beatsPerMinute, double sampleRate, double uncertainty) noexcept
{
    anchored = true;
    anchorSampleRate = sampleRate;
    moveAnchor (beat, beatsPerMinute);
    hostOffsetLow = -uncertainty;
    hostOffsetHigh = uncertainty;
}

void HostBeatClock::moveAnchor (double beat, double beatsPerMinute, double changePerSample) noexcept
{
    anchorBeat = beat;
    anchorTempo = beatsPerMinute;
    anchorTempoChangePerSample = changePerSample;
    samplesSinceAnchor = 0;
}

void HostBeatClock::restartTrend() noexcept
{
    followsTrend = false;
    trend.clear();
}

bool HostBeatClock::hostBeatFitsTheAnchor (double deviation) noexcept
{
    // Every host beat since the anchor narrows where the host's exact beat can lie from the
    // carried one; nowhere left means the host's pace is not the carried one.
    const double low = std::max (hostOffsetLow, deviation - hostRounding);
    const double high = std::min (hostOffsetHigh, deviation + hostRounding);
    if (low > high + 1.0e-12)
        return false;
    hostOffsetLow = low;
    hostOffsetHigh = high;
    return true;
}

void HostBeatClock::learnHostRounding (double hostBeat) noexcept
{
    const double ticks = hostBeat * hostTicksPerBeat;
    if (std::abs (ticks - std::round (ticks)) > maxTickGridDistance)
        hostRounding = unroundedHostBeatNoise;
}

void HostBeatClock::notPlaying() noexcept
{
    anchored = false;
    blocksSinceResync = 0;
    restartTrend();
}

juce::Optional<double> HostBeatClock::beatFromSamplePosition (const PositionInfo& position, double tempo, double sampleRate, bool continuing) const noexcept
{
    const auto samplePosition = position.getTimeInSamples();
    // Where the sample position goes on from the last block, so does the beat, whatever the
    // tempo now is: a tempo change is no relocation.
    const bool samplesContinue = !samplePosition.hasValue() || (nextSamplePosition.hasValue() && *samplePosition == *nextSamplePosition);
    if (continuing && samplesContinue)
        return predictedBeat();
    if (samplePosition.hasValue())
        return (double)*samplePosition * tempo / (60.0 * sampleRate);
    return {};
}

BlockBeats HostBeatClock::followHost (double hostBeat, double tempo, double sampleRate, int numSamples) noexcept
{
    const double carriedBeat = predictedBeat();
    const double rounding = hostRounding;
    trend.add (samplesPlayed, hostBeat);
    const auto nearHost = [hostBeat, rounding] (double beat)
    { return juce::jlimit (hostBeat - rounding, hostBeat + rounding, beat); };

    BlockBeats beats;
    beats.continues = true;
    beats.startBeat = carriedBeat;

    if (tempo != lastReportedTempo)
    {
        // A new tempo: where the host's beats led (a ramp reported by its starting tempo has
        // ended), else where the tempos it reported carried the beat over the previous block.
        // A tempo that also changed a block before is a ramp: the mean of the two carried it.
        // Otherwise the change fell on the block boundary, or, where the host's beat lies
        // outside its rounding of that, within the block: only its beat tells.
        const bool ramping = lastReportedTempo != tempoBeforeLast;
        double uncertainty = rounding;
        if (const auto course = trend.courseAt (numSamples, sampleRate); followsTrend && course.has_value())
        {
            beats.startBeat = nearHost (course->beat);
        }
        else
        {
            const double meanTempo = ramping ? 0.5 * (lastReportedTempo + tempo) : lastReportedTempo;
            const double carriedByTempo = lastBlockStart + lastBlockLength * meanTempo / (60.0 * sampleRate);
            const bool carriedFits = std::abs (hostBeat - carriedByTempo) <= rounding;
            beats.startBeat = carriedFits ? carriedByTempo : hostBeat;
            uncertainty = carriedFits ? 0.0 : rounding;
        }
        restartTrend();
        trend.add (samplesPlayed, hostBeat);
        // The tempo reported for this block: nothing tells what it changes to next.
        anchorAt (beats.startBeat, tempo, sampleRate, uncertainty);
    }
    else if (!followsTrend && hostBeatFitsTheAnchor (hostBeat - carriedBeat))
    {
        // A ramp the host reported ended with the previous block: the beat goes on at its tempo
        // from here, as far from the host's exact beat as it was.
        if (anchorTempo != tempo || anchorTempoChangePerSample != 0.0)
            moveAnchor (carriedBeat, tempo);
    }
    else
    {
        // The host's beat left what its steady tempo carries: its beats themselves say where it
        // goes. A steady tempo they kept for a while is where a ramp of that starting tempo
        // began; else those before the last few show the pace it left.
        if (!followsTrend)
        {
            if (trend.size() >= minPositionsOfASteadyTempo && anchorTempoChangePerSample == 0.0)
                trend.leftSteadyTempo (samplesPlayed - samplesSinceAnchor, anchorBeat + 0.5 * (hostOffsetLow + hostOffsetHigh), anchorTempo);
            else
                trend.keepNewest (positionsKeptOnLeavingTheTempo);
        }
        followsTrend = true;
        // Until they reach back far enough: the pace the last block ended at.
        if (const auto course = trend.courseAt (numSamples, sampleRate))
        {
            beats.startBeat = nearHost (course->beat);
            anchorAt (beats.startBeat, course->beatsPerMinute, sampleRate, rounding);
            anchorTempoChangePerSample = (course->endBeatsPerMinute - course->beatsPerMinute) / numSamples;
        }
        else
        {
            beats.startBeat = nearHost (carriedBeat);
            anchorAt (beats.startBeat, tempoSinceAnchor(), sampleRate, rounding);
        }
    }
    beats.beatsPerMinute = anchorTempo;
    beats.beatsPerMinuteChangePerSample = anchorTempoChangePerSample;
    return beats;
}

BlockBeats HostBeatClock::resynchronise (double hostBeat, double tempo, double sampleRate) noexcept
{
    restartTrend();
    trend.add (samplesPlayed, hostBeat);
    anchorAt (hostBeat, tempo, sampleRate, hostRounding);
    blocksSinceResync = 0;
    return BlockBeats{hostBeat, tempo, 0.0, false};
}

bool HostBeatClock::continuesLastBlock (double hostBeat, const juce::Optional<std::int64_t>& samplePosition, double tempo, double sampleRate) const noexcept
{
    if (!anchored || sampleRate != anchorSampleRate)
        return false;
    const double deviation = hostBeat - predictedBeat();
    // The host's rounding, and a tempo change it reported within the previous block.
    const double reported = maxContinuingBeatDeviation + lastBlockLength * std::abs (tempo - lastReportedTempo) / (60.0 * sampleRate);
    if (!samplePosition.hasValue())
        return std::abs (deviation) <= reported;
    if (!nextSamplePosition.hasValue() || *samplePosition != *nextSamplePosition)
        return false;

    // The transport ran on: a tempo the host did not report explains the rest, within reason.
    const double ratio = blocksSinceResync == 0 ? maxUnreportedTempoRatioAtFirst : maxUnreportedTempoRatio;
    const double lastBlockBeats = lastBlockLength * lastBlockTempo / (60.0 * sampleRate);
    return deviation <= reported + (ratio - 1.0) * lastBlockBeats && deviation >= -reported - (1.0 - 1.0 / ratio) * lastBlockBeats;
}

juce::Optional<BlockBeats> HostBeatClock::beatsForBlock (const PositionInfo& position, double tempo, double sampleRate, int numSamples) noexcept
{
    if (numSamples <= 0)
        return {};
    const bool continuing = anchored && sampleRate == anchorSampleRate;
    const auto samplePosition = position.getTimeInSamples();
    const auto hostBeat = position.getPpqPosition();

    juce::Optional<BlockBeats> beats;
    if (hostBeat.hasValue())
    {
        if (std::isfinite (*hostBeat))
            beats = continuesLastBlock (*hostBeat, samplePosition, tempo, sampleRate) ? followHost (*hostBeat, tempo, sampleRate, numSamples)
                                                                                      : resynchronise (*hostBeat, tempo, sampleRate);
    }
    else if (carriesPositionForward)
    {
        if (const auto beat = beatFromSamplePosition (position, tempo, sampleRate, continuing))
        {
            // Between the host's positions the beat goes on at the pace it reached, until the
            // host reports another tempo.
            const bool continues = continuing && *beat == predictedBeat();
            if (!continues || tempo != lastReportedTempo)
                restartTrend();
            if (!continues || (!followsTrend && tempo != anchorTempo))
                anchorAt (*beat, tempo, sampleRate, 0.0);
            else if (anchorTempoChangePerSample != 0.0)
                moveAnchor (*beat, tempoSinceAnchor());
            if (!continues)
                blocksSinceResync = 0;
            beats = BlockBeats{*beat, anchorTempo, 0.0, continues};
        }
    }

    if (!beats.hasValue())
    {
        notPlaying();
        return beats;
    }

    if (beats->continues)
        ++blocksSinceResync;
    samplesSinceAnchor += numSamples;
    samplesPlayed += numSamples;
    tempoBeforeLast = beats->continues ? lastReportedTempo : tempo;
    lastReportedTempo = tempo;
    lastBlockLength = numSamples;
    lastBlockStart = beats->startBeat;
    lastBlockTempo = beats->meanBeatsPerMinute (0.0, numSamples, sampleRate);
    nextSamplePosition = samplePosition.hasValue() ? juce::Optional<std::int64_t> (*samplePosition + numSamples) : juce::Optional<std::int64_t>();
    if (nextSamplePosition.hasValue())
        beatCount.standsAt (*nextSamplePosition, predictedBeat());

    // The host's word holds for this block only: the next one starts where this one ends.
    if (carried.hasValue())
    {
        carried->setTimeInSamples (nextSamplePosition);
        carried->setTimeInSeconds ({});
        carried->setPpqPosition ({});
    }
    return beats;
}
