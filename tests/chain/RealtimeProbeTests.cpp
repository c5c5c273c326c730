#include <gtest/gtest.h>

#include "RealtimeProbe.h"

#include <mutex>
#include <unistd.h>

namespace
{
    int* volatile escaped = nullptr;
}

// The detectors must see what they are meant to catch, or the test below proves nothing.
TEST (RealtimeSafety, ProbeSeesAllocationsLocksAndSystemCalls)
{
    std::mutex mutex;
    RealtimeProbe::Counts seen;

    RealtimeProbe::TrappedThread thread ([&]
    {
        RealtimeProbe::resetCounts();
        {
            RealtimeProbe::Window window;
            escaped = new int (3); // stored through a volatile, so the pair cannot be elided
            delete escaped;
            mutex.lock();
            mutex.unlock();
            (void) getppid();
        }
        seen = RealtimeProbe::counts();
    });

    const auto trapped = thread.systemCallsTrapped();
    thread.join();

    if (RealtimeProbe::allocationsVisible())
    {
        EXPECT_EQ (seen.allocations, 1);
        EXPECT_EQ (seen.deallocations, 1);
    }
    EXPECT_EQ (seen.locks, 1);
    if (! trapped)
        GTEST_SKIP() << RealtimeProbe::systemCallsUnchecked << "; the allocation and lock detectors were checked";
    EXPECT_GE (seen.systemCalls, 1);
}
