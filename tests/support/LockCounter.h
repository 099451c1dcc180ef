#pragma once

#include <cstddef>

namespace vexla::test
{
/** Counts the mutex and read-write lock acquisitions (pthread_mutex_lock, pthread_mutex_trylock,
    pthread_rwlock_rdlock, pthread_rwlock_wrlock) that the current thread makes while this object
    lives, the way AllocationCounter counts allocations. juce::CriticalSection, std::mutex and
    std::shared_mutex all end up in these calls; spin locks built on atomics (juce::SpinLock) do
    not, so a counter around audio-thread code shows that it takes no blocking lock.

    The test binary interposes the four functions and forwards them to the C library. Sanitizer
    builds keep the sanitizer's own interceptors instead: there isCounting() is false and the
    counts stay 0, so tests skip their checks. */
class LockCounter
{
public:
    LockCounter() noexcept;
    ~LockCounter();

    LockCounter (const LockCounter&) = delete;
    LockCounter& operator= (const LockCounter&) = delete;

    /** Whether this build can count at all. */
    static bool isAvailable() noexcept;

    /** Lock calls on this thread since construction. */
    std::size_t locks() const noexcept;

private:
    std::size_t locksAtStart;
    bool wasCounting;
};
} // namespace vexla::test
