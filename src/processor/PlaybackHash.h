#pragma once

#include <cstdint>

/** The hashes behind every musical variation of playback. Playback never uses a random
    generator: the same row, step and position always give the same decision. */
std::uint32_t playbackHash (int row, std::uint32_t x, std::uint32_t salt) noexcept;

/** A playbackHash value as a number in [0, 1) with four decimals. */
float playbackUnit (std::uint32_t hash) noexcept;

/** The hash that decides a step's chance roll, from the absolute sixteenth index on the scaled
    timeline, the row and the step within the row. */
std::uint64_t chanceHash (std::int64_t absoluteStep, int row, int step) noexcept;

/** Salts that keep the decisions of one step independent of each other. */
namespace PlaybackSalt
{
inline constexpr std::uint32_t chaos = 0xda743b95u;
inline constexpr std::uint32_t hitTimingDrift = 0xda53d271u;
inline constexpr std::uint32_t subHitTimingDrift = 0x5bcc6398u;
inline constexpr std::uint32_t velocityHumanize = 0xf1509602u;
inline constexpr std::uint32_t velocityDrift = 0xc745f00bu;
} // namespace PlaybackSalt
