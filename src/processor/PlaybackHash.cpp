/*
 * Mixes row, step and position by multiplications and xor-shifts into repeatable numbers, and
 * keeps no state between calls.
 */
#include "processor/PlaybackHash.h"

std::uint32_t playbackHash (int row, std::uint32_t x, std::uint32_t salt) noexcept
{
    auto v = (x * 0x85ebca77u) ^ (static_cast<std::uint32_t> (row) * 0x9e3779b1u) ^ salt;
    v ^= v >> 16;
    v *= 0x45d9f3bu;
    v ^= v >> 16;
    return v;
}

float playbackUnit (std::uint32_t hash) noexcept
{
    // A hash of 123456 leaves 3456 and gives 0.3456; the largest result is 0.9999.
    return static_cast<float> (hash % 10000u) / 10000.0f;
}

std::uint64_t chanceHash (std::int64_t absoluteStep, int row, int step) noexcept
{
    // Row + 1 keeps row 0 contributing to the sum; the unsigned arithmetic wraps on overflow.
    auto z = static_cast<std::uint64_t> (absoluteStep) + 0x9e3779b97f4a7c15ull * static_cast<std::uint64_t> (static_cast<std::int64_t> (row) + 1) + 0xd1b54a32d192ed03ull * static_cast<std::uint64_t> (static_cast<std::int64_t> (step));
    z ^= z >> 30;
    z *= 0xbf58476d1ce4e5b9ull;
    z ^= z >> 27;
    z *= 0x94d049bb133111ebull;
    z ^= z >> 31;
    return z;
}
