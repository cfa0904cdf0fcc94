// The regression check for continuous integration: a run compared with a history file fails
// when its total own runtime, or the own runtime of one method, grew by more than a given share
// of the history run's total runtime. A method without a history line grew from nothing.
#pragma once

#include "viewer/loaded_run.h"
#include "viewer/view_options.h"

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

struct SlowerMethod {
    int Record = 0;
    int64_t Growth = 0; // cycles
    bool New = false;   // no line in the history file
};

struct RegressionCheck {
    double Percent = 0;
    int64_t HistoryTotal = 0;
    int64_t CurrentTotal = 0;
    double Limit = 0; // cycles: Percent of HistoryTotal
    bool TotalSlower = false;
    std::vector<SlowerMethod> Slower; // largest growth first
    bool Failed() const { return TotalSlower || !Slower.empty(); }
};

// How much a record's own runtime grew against the history run (cycles; negative: it shrank).
int64_t OwnRuntimeGrowth(const MethodRecord& r);
int64_t InclRuntimeGrowth(const MethodRecord& r);

// The check of a run loaded with a history comparison (HistoryLoaded).
RegressionCheck CheckRegression(const LoadedRun& run, double percent);

// The check as lines for a log: the limit, the total, each slower method and the verdict.
std::string RegressionText(const LoadedRun& run, const ViewOptions& options, const RegressionCheck& check);

} // namespace viewer
