/*
 * Converts between a normalised value and a step using only the arguments, with no shared state,
 * so any thread can call both functions.
 */
#include "processor/SectionSteps.h"

#include "processor/RoundHalfToEven.h"

#include <cmath>

int sectionStepForValue (float value, int lastStep) noexcept
{
    if (lastStep < 1 || std::isnan (value))
        return 0;

    const float last = (float)lastStep;
    const float product = value * last;

    // Clamp before converting: an infinite or huge product has no int value.
    if (!(product > 0.0f))
        return 0;
    if (product >= last)
        return lastStep;
    // With lastStep 3, 0.5 gives 1.5 and step 2; with lastStep 1 it gives 0.5 and step 0.
    return (int)roundHalfToEven (product);
}

float sectionValueForStep (int step, int lastStep) noexcept
{
    if (lastStep < 1)
        return 0.0f;
    if (step < 0)
        step = 0;
    if (step > lastStep)
        step = lastStep;
    return (float)step / (float)lastStep;
}
