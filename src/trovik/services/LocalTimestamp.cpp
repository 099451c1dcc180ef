/*
 * Builds a fixed-width timestamp from the local fields of a juce::Time, padding each number with
 * zeros, and ends it with the offset from UTC.
 */
#include "trovik/services/LocalTimestamp.h"

namespace trovik
{
namespace
{
juce::String twoDigits (int value) { return juce::String (value).paddedLeft ('0', 2); }
} // namespace

juce::String formatLocalTimestamp (juce::Time time)
{
    juce::String text;
    // getMonth() counts from 0, so January needs the added 1.
    text << juce::String (time.getYear()).paddedLeft ('0', 4) << '-' << twoDigits (time.getMonth() + 1) << '-'
         << twoDigits (time.getDayOfMonth()) << 'T' << twoDigits (time.getHours()) << ':' << twoDigits (time.getMinutes())
         << ':' << twoDigits (time.getSeconds()) << '.' << juce::String (time.getMilliseconds()).paddedLeft ('0', 3);

    const int offsetMinutes = time.getUTCOffsetSeconds() / 60;
    if (offsetMinutes == 0)
        return text + "Z";

    // The sign is written separately, so division and remainder work on a positive number: -210
    // minutes gives 3 and 30, hence "-03:30".
    const int magnitude = std::abs (offsetMinutes);
    return text + (offsetMinutes < 0 ? "-" : "+") + twoDigits (magnitude / 60) + ":" + twoDigits (magnitude % 60);
}
} // namespace trovik
