// Linux: the thread id from a plain __thread variable (filled by gettid once per thread), and a
// futex mutex whose uncontended path is two atomic operations.
#pragma once

#include <atomic>
#include <cstdint>

#include <sys/syscall.h>
#include <unistd.h>

namespace chrono {

// A plain __thread variable: no initialisation wrapper on the access path.
extern __thread uint32_t t_threadId __attribute__((tls_model("initial-exec")));

CHRONO_ALWAYS_INLINE uint32_t CurrentThread()
{
    uint32_t id = t_threadId;
    if (CHRONO_UNLIKELY(id == 0)) {
        id = uint32_t(::syscall(SYS_gettid));
        t_threadId = id;
    }
    return id;
}

class RuntimeLock {
public:
    CHRONO_ALWAYS_INLINE void Lock()
    {
        uint32_t expected = 0;
        if (CHRONO_LIKELY(state_.compare_exchange_strong(expected, 1, std::memory_order_acquire)))
            return;
        LockSlow();
    }
    CHRONO_ALWAYS_INLINE void Unlock()
    {
        if (CHRONO_LIKELY(state_.fetch_sub(1, std::memory_order_release) == 1))
            return;
        UnlockSlow();
    }

private:
    void LockSlow();
    void UnlockSlow();
    std::atomic<uint32_t> state_{0}; // 0 free, 1 held, 2 held with waiters
};

} // namespace chrono
