#include "processor/Lv2TimePosition.h"

#include <cmath>
#include <cstring>

namespace
{
bool isFinite (const std::optional<double>& value) noexcept { return value.has_value() && std::isfinite (*value); }

/** Quarter notes a beat of the unit lasts, or empty for a unit no beat can have. */
std::optional<double> quartersPerBeat (const std::optional<double>& beatUnit) noexcept
{
    const double unit = beatUnit.value_or (4.0);
    if (!std::isfinite (unit) || unit <= 0.0)
        return {};
    return 4.0 / unit;
}
} // namespace

Lv2BeatCounting lv2BeatCountingOf (const char* const* featureUris, int count) noexcept
{
    static constexpr char ardourFeatures[] = "http://ardour.org/lv2/";
    for (int i = 0; i < count; ++i)
        if (featureUris[i] != nullptr && std::strncmp (featureUris[i], ardourFeatures, sizeof (ardourFeatures) - 1) == 0)
            return Lv2BeatCounting::quarterNoteFractionAndTempo;
    return Lv2BeatCounting::inBeatUnits;
}

std::optional<double> quarterNotePosition (const Lv2TimePosition& position, Lv2BeatCounting counting) noexcept
{
    const auto perBeat = quartersPerBeat (position.beatUnit);
    if (!perBeat.has_value())
        return {};

    if (isFinite (position.beat))
        return *position.beat * *perBeat;

    if (!isFinite (position.bar) || !isFinite (position.barBeat) || !isFinite (position.beatsPerBar) || *position.beatsPerBar <= 0.0)
        return {};

    // Ardour's fraction is in quarter notes already; in a meter whose beat is longer than a
    // quarter it can pass 1, which this reads as the next beat.
    const double wholeBeats = counting == Lv2BeatCounting::quarterNoteFractionAndTempo ? std::floor (*position.barBeat) : *position.barBeat;
    const double quarters = (*position.bar * *position.beatsPerBar + wholeBeats) * *perBeat + (*position.barBeat - wholeBeats);
    if (!std::isfinite (quarters))
        return {};
    return quarters;
}

std::optional<double> quarterNoteTempo (std::optional<double> beatsPerMinute, std::optional<double> beatUnit, Lv2BeatCounting counting) noexcept
{
    if (!beatsPerMinute.has_value())
        return {};
    if (counting == Lv2BeatCounting::quarterNoteFractionAndTempo)
        return beatsPerMinute;
    return *beatsPerMinute * quartersPerBeat (beatUnit).value_or (1.0);
}
