#pragma once

#include <JuceHeader.h>

/** The arithmetic of the grid's drag and wheel gestures, apart from any component. */
namespace GridGestureMath
{
/** Chance changes in steps of this many percent, one step per this many pixels of drag. */
inline constexpr int chanceStep = 5;
/** Pixels of vertical drag per added or removed ratchet hit. */
inline constexpr int ratchetPixels = 15;

/** The chance an Option-drag has reached: the start chance plus 5 for every whole 5 px of
    upward travel (downward subtracts), clamped to 0..100. */
int chanceForDrag (int chanceAtStart, int startY, int y);

/** Whether a chance is one a drag writes: a multiple of 5. A stored chance that is not changes
    only when the drag reaches 0 or 100. */
inline bool isWrittenChance (int chance) { return chance % chanceStep == 0; }

/** Ratchet units for a vertical drag: whole 15 px steps of upward travel, truncated toward zero. */
inline int ratchetUnits (int startY, int y) { return (startY - y) / ratchetPixels; }

/** Turns wheel events over one cell into ratchet units. A stepped wheel gives one unit per
    notch; smooth (trackpad) travel accumulates and gives one unit per 0.08, forgetting what is
    left after 400 ms without smooth events, when the direction flips or when the cell changes.
    Momentum (inertial) events and zero deltas give nothing. */
class WheelAccumulator
{
public:
    static constexpr float travelPerUnit = 0.08f;
    static constexpr juce::uint32 forgetAfterMs = 400;

    /** The units for one event over (row, step) at the millisecond counter nowMs (wrapping). */
    int consume (int row, int step, const juce::MouseWheelDetails& wheel, juce::uint32 nowMs);

    float remainder() const noexcept { return wheelRemainder; }

private:
    float wheelRemainder = 0.0f;
    juce::uint32 lastWheelTime = 0;
    int wheelRow = -1, wheelStep = -1;
};
} // namespace GridGestureMath
