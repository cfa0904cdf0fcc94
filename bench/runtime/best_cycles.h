// The counting of the call-cost benches (runtime_call_cost for libchronolib.so,
// bench/windows for Chronolib.dll): the cycle counter, and cycles per iteration of a loop.
#pragma once

#include <algorithm>
#include <cstdint>

namespace bench {

inline uint64_t Rdtsc()
{
    uint32_t lo, hi;
    __asm__ __volatile__("rdtsc" : "=a"(lo), "=d"(hi));
    return (uint64_t(hi) << 32) | lo;
}

// Cycles per iteration, the best of several rounds (interrupts only ever add).
template <typename Fn>
double BestCycles(Fn fn)
{
    constexpr int kLoops = 200000;
    double best = 1e30;
    for (int round = 0; round < 25; ++round) {
        const uint64_t t0 = Rdtsc();
        for (int i = 0; i < kLoops; ++i)
            fn();
        const uint64_t t1 = Rdtsc();
        best = std::min(best, double(t1 - t0) / kLoops);
    }
    return best;
}

} // namespace bench
