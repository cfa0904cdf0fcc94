// One measured call (ProfStop + ProfEnter + ProfExit) through libchronolib.so, next to a loop of
// four cycle-counter reads in the same run. Writes profile.ini and a one-line proflst.asc
// beside itself (the runtime reads them from the executable's directory), and prints the ratio
// of the two against the goals (1.5 single-thread, 2.5 multi-thread).
#include "best_cycles.h"
#include "chronolib/exports.h"
#include "formats/profile_ini.h"
#include "formats/result_files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using bench::BestCycles;
using bench::Rdtsc;

// The four reads as the runtime orders them: the reads that end a measured segment wait for the
// instructions before them (LFENCE), the two that start a segment do not. The floor of a measured
// call, shown beside the goal's reference.
inline uint64_t RdtscAfterFence()
{
    uint32_t lo, hi;
    __asm__ __volatile__("lfence\n\trdtsc" : "=a"(lo), "=d"(hi)::"memory");
    return (uint64_t(hi) << 32) | lo;
}

std::string ExeDir()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path(buf, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/') + 1);
}

void StartRuntime(bool threads, bool contexts = false)
{
    const std::string dir = ExeDir();
    namespace ini = formats::ini;
    std::ofstream(dir + formats::kProfileIniName, std::ios::binary | std::ios::trunc)
        << "[" << ini::kSection << "]\r\n"
        << ini::kThreads << "=" << (threads ? 1 : 0) << "\r\n"
        << ini::kCallGraph << "=1\r\n"
        << ini::kCallingContexts << "=" << (contexts ? 1 : 0) << "\r\n";
    std::ofstream(dir + formats::kProcedureListName, std::ios::binary | std::ios::trunc)
        << "2,Bench-Measured;bench.cpp;1\r\n3,Bench-Outer;bench.cpp;2\r\n";
    ProfGlobalInit1();
    ProfGlobalInit2();
    // An open caller, as in a real program: the call then also settles its caller's time and
    // its caller-list entry.
    ProfStop();
    ProfEnter(nullptr, 3);
}

void StopRuntime()
{
    ProfExit(3);
    ProfAppendResults(true);
    ProfUnInitTimer();
}

void FourCounterReads(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(Rdtsc());
        benchmark::DoNotOptimize(Rdtsc());
        benchmark::DoNotOptimize(Rdtsc());
        benchmark::DoNotOptimize(Rdtsc());
    }
}

void MeasuredCall(benchmark::State& state)
{
    StartRuntime(state.range(0) != 0);
    for (auto _ : state) {
        ProfStop();
        ProfEnter(nullptr, 2);
        ProfExit(2);
    }
    StopRuntime();
}

BENCHMARK(FourCounterReads);
// The same call with calling contexts recorded besides the pairs.
void MeasuredCallWithContexts(benchmark::State& state)
{
    StartRuntime(state.range(0) != 0, true);
    for (auto _ : state) {
        ProfStop();
        ProfEnter(nullptr, 2);
        ProfExit(2);
    }
    StopRuntime();
}

BENCHMARK(MeasuredCall)->Arg(0)->ArgName("threads");
BENCHMARK(MeasuredCall)->Arg(1)->ArgName("threads");
BENCHMARK(MeasuredCallWithContexts)->Arg(0)->ArgName("threads");
BENCHMARK(MeasuredCallWithContexts)->Arg(1)->ArgName("threads");

void Summary()
{
    const double reads = BestCycles([] {
        benchmark::DoNotOptimize(Rdtsc());
        benchmark::DoNotOptimize(Rdtsc());
        benchmark::DoNotOptimize(Rdtsc());
        benchmark::DoNotOptimize(Rdtsc());
    });
    const double orderedReads = BestCycles([] {
        benchmark::DoNotOptimize(RdtscAfterFence());
        benchmark::DoNotOptimize(Rdtsc());
        benchmark::DoNotOptimize(RdtscAfterFence());
        benchmark::DoNotOptimize(Rdtsc());
    });
    double call[2], contexts[2];
    for (int threads = 0; threads < 2; ++threads) {
        for (bool withContexts : {false, true}) {
            StartRuntime(threads != 0, withContexts);
            (withContexts ? contexts : call)[threads] = BestCycles([] {
                ProfStop();
                ProfEnter(nullptr, 2);
                ProfExit(2);
            });
            StopRuntime();
        }
    }
    std::printf("four counter reads:            %7.1f cycles\n", reads);
    std::printf("four reads ordered as measured:%7.1f cycles = %.2f x four reads\n", orderedReads, orderedReads / reads);
    std::printf("measured call, single-thread:  %7.1f cycles = %.2f x four reads (goal <= 1.50)\n", call[0],
                call[0] / reads);
    std::printf("measured call, multi-thread:   %7.1f cycles = %.2f x four reads (goal <= 2.50)\n", call[1],
                call[1] / reads);
    for (int threads = 0; threads < 2; ++threads)
        std::printf("with calling contexts, %s:%7.1f cycles = %.2f x the call without (goal <= 1.30)\n",
                    threads ? "multi-thread " : "single-thread", contexts[threads], contexts[threads] / call[threads]);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Summary();
    return 0;
}
