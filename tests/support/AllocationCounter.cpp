/*
 * Replaces the global operator new and delete with versions built on malloc, posix_memalign and
 * free, which count calls per thread while counting is switched on. The operators at the end
 * funnel into a few helpers that do the counting. The per-thread totals are not reset: a counter
 * notes them when it is built and reports the difference, so nested counters can share them.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Plain thread-local data without constructors: operator new may run before anything else on a
// thread, so touching these must not itself allocate or run initialisers.
struct ThreadCounts
{
    bool counting;
    std::size_t allocations;
    std::size_t frees;
};

thread_local ThreadCounts threadCounts{};

void* allocate (std::size_t size) noexcept
{
    // Counted before malloc runs, so a failed attempt counts too.
    if (threadCounts.counting)
        ++threadCounts.allocations;
    // malloc (0) may return null, which the callers would take for a lack of memory, so an empty
    // request asks for one byte.
    return std::malloc (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    if (threadCounts.counting)
        ++threadCounts.allocations;
    auto align = static_cast<std::size_t> (alignment);
    // posix_memalign rejects alignments below the size of a pointer; with 8-byte pointers, a
    // request for 4 is raised to 8.
    if (align < sizeof (void*))
        align = sizeof (void*);
    void* result = nullptr;
    if (::posix_memalign (&result, align, size == 0 ? 1 : size) != 0)
        return nullptr;
    return result;
}

// Serves every delete form, because free accepts memory from both malloc and posix_memalign.
// Deleting null does nothing and is not counted.
void release (void* pointer) noexcept
{
    if (pointer == nullptr)
        return;
    if (threadCounts.counting)
        ++threadCounts.frees;
    std::free (pointer);
}

void* allocateOrThrow (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = allocateAligned (size, alignment))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace vexla::test
{
// With totals at 0, an outer counter starts from 0; after two allocations an inner one starts from
// 2. One more allocation makes the total 3, so the inner reports 1 and the outer 3.
AllocationCounter::AllocationCounter() noexcept
    : allocationsAtStart (threadCounts.allocations),
      freesAtStart (threadCounts.frees),
      wasCounting (threadCounts.counting)
{
    threadCounts.counting = true;
}

// Puts back the earlier state instead of false, so an outer counter goes on counting. This relies
// on counters ending in reverse order, on the thread that built them.
AllocationCounter::~AllocationCounter() { threadCounts.counting = wasCounting; }

std::size_t AllocationCounter::allocations() const noexcept { return threadCounts.allocations - allocationsAtStart; }
std::size_t AllocationCounter::frees() const noexcept { return threadCounts.frees - freesAtStart; }
} // namespace vexla::test

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
// The nothrow forms skip the throwing wrappers and hand a null result to the caller.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }

void operator delete (void* pointer) noexcept { release (pointer); }
void operator delete[] (void* pointer) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
