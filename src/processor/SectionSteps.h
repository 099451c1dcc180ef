#pragma once

/** The "Section" parameter's mapping between its normalised value and its steps, shared by the
    parameter, the audio thread and the shared auto-advance code so they never disagree on which
    step a value names. Steps run from 0 to lastStep; the last one is "Auto-Advance". */

/** The step a value falls on: value x lastStep in single precision, rounded to the nearest
    integer with ties to even, clamped to 0..lastStep. A value that is not a number counts as 0;
    a lastStep below 1 gives 0. */
int sectionStepForValue (float value, int lastStep) noexcept;

/** The value of a step: step / lastStep with the step clamped to 0..lastStep; 0 when lastStep is
    below 1. */
float sectionValueForStep (int step, int lastStep) noexcept;
