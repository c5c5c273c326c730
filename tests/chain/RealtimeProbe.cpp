/*
 * Counts the heap calls, lock calls and system calls a thread makes while a Window is open on it,
 * so that tests can tell whether a stretch of code would be fit for a realtime thread.
 * Replacements for the allocation and lock functions note the call and pass it on to the C
 * library; system calls are caught by a kernel filter whose signal handler counts and then
 * performs them. The flag is per thread but the counters are shared, so counts from several
 * windows add up until resetCounts. System calls are counted only on a thread that installed the
 * filter, as TrappedThread does before it runs its body.
 */
#include "RealtimeProbe.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>

#include <dlfcn.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#if defined (__SANITIZE_ADDRESS__)
 // AddressSanitizer brings its own allocator, so the hooks stay out of its way; the allocation
 // counts then remain 0 and allocationsVisible returns false.
 #define QUORVANE_PROBE_ALLOCATIONS 0
#else
 #define QUORVANE_PROBE_ALLOCATIONS 1
#endif

namespace
{
    // Read inside malloc itself, so reaching it must not allocate. The initial-exec model finds
    // the variable at a fixed offset from the thread pointer, without the run-time lookup that may
    // allocate thread storage on first use and so re-enter the hook.
    thread_local bool counting __attribute__ ((tls_model ("initial-exec"))) = false;

    // Constant-initialised, so the hooks can use them even when the runtime allocates before any
    // constructor has run.
    std::atomic<long> allocationCount { 0 }, deallocationCount { 0 }, lockCount { 0 }, systemCallCount { 0 };
    // -1 means that no system call has been counted since the last reset; 0 would not do, being a
    // valid call number on both supported architectures.
    std::atomic<int> lastSystemCall { -1 };

    inline void noteAllocation() noexcept   { if (counting) allocationCount.fetch_add (1, std::memory_order_relaxed); }
    inline void noteDeallocation() noexcept { if (counting) deallocationCount.fetch_add (1, std::memory_order_relaxed); }
    inline void noteLock() noexcept         { if (counting) lockCount.fetch_add (1, std::memory_order_relaxed); }

    // The C library's own entry points, found once; no static locals, whose guards could lock.
    template <typename Fn>
    Fn nextSymbol (std::atomic<void*>& slot, const char* name) noexcept
    {
        // Two threads may both find the slot empty and look the name up; they store the same
        // address, so no lock is needed.
        auto* p = slot.load (std::memory_order_acquire);
        if (p == nullptr)
        {
            // RTLD_NEXT searches the objects after this one. A plain lookup could find the hook
            // itself, which would then call itself without end.
            p = dlsym (RTLD_NEXT, name);
            slot.store (p, std::memory_order_release);
        }
        return reinterpret_cast<Fn> (p);
    }
}

