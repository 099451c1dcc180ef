#pragma once

#include <cstddef>

namespace vexla::test
{
/** Counts the heap allocations and frees that the current thread makes while this object lives.

    The test binary replaces the global operator new and delete (every form: plain, array,
    nothrow, aligned, sized) with versions that call malloc/free and, when the calling thread has
    a counter in scope, count the call. Threads without a counter are never counted, so code under
    test can run on one thread (the "audio thread") while others allocate freely. Counters nest:
    an inner counter sees only its own calls, and the outer one sees them as well.

    Typical use around code that must not allocate in steady state:

        juce::MidiBuffer midi;
        midi.ensureSize (4096);              // what a host does before its audio callbacks
        {
            vexla::test::AllocationCounter counter;
            queue.process (midi, 512, 48000.0);
            EXPECT_EQ (counter.allocations(), 0u);
            EXPECT_EQ (counter.frees(), 0u);
        }

    Allocations by malloc itself, or by libraries that bypass operator new, are not seen. In a
    sanitizer build these replacements stand in for the sanitizer's own operator new; its checks
    on malloc and free still apply. */
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    /** Calls of operator new (any form) on this thread since construction. */
    std::size_t allocations() const noexcept;

    /** Calls of operator delete with a non-null pointer on this thread since construction. */
    std::size_t frees() const noexcept;

private:
    std::size_t allocationsAtStart, freesAtStart;
    bool wasCounting;
};
} // namespace vexla::test
