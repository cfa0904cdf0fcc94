// Linux parts of the runtime's state: the thread id variable and the futex lock's slow paths.
#include "chronolib/state.h"

#include <linux/futex.h>

namespace chrono {

__thread uint32_t t_threadId __attribute__((tls_model("initial-exec")));

void RuntimeLock::LockSlow()
{
    uint32_t c = state_.exchange(2, std::memory_order_acquire);
    while (c != 0) {
        ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&state_), FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
        c = state_.exchange(2, std::memory_order_acquire);
    }
}

void RuntimeLock::UnlockSlow()
{
    state_.store(0, std::memory_order_release);
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&state_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

} // namespace chrono