//==============================================================================
// Allocation hooks: the executable's definitions take precedence over the C library's for every
// caller in the process, JUCE and the C++ runtime included.
#if QUORVANE_PROBE_ALLOCATIONS
extern "C"
{
    // glibc's internal names for its allocator. They are linked directly instead of being found
    // through nextSymbol, because dlsym may itself allocate and would come back into the hook.
    void* __libc_malloc (size_t);
    void __libc_free (void*);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    void* malloc (size_t size) noexcept                  { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t n, size_t size) noexcept        { noteAllocation(); return __libc_calloc (n, size); }
    // Counts as one allocation and no deallocation, even when the block moves and the old one is
    // given back.
    void* realloc (void* p, size_t size) noexcept        { noteAllocation(); return __libc_realloc (p, size); }
    void* memalign (size_t alignment, size_t size) noexcept { noteAllocation(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (size_t alignment, size_t size) noexcept { noteAllocation(); return __libc_memalign (alignment, size); }

    void free (void* p) noexcept
    {
        // Freeing null does no work, so it is not counted.
        if (p != nullptr)
            noteDeallocation();
        __libc_free (p);
    }

    int posix_memalign (void** result, size_t alignment, size_t size) noexcept
    {
        // Counted before the arguments are checked, so a call refused with EINVAL counts too.
        noteAllocation();
        // A power of two has a single bit set, so it shares none with the number below it: 16 & 15
        // is 0 and passes, while 24 is a multiple of 8 but 24 & 23 is 16 and is refused.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        auto* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }
}

namespace
{
    void* allocateOrThrow (std::size_t size)
    {
        // Goes to __libc_malloc and not through the malloc hook, which would count the same
        // allocation a second time.
        noteAllocation();
        // operator new must return a non-null pointer even for size 0, whereas malloc (0) may
        // return null; asking for 1 byte leaves null to mean failure alone.
        if (auto* p = __libc_malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation();
        if (auto* p = __libc_memalign ((size_t) alignment, size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    // One function serves every form of delete below: __libc_free takes blocks from both
    // __libc_malloc and __libc_memalign, so the size and alignment are not needed. It bypasses the
    // free hook to count once.
    void release (void* p) noexcept
    {
        if (p != nullptr)
            noteDeallocation();
        __libc_free (p);
    }
}

void* operator new (std::size_t n) { return allocateOrThrow (n); }
void* operator new[] (std::size_t n) { return allocateOrThrow (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (n == 0 ? 1 : n); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (n == 0 ? 1 : n); }
void* operator new (std::size_t n, std::align_val_t a) { return allocateAlignedOrThrow (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return allocateAlignedOrThrow (n, a); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_memalign ((size_t) a, n == 0 ? 1 : n); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_memalign ((size_t) a, n == 0 ? 1 : n); }

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
#endif

//==============================================================================
// Lock hooks: an uncontended lock makes no system call, so it is counted here.
namespace
{
    // One slot for each hooked function, filled by nextSymbol on first use.
    std::atomic<void*> realMutexLock, realMutexTrylock, realRwRead, realRwWrite, realSpinLock, realSemWait;
}

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m) noexcept
    {
        noteLock();
        return nextSymbol<int (*) (pthread_mutex_t*)> (realMutexLock, "pthread_mutex_lock") (m);
    }

    int pthread_mutex_trylock (pthread_mutex_t* m) noexcept
    {
        // An attempt counts whether or not it gets the mutex.
        noteLock();
        return nextSymbol<int (*) (pthread_mutex_t*)> (realMutexTrylock, "pthread_mutex_trylock") (m);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l) noexcept
    {
        noteLock();
        return nextSymbol<int (*) (pthread_rwlock_t*)> (realRwRead, "pthread_rwlock_rdlock") (l);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l) noexcept
    {
        noteLock();
        return nextSymbol<int (*) (pthread_rwlock_t*)> (realRwWrite, "pthread_rwlock_wrlock") (l);
    }

    int pthread_spin_lock (pthread_spinlock_t* l) noexcept
    {
        noteLock();
        return nextSymbol<int (*) (pthread_spinlock_t*)> (realSpinLock, "pthread_spin_lock") (l);
    }

    // Unlike the hooks above, not noexcept: sem_wait is a cancellation point, and cancelling a
    // thread unwinds its stack through here.
    int sem_wait (sem_t* s)
    {
        noteLock();
        return nextSymbol<int (*) (sem_t*)> (realSemWait, "sem_wait") (s);
    }
}

//==============================================================================
// System calls: a seccomp filter on the trapped thread sends SIGSYS for every system call except
// those made from the pass-through below (and the return from the signal handler); the handler
// counts the call and performs it through the pass-through. The pass-through and the registers
// that carry a call's number, arguments and result are the architecture's own (x86-64, arm64);
// elsewhere no filter is installed and system calls go uncounted.
#if defined(__x86_64__) || defined(__aarch64__)
 #define QUORVANE_PROBE_SYSTEM_CALLS 1
#else
 #define QUORVANE_PROBE_SYSTEM_CALLS 0
#endif

#if QUORVANE_PROBE_SYSTEM_CALLS
// Takes the call number and then its six arguments, and returns the kernel's raw result, a
// negative error number on failure, without touching errno.
extern "C" long quorvaneProbePassThrough (long nr, long a1, long a2, long a3, long a4, long a5, long a6);
// Declared as an array so that its name gives the address of the label; there is no data to read
// there.
extern "C" const char quorvaneProbePassThroughReturn[];

// The kernel reports the address after the system-call instruction, where the label sits.
#if defined(__x86_64__)
asm (R"(
    .text
    .globl quorvaneProbePassThrough
    .type quorvaneProbePassThrough, @function
quorvaneProbePassThrough:
    movq %rdi, %rax
    movq %rsi, %rdi
    movq %rdx, %rsi
    movq %rcx, %rdx
    movq %r8, %r10
    movq %r9, %r8
    movq 8(%rsp), %r9
    syscall
    .globl quorvaneProbePassThroughReturn
quorvaneProbePassThroughReturn:
    ret
    .size quorvaneProbePassThrough, .-quorvaneProbePassThrough
)");
#else
// The kernel wants the number in x8 and the arguments in x0 to x5, so each value moves down one
// register. The order matters: every register is read before it is overwritten.
asm (R"(
    .text
    .globl quorvaneProbePassThrough
    .type quorvaneProbePassThrough, %function
quorvaneProbePassThrough:
    mov x8, x0
    mov x0, x1
    mov x1, x2
    mov x2, x3
    mov x3, x4
    mov x4, x5
    mov x5, x6
    svc #0
    .globl quorvaneProbePassThroughReturn
quorvaneProbePassThroughReturn:
    ret
    .size quorvaneProbePassThrough, .-quorvaneProbePassThrough
)");
#endif

namespace
{
    // The trapped call's registers in the signal's context: its arguments, and where its result goes.
    struct TrappedCall
    {
        // A reference into the saved context, not a copy: what setResult writes is loaded into the
        // real register when the handler returns.
        mcontext_t& registers;

       #if defined(__x86_64__)
        static constexpr std::uint32_t auditArch = AUDIT_ARCH_X86_64;

        long argument (int i) const noexcept
        {
            // The fourth argument sits in r10, not in rcx as for a function call, because the
            // syscall instruction overwrites rcx.
            constexpr int order[] = { REG_RDI, REG_RSI, REG_RDX, REG_R10, REG_R8, REG_R9 };
            return (long) registers.gregs[order[i]];
        }

        void setResult (long value) noexcept { registers.gregs[REG_RAX] = value; }
       #else
        static constexpr std::uint32_t auditArch = AUDIT_ARCH_AARCH64;

        // x0 holds the first argument again when the signal arrives (the kernel rolls the call back).
        long argument (int i) const noexcept { return (long) registers.regs[i]; }
        void setResult (long value) noexcept { registers.regs[0] = (unsigned long long) value; }
       #endif
    };

    // Runs on the trapped thread with SIGSYS blocked, so any system call made here outside the
    // pass-through would be trapped again and end the process. Returning resumes the thread after
    // its system-call instruction, so the call is not repeated.
    void onTrappedSystemCall (int, siginfo_t* info, void* context)
    {
        auto* uc = static_cast<ucontext_t*> (context);
        TrappedCall call { uc->uc_mcontext };
        const auto nr = info->si_syscall;

        if (counting)
        {
            systemCallCount.fetch_add (1, std::memory_order_relaxed);
            lastSystemCall.store (nr, std::memory_order_relaxed);
        }

        // This call is counted above like the others, but then emulated.
        if (nr == SYS_rt_sigprocmask)
        {
            // Performed here, the mask change would be undone when the handler returns; apply it
            // to the mask the thread resumes with, and never block SIGSYS itself.
            auto* mask = reinterpret_cast<std::uint64_t*> (&uc->uc_sigmask);
            if (auto* old = reinterpret_cast<std::uint64_t*> (call.argument (2)))
                *old = *mask;
            // A null set only asks for the current mask, so nothing changes. In the mask, signal n
            // is bit n - 1: SIGSYS, number 31, is bit 30. Were it blocked, the next trapped call
            // would kill the process.
            if (auto* set = reinterpret_cast<const std::uint64_t*> (call.argument (1)))
            {
                const auto how = (int) call.argument (0);
                *mask = how == SIG_BLOCK ? (*mask | *set) : how == SIG_UNBLOCK ? (*mask & ~*set) : *set;
                *mask &= ~(std::uint64_t (1) << (SIGSYS - 1));
            }
            call.setResult (0);
            return;
        }

        // The raw result goes back as the kernel would have left it, so a failure such as -2
        // (ENOENT) reaches the interrupted C library wrapper, which turns it into errno.
        call.setResult (quorvaneProbePassThrough (nr, call.argument (0), call.argument (1), call.argument (2),
                                                  call.argument (3), call.argument (4), call.argument (5)));
    }

    // Must run on the thread to be watched. The filter cannot be removed, lasts as long as the
    // thread and is inherited by threads it starts; the handler is set for the whole process.
    bool trapSystemCallsOfThisThread() noexcept
    {
        struct sigaction action {};
        action.sa_sigaction = onTrappedSystemCall;
        action.sa_flags = SA_SIGINFO;
        sigemptyset (&action.sa_mask);
        // The handler has to be in place before the filter: the first trapped call without one
        // would end the process.
        if (sigaction (SIGSYS, &action, nullptr) != 0)
            return false;

        const auto ip = reinterpret_cast<std::uint64_t> (quorvaneProbePassThroughReturn);
        // The filter's instructions load and compare 32 bits at a time, so the 64-bit address is
        // matched in two halves. In seccomp_data it starts at byte 8; both architectures being
        // little-endian here, the low half is at 8 and the high half at 12.
        const auto ipLow = (std::uint32_t) ip, ipHigh = (std::uint32_t) (ip >> 32);
        constexpr std::uint32_t nrOffset = offsetof (seccomp_data, nr);
        constexpr std::uint32_t archOffset = offsetof (seccomp_data, arch);
        constexpr std::uint32_t ipOffset = offsetof (seccomp_data, instruction_pointer);

        // Jump distances count from the following instruction, so adding or removing a line means
        // recounting them. From index 7, a low half that differs skips 3 and lands on 11, the
        // TRAP; one that matches goes on to the high half, and if that matches too, to the ALLOW
        // at 10. Calls of another architecture are let through at index 2, as their numbers mean
        // other things.
        sock_filter filter[] = {
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, archOffset),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, TrappedCall::auditArch, 1, 0),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, nrOffset),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_rt_sigreturn, 5, 0),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_exit, 4, 0),
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, ipOffset),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, ipLow, 0, 3),
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, ipOffset + 4),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, ipHigh, 0, 1),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_TRAP),
        };
        // rt_sigreturn and exit jump straight to the ALLOW at index 10.
        sock_fprog program { (unsigned short) (sizeof (filter) / sizeof (filter[0])), filter };

        // Without this an unprivileged process may not install a filter.
        if (prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
            return false;

        // No flags, so only the calling thread is filtered. The kernel copies the program, so the
        // local array may go when this returns.
        return syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
    }
}
#else
namespace
{
    bool trapSystemCallsOfThisThread() noexcept { return false; }
}
#endif

