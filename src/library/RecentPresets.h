#pragma once

#include <deque>

/** The recent-patterns list: library indices, most recent first, without repeats. */
namespace RecentPresets
{
constexpr int maximumCount = 10;

/** Moves the index to the front (taking out any earlier occurrence) and drops the oldest
    entries beyond the maximum. */
void remember (std::deque<int>& recent, int libraryIndex);
} // namespace RecentPresets
