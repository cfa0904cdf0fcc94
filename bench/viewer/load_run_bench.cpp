// LoadRun with every table on the largest result set the runtime can write.
#include "big_result_set.h"
#include "viewer/result_loader.h"
#include "viewer/run_navigation.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

using viewer_bench::ResultSet;

// Times the viewer's loading of the big result set in two situations. The first benchmark keeps
// one session across its iterations, so later loads reuse it, and runs with exclusion limits of 0
// and 1; the second builds a new session for every load. Both fetch the path before the timed
// loop, which keeps the writing of the files out of the figures.
void BM_LoadRunAllTables(benchmark::State& state)
{
    const std::string& path = ResultSet();
    viewer::ViewerSession model;
    model.Options.SetFileNames(path);
    model.Options.ExcludeBelowUs = state.range(0);
    for (auto _ : state) {
        viewer::RunButtons buttons;
        const int32_t rc = viewer::StartViewing(model, false, 0, 0, 0, double(state.range(0)), buttons);
        if (rc != 0 || model.Run.MethodCount + 0 == 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(model.Run.MethodCount);
    }
    state.counters["methods"] = model.Run.MethodCount;
}
BENCHMARK(BM_LoadRunAllTables)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first load of a program: the method table is allocated as well.
void BM_FirstLoadRun(benchmark::State& state)
{
    const std::string& path = ResultSet();
    for (auto _ : state) {
        // Created and destroyed inside the loop, so both are part of the measured time.
        viewer::ViewerSession model;
        model.Options.SetFileNames(path);
        viewer::RunButtons buttons;
        // A failed load is reported as an error, as its short time would otherwise look like a
        // good result.
        if (viewer::StartViewing(model, false, 0, 0, 0, 0, buttons) != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(model.Run.MethodCount);
    }
}
BENCHMARK(BM_FirstLoadRun)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
