/*
 * Keeps a most-recently-used list in a deque the caller owns, editing it in place by a linear
 * scan.
 */
#include "library/RecentPresets.h"

#include <algorithm>

namespace RecentPresets
{
void remember (std::deque<int>& recent, int libraryIndex)
{
    recent.erase (std::remove (recent.begin(), recent.end(), libraryIndex), recent.end());
    recent.push_front (libraryIndex);
    while ((int)recent.size() > maximumCount)
        recent.pop_back();
}
} // namespace RecentPresets
