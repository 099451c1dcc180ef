#include "processor/ContinuedBeatCount.h"

#include <cmath>

double ContinuedBeatCount::continued (const juce::AudioPlayHead::PositionInfo& fromHost) noexcept
{
    const double counted = fromHost.getPpqPosition().orFallback (0.0);
    const auto samplePosition = fromHost.getTimeInSamples();
    const auto meter = fromHost.getTimeSignature();

    // Only the host's sample position tells a meter change in place from a relocation; without
    // it, the host's own count. Both counts go by whole ticks: what one lacks of the other is
    // whole ticks, not the host's rounding at the change.
    const bool inPlace = samplePosition.hasValue() && standingSamplePosition.hasValue() && *samplePosition == *standingSamplePosition;
    if (!inPlace)
        meterOffset = 0.0;
    else if (meter.hasValue() && lastMeter.hasValue() && *meter != *lastMeter)
        meterOffset = std::round ((standingBeat - counted) * hostTicksPerBeat) / hostTicksPerBeat;

    auto beat = counted + meterOffset;
    if (inPlace && meter.hasValue())
        beat = readingNearest (beat, *meter, standingBeat);

    if (meter.hasValue())
        lastMeter = meter;
    if (samplePosition.hasValue())
        standsAt (*samplePosition, beat);
    return beat;
}

void ContinuedBeatCount::standsAt (std::int64_t samplePosition, double beat) noexcept
{
    standingSamplePosition = samplePosition;
    standingBeat = beat;
}

double ContinuedBeatCount::readingNearest (double beat, const juce::AudioPlayHead::TimeSignature& meter, double standingBeat) noexcept
{
    // Ardour's part of a beat longer than a quarter note can pass a whole beat of the unit, which
    // the count read as the next beat: the true beat is k beats of the unit less k quarter notes
    // earlier, for k below the quarter notes a beat lasts.
    if (meter.denominator <= 0 || meter.denominator >= 4)
        return beat;
    const int quartersPerBeat = 4 / meter.denominator;
    const double misreadAhead = quartersPerBeat - 1.0;
    auto nearest = beat;
    for (int k = 1; k < quartersPerBeat; ++k)
        if (const auto reading = beat - k * misreadAhead; std::abs (reading - standingBeat) < std::abs (nearest - standingBeat))
            nearest = reading;
    return nearest;
}
