#pragma once

#include <atomic>
#include <functional>
#include <thread>

// Watches the real-time rules on one thread of this test binary: while a Window is open on a
// thread, every heap allocation or release (global operator new/delete in all forms, malloc,
// calloc, realloc and the aligned allocators), every pthread mutex, rwlock, spin-lock or
// semaphore wait, and - on a TrappedThread - every system call made by that thread is counted.
namespace RealtimeProbe
{
    struct Counts
    {
        long allocations = 0;
        long deallocations = 0;
        long locks = 0;
        long systemCalls = 0;
        int lastSystemCall = -1;
    };

    // Opens a counting window on the calling thread for its lifetime.
    struct Window
    {
        Window() noexcept;
        ~Window();
        Window (const Window&) = delete;
        Window& operator= (const Window&) = delete;
    };

    void resetCounts() noexcept;
    Counts counts() noexcept;

    // False when this build cannot see allocations (a sanitizer owns malloc).
    bool allocationsVisible() noexcept;

    // Why a TrappedThread's system calls went uncounted when systemCallsTrapped() is false.
    constexpr const char* systemCallsUnchecked =
        "system calls not checked: the system-call filter was refused (by the kernel, or by an emulator such as "
        "qemu-user, which does not pass seccomp through; only x86-64 and arm64 Linux have one)";

    // A thread on which the kernel turns every system call into a signal: the probe counts it
    // (inside a Window) and then performs it, so the thread otherwise behaves normally.
    class TrappedThread
    {
    public:
        explicit TrappedThread (std::function<void()> body);
        ~TrappedThread();

        // Waits for the thread to start; false when the kernel refused the system-call filter
        // (the body still runs, but system calls are then not counted).
        bool systemCallsTrapped();

        void join();

    private:
        std::thread thread;
        std::atomic<int> state { 0 }; // written by the thread: 1 trapped, 2 not trapped
    };
}
