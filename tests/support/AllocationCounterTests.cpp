#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

// The no-allocation checks elsewhere pass trivially if the counting operators are not in effect,
// so the counter itself is checked here.
TEST (AllocationCounter, CountsThisThreadsAllocationsInScopeOnly)
{
    std::unique_ptr<int> before (new int (1));

    vexla::test::AllocationCounter outer;
    auto a = std::make_unique<int> (2);
    std::vector<char> v (100);
    EXPECT_EQ (outer.allocations(), 2u);
    EXPECT_EQ (outer.frees(), 0u);

    {
        vexla::test::AllocationCounter inner;
        before.reset();
        auto aligned = std::make_unique<std::aligned_storage_t<256, 128>>();
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (aligned.get()) % 128, 0u);
        EXPECT_EQ (inner.allocations(), 1u);
        EXPECT_EQ (inner.frees(), 1u);
    }
    EXPECT_EQ (outer.allocations(), 3u);
    EXPECT_EQ (outer.frees(), 2u);

    std::thread other ([]
                       {
        std::vector<int> elsewhere (1000);
        elsewhere[0] = 1; });
    other.join();
    // The thread object's own state may be allocated here, but nothing the other thread did.
    const auto afterThread = outer.allocations();
    EXPECT_LE (afterThread, 4u);
}
