#include "processor/Lv2TimePosition.h"

#include <cmath>

namespace
{
bool isFinite (const std::optional<double>& value) noexcept { return value.has_value() && std::isfinite (*value); }
} // namespace

std::optional<double> quarterNotePosition (const Lv2TimePosition& position) noexcept
{
    const double beatUnit = position.beatUnit.value_or (4.0);
    if (!std::isfinite (beatUnit) || beatUnit <= 0.0)
        return {};
    const double quartersPerBeat = 4.0 / beatUnit;

    if (isFinite (position.beat))
        return *position.beat * quartersPerBeat;

    if (!isFinite (position.bar) || !isFinite (position.barBeat) || !isFinite (position.beatsPerBar) || *position.beatsPerBar <= 0.0)
        return {};

    const double beats = *position.bar * *position.beatsPerBar + *position.barBeat;
    if (!std::isfinite (beats))
        return {};
    return beats * quartersPerBeat;
}
