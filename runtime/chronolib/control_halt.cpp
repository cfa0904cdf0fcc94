#include "chronolib/control_halt.h"

#include "chronolib/state.h"

#include "platform/clock.h"

#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace chrono {
namespace {

std::mutex g_apiMutex;

// Every thread of the process passes a full memory barrier before this returns, so that a mark
// stored before it is visible here and a load after it sees the request.
void BarrierOnAllThreads()
{
    static const bool expedited =
        ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    if (expedited && ::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0)
        return;
    if (::syscall(SYS_membarrier, MEMBARRIER_CMD_GLOBAL, 0, 0) == 0)
        return;
    // No membarrier (an old kernel or a filter): a store leaves a processor's store buffer
    // within nanoseconds; a millisecond is ample.
    platform::SleepMs(1);
}

} // namespace

void LockApi()
{
    g_apiMutex.lock();
}

void UnlockApi()
{
    g_apiMutex.unlock();
}

MeasuringHalt::MeasuringHalt()
{
    if (g_multiThread) {
        g_lock.Lock();
        return;
    }
    for (;;) {
        g_activation.fetch_or(kControlRequest);
        BarrierOnAllThreads();
        while (g_insideMeasuring.load(std::memory_order_acquire) != 0)
            ::sched_yield();
        // An activation routine's entry or exit that was under way may have stored the word
        // back without the request: ask again.
        if (g_activation.load() & kControlRequest)
            return;
    }
}

MeasuringHalt::~MeasuringHalt()
{
    if (g_multiThread) {
        g_lock.Unlock();
        return;
    }
    g_activation.fetch_and(~kControlRequest);
    g_activation.notify_all();
}

uint32_t AwaitControl()
{
    for (;;) {
        g_insideMeasuring.store(0, std::memory_order_release);
        uint32_t word = g_activation.load();
        while (word & kControlRequest) {
            g_activation.wait(word);
            word = g_activation.load();
        }
        g_insideMeasuring.store(1, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        word = g_activation.load(std::memory_order_relaxed);
        if (!(word & kControlRequest))
            return word;
    }
}

} // namespace chrono
