// Windows: the thread id read from the thread block (what GetCurrentThreadId returns, without the
// call; thread-local variables are emulated by MinGW and cost a call and more per read), and a
// lock whose uncontended path is one atomic operation each way: the waiters sleep on a
// semaphore that the lock owns from the library's load on.
#pragma once

#include <atomic>
#include <cstdint>

namespace chrono {

CHRONO_ALWAYS_INLINE uint32_t CurrentThread()
{
#if defined(__x86_64__)
    uint64_t id;
    __asm__("movq %%gs:0x48, %0" : "=r"(id)); // TEB ClientId.UniqueThread
    return uint32_t(id);
#else
    uint32_t id;
    __asm__("movl %%fs:0x24, %0" : "=r"(id)); // TEB ClientId.UniqueThread
    return id;
#endif
}

class RuntimeLock {
public:
    RuntimeLock();
    ~RuntimeLock();
    RuntimeLock(const RuntimeLock&) = delete;
    RuntimeLock& operator=(const RuntimeLock&) = delete;

    CHRONO_ALWAYS_INLINE void Lock()
    {
        if (CHRONO_LIKELY(count_.fetch_add(1, std::memory_order_acquire) == 0))
            return;
        LockSlow();
    }
    CHRONO_ALWAYS_INLINE void Unlock()
    {
        if (CHRONO_LIKELY(count_.fetch_sub(1, std::memory_order_release) == 1))
            return;
        UnlockSlow();
    }

private:
    void LockSlow();
    void UnlockSlow();
    // The holder plus the threads waiting for it; each unlock with waiters hands one permit on.
    std::atomic<int32_t> count_{0};
    void* semaphore_ = nullptr;
};

} // namespace chrono
