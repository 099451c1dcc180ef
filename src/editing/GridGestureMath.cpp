#include "editing/GridGestureMath.h"

#include <cmath>

namespace GridGestureMath
{
int chanceForDrag (int chanceAtStart, int startY, int y)
{
    // Integer division truncates toward zero: 4 px either way changes nothing yet.
    const auto steps = (startY - y) / chanceStep;
    return juce::jlimit (0, 100, chanceAtStart + chanceStep * steps);
}

int WheelAccumulator::consume (int row, int step, const juce::MouseWheelDetails& wheel, juce::uint32 nowMs)
{
    if (row != wheelRow || step != wheelStep)
    {
        wheelRemainder = 0.0f;
        wheelRow = row;
        wheelStep = step;
    }

    if (wheel.isInertial)
        return 0;

    auto delta = std::abs (wheel.deltaY) >= std::abs (wheel.deltaX) ? wheel.deltaY : -wheel.deltaX;
    if (wheel.isReversed)
        delta = -delta;
    if (delta == 0.0f || !std::isfinite (delta))
        return 0;

    if (!wheel.isSmooth)
    {
        wheelRemainder = 0.0f;
        return delta > 0.0f ? 1 : -1;
    }

    // Unsigned difference: stays right when the millisecond counter wraps.
    const auto sinceLast = (juce::uint32) (nowMs - lastWheelTime);
    if (sinceLast > forgetAfterMs || (wheelRemainder != 0.0f && (wheelRemainder > 0.0f) != (delta > 0.0f)))
        wheelRemainder = 0.0f;

    lastWheelTime = nowMs;
    const auto total = delta + wheelRemainder;
    // A few units already exceed any ratchet; the bound only keeps the conversion defined.
    const auto units = (int)juce::jlimit (-1000.0f, 1000.0f, std::trunc (total / travelPerUnit));
    wheelRemainder = total - (float)units * travelPerUnit;
    return units;
}
} // namespace GridGestureMath
