#pragma once

#include <JuceHeader.h>

#include <atomic>

namespace DeviceProfiles
{
/** Counts the user-profile saves and deletes of this process: each adds 1 just before it enters
    the store lock and 1 just after it leaves it. Readers compare it with the value they saw last
    to notice this process's own writes even when file times do not change. */
inline std::atomic<juce::uint64> profileStoreWriteCounter{0};
} // namespace DeviceProfiles
