/*
 * Moves late note events between the current span and a fixed queue in two passes: the first
 * compacts the span in place while queueing what lies beyond it, the second brings due hits back.
 */
#include "processor/PendingHits.h"

#include <algorithm>

void PendingHits::exchange (BlockNoteEvents& events, std::int64_t start, int length, int muteMask) noexcept
{
    int kept = 0;
    for (auto* e = events.begin(); e != events.end(); ++e)
    {
        auto event = *e;
        if (event.samplePosition >= length)
        {
            if (count < capacity)
            {
                hits[(size_t)count++] = {event, start + event.samplePosition};
                continue;
            }
            event.samplePosition = length - 1;
        }
        *(events.begin() + kept++) = event;
    }
    events.truncate (kept);

    // What was just carried lands at or after the end: only earlier hits are taken.
    const auto end = start + length;
    // Backwards, because the last hit fills a removed slot, and that hit was already examined.
    for (int i = count - 1; i >= 0; --i)
    {
        const auto hit = hits[(size_t)i];
        if (hit.due >= end)
            continue;

        hits[(size_t)i] = hits[(size_t)--count];
        if (hit.event.row >= 0 && hit.event.row < 32 && ((muteMask >> hit.event.row) & 1) != 0)
            continue;

        auto event = hit.event;
        // A hit queued at 1000 + 600 = 1600 lands at 88 when the span starts at 1512.
        event.samplePosition = (int)std::max<std::int64_t> (0, hit.due - start);
        events.add (event);
    }
}
