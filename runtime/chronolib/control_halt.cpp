/*
 * Holds measuring threads off through the runtime lock or, in single-thread mode, a request bit in
 * g_activation. MeasuringHalt sets the bit and waits for g_insideMeasuring to clear, while
 * AwaitControl clears that mark and sleeps until the bit is gone. Both ends of a halt test
 * g_multiThread, so the mode must not change in between.
 */
#include "chronolib/control_halt.h"

#include "chronolib/process_barrier.h"
#include "chronolib/state.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace chrono {
namespace {

std::mutex g_apiMutex;

} // namespace

void LockApi() { g_apiMutex.lock(); }

void UnlockApi() { g_apiMutex.unlock(); }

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
            std::this_thread::yield();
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
            // Wakes for a change of any bit, so the loop tests the request again.
            g_activation.wait(word);
            word = g_activation.load();
        }
        // Marked before the word is read again: a request arriving in between is seen here, or its
        // sender sees the mark.
        g_insideMeasuring.store(1, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        word = g_activation.load(std::memory_order_relaxed);
        if (!(word & kControlRequest))
            return word;
    }
}

} // namespace chrono
