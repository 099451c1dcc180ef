#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** ISO 8601 local time with milliseconds and the UTC offset, "2026-07-10T14:03:07.250+02:00"
    ("Z" for a zero offset), written digit by digit so the host's locale cannot change it. Its
    first 10 characters are the local calendar date. */
juce::String formatLocalTimestamp (juce::Time time);
} // namespace trovik
