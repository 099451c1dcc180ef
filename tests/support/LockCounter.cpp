#include "support/LockCounter.h"

#include <pthread.h>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define VEXLA_COUNT_LOCKS 0
#else
#define VEXLA_COUNT_LOCKS 1
#endif

namespace
{
// Constant-initialised thread-local data: the interposed calls may run before anything else on
// a thread.
struct ThreadLocks
{
    bool counting;
    std::size_t locks;
};

thread_local ThreadLocks threadLocks{};

[[maybe_unused]] void count() noexcept
{
    if (threadLocks.counting)
        ++threadLocks.locks;
}
} // namespace

namespace vexla::test
{
LockCounter::LockCounter() noexcept : locksAtStart (threadLocks.locks), wasCounting (threadLocks.counting)
{
    threadLocks.counting = true;
}

LockCounter::~LockCounter() { threadLocks.counting = wasCounting; }

bool LockCounter::isAvailable() noexcept { return VEXLA_COUNT_LOCKS != 0; }

std::size_t LockCounter::locks() const noexcept { return threadLocks.locks - locksAtStart; }
} // namespace vexla::test

#if VEXLA_COUNT_LOCKS
// glibc still exports its implementations under these older names (as compatibility symbols),
// so forwarding needs no dlsym, which could itself lock or allocate.
extern "C"
{
    int realMutexLock (pthread_mutex_t*) noexcept;
    int realMutexTrylock (pthread_mutex_t*) noexcept;
    int realRwlockRdlock (pthread_rwlock_t*) noexcept;
    int realRwlockWrlock (pthread_rwlock_t*) noexcept;
    __asm__(".symver realMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
    __asm__(".symver realMutexTrylock, __pthread_mutex_trylock@GLIBC_2.2.5");
    __asm__(".symver realRwlockRdlock, __pthread_rwlock_rdlock@GLIBC_2.2.5");
    __asm__(".symver realRwlockWrlock, __pthread_rwlock_wrlock@GLIBC_2.2.5");

    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        count();
        return realMutexLock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
    {
        count();
        return realMutexTrylock (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
    {
        count();
        return realRwlockRdlock (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
    {
        count();
        return realRwlockWrlock (lock);
    }
}
#endif
