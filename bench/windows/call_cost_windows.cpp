// One measured call (ProfStop + ProfEnter + ProfExit) through Chronolib.dll, next to a loop of
// four cycle-counter reads, in single-thread and uncontended multi-thread mode, counted as
// bench/runtime's runtime_call_cost counts them for libchronolib.so. A Windows
// program (MinGW-w64), run under wine by call_cost_wine.sh: wine is not Windows, so the figures
// say how the DLL's path compares with the Linux library's on the same machine, not what a
// Windows machine measures. Writes profile.ini and a one-line proflst.asc beside itself.
#include "../runtime/best_cycles.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using bench::BestCycles;
using bench::Rdtsc;

using StopFn = int64_t (*)();
using EnterFn = void (*)(void*, uint32_t);
using NumberFn = void (*)(uint32_t);
using BoolFn = bool (*)();
using PlainFn = void (*)();
using FinalFn = void (*)(bool);

std::string ExeDir()
{
    char buf[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, buf, sizeof buf);
    const std::string path(buf, n);
    return path.substr(0, path.find_last_of("\\/") + 1);
}

void WriteFile(const std::string& path, const std::string& text)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

} // namespace

int main()
{
    const std::string dir = ExeDir();
    WriteFile(dir + "proflst.asc", "2,Bench-Measured;bench.cpp;1\r\n3,Bench-Outer;bench.cpp;2\r\n");
    const HMODULE lib = ::LoadLibraryA((dir + "Chronolib.dll").c_str());
    if (!lib) {
        std::fprintf(stderr, "Chronolib.dll not found beside the program\n");
        return 1;
    }
    const auto sym = [lib](const char* name) { return reinterpret_cast<void*>(::GetProcAddress(lib, name)); };
    const auto stop = reinterpret_cast<StopFn>(sym("ProfStop"));
    const auto enter = reinterpret_cast<EnterFn>(sym("ProfEnter"));
    const auto exitRoutine = reinterpret_cast<NumberFn>(sym("ProfExit"));
    const auto init1 = reinterpret_cast<BoolFn>(sym("ProfGlobalInit1"));
    const auto init2 = reinterpret_cast<PlainFn>(sym("ProfGlobalInit2"));
    const auto append = reinterpret_cast<FinalFn>(sym("ProfAppendResults"));
    const auto uninit = reinterpret_cast<PlainFn>(sym("ProfUnInitTimer"));
    volatile uint64_t sink = 0;
    const double reads = BestCycles([&] { sink = sink + Rdtsc() + Rdtsc() + Rdtsc() + Rdtsc(); });
    std::printf("four counter reads:            %7.1f cycles\n", reads);
    for (int threads = 0; threads <= 1; ++threads) {
        WriteFile(dir + "profile.ini", "[PROFILER]\r\nTHREADS=" + std::to_string(threads) + "\r\nCALLGRAPH=1\r\n");
        init1();
        init2();
        // An open caller, as in a real program (and in runtime_call_cost).
        stop();
        enter(nullptr, 3);
        const double call = BestCycles([&] {
            stop();
            enter(nullptr, 2);
            exitRoutine(2);
        });
        exitRoutine(3);
        append(true);
        uninit();
        std::printf("measured call, %s:  %7.1f cycles = %.2f x four reads\n",
                    threads ? "multi-thread " : "single-thread", call, call / reads);
    }
    return 0;
}
