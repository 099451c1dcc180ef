#include "processor/HostBeatClock.h"

#include <cmath>

juce::Optional<HostBeatClock::PositionInfo> HostBeatClock::positionForBlock (const juce::Optional<PositionInfo>& fromHost) noexcept
{
    if (!carriesPositionForward)
        return fromHost;
    if (fromHost.hasValue())
        carried = fromHost;
    return carried;
}

double HostBeatClock::predictedBeat() const noexcept
{
    // The samples since the anchor all played at the anchor's tempo.
    return anchorBeat + (double)samplesSinceAnchor * anchorTempo / (60.0 * anchorSampleRate);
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

juce::Optional<double> HostBeatClock::beatForBlock (const PositionInfo& position, double tempo, double sampleRate, int numSamples) noexcept
{
    const bool continuing = anchored && sampleRate == anchorSampleRate;
    const auto hostBeat = position.getPpqPosition();

    juce::Optional<double> beat;
    bool keepAnchor = false;
    if (hostBeat.hasValue())
    {
        if (std::isfinite (*hostBeat))
        {
            // A beat within the host's rounding of the prediction continues the transport, also
            // where the tempo changes: the beat goes on from where the last block ended, and a
            // hit the last block sent is not sent again from a beat rounded down.
            const bool continues = continuing && std::abs (*hostBeat - predictedBeat()) <= maxContinuingBeatDeviation;
            keepAnchor = continues && tempo == anchorTempo;
            beat = continues ? predictedBeat() : *hostBeat;
        }
    }
    else if (carriesPositionForward)
    {
        beat = beatFromSamplePosition (position, tempo, sampleRate, continuing);
        keepAnchor = beat.hasValue() && continuing && tempo == anchorTempo && *beat == predictedBeat();
    }

    if (!beat.hasValue())
    {
        anchored = false;
        return beat;
    }

    if (!keepAnchor)
    {
        anchored = true;
        anchorBeat = *beat;
        anchorTempo = tempo;
        anchorSampleRate = sampleRate;
        samplesSinceAnchor = 0;
    }
    samplesSinceAnchor += numSamples;

    const auto samplePosition = position.getTimeInSamples();
    nextSamplePosition = samplePosition.hasValue() ? juce::Optional<std::int64_t> (*samplePosition + numSamples) : juce::Optional<std::int64_t>();

    // The host's word holds for this block only: the next one starts where this one ends.
    if (carried.hasValue())
    {
        carried->setTimeInSamples (nextSamplePosition);
        carried->setTimeInSeconds ({});
        carried->setPpqPosition ({});
    }
    return beat;
}