//==============================================================================
namespace RealtimeProbe
{
    // The flag is a plain on and off, not a depth: the end of an inner window would stop the
    // counting of an outer one on the same thread.
    Window::Window() noexcept { counting = true; }
    Window::~Window() { counting = false; }

    // Call it while no window is open; the counters are cleared one after another, so calls
    // counted meanwhile may be partly lost.
    void resetCounts() noexcept
    {
        allocationCount = 0;
        deallocationCount = 0;
        lockCount = 0;
        systemCallCount = 0;
        lastSystemCall = -1;
    }

    Counts counts() noexcept
    {
        // Five separate loads, which form a consistent set only once the counting has stopped.
        return { allocationCount.load(), deallocationCount.load(), lockCount.load(), systemCallCount.load(), lastSystemCall.load() };
    }

    bool allocationsVisible() noexcept { return QUORVANE_PROBE_ALLOCATIONS != 0; }

    TrappedThread::TrappedThread (std::function<void()> body)
    {
        // The thread writes to this object's own state, so the object must stay where it is until
        // the thread has finished; the destructor's join sees to that.
        auto* stateFlag = &state;
        thread = std::thread ([stateFlag, body = std::move (body)]
        {
            // Installed and reported before the body starts: 1 if system calls are trapped, 2 if
            // not. The body runs in both cases, so a test must ask systemCallsTrapped before it
            // relies on a system call count of 0.
            stateFlag->store (trapSystemCallsOfThisThread() ? 1 : 2, std::memory_order_release);
            body();
        });
    }

    TrappedThread::~TrappedThread() { join(); }

    bool TrappedThread::systemCallsTrapped()
    {
        // 0 means that the thread has not reported yet, so this waits for the outcome but not for
        // the body.
        while (state.load (std::memory_order_acquire) == 0)
            std::this_thread::yield();
        return state.load (std::memory_order_acquire) == 1;
    }

    void TrappedThread::join()
    {
        // Makes a second call harmless, such as the destructor's after an explicit join; joining a
        // thread twice would throw.
        if (thread.joinable())
            thread.join();
    }
}
