#pragma once

#include "processor/BlockRenderer.h"

#include <array>
#include <cstdint>

/** Note events rendered in an earlier block that land in a later one: a humanize delay or a
    drift offset carries a hit past the end of the block that holds its step, and it waits here,
    at its absolute sample, for the block that holds that sample. Fixed capacity and
    allocation-free, for the audio thread. */
class PendingHits
{
public:
    /** Far more than the densest pattern carries: a delay spans less than a step plus the
        drift's 15 ms. */
    static constexpr int capacity = 4096;

    int size() const noexcept { return count; }
    void clear() noexcept { count = 0; }

    /** Hands the rendered events that land at or past `length` (the rendered span's end) to the
        queue, at `start` (the span's first absolute sample) plus their position, and adds the
        queued events that land before start + length, at their position within the span;
        events of rows muted in muteMask are dropped. When the queue is full an event stays in
        the span, on its last sample. */
    void exchange (BlockNoteEvents& events, std::int64_t start, int length, int muteMask) noexcept;

private:
    struct Hit
    {
        BlockNoteEvent event;
        std::int64_t due = 0;
    };

    std::array<Hit, capacity> hits{};
    int count = 0;
};
