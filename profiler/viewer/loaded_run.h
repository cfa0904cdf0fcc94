// One loaded run of a result set: the method records, the counts, the run numbers, the total
// runtime, the clock rate and what the run's header said. The loader fills it; everything else
// only reads it.
#pragma once

#include "viewer/method_record.h"
#include "viewer/run_quality.h"
#include "viewer/value_format.h"
#include "viewer/view_options.h"

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

struct LoadedRun {
    LoadedRun();

    // Record 1..TableSize(), or one of the placeholders kUnknownRecord and kFilteredRecord.
    MethodRecord& Rec(int number);
    const MethodRecord& Rec(int number) const;
    const MethodRecord& Unknown() const { return unknown_; }
    const MethodRecord& Filtered() const { return filtered_; }
    // What a call-graph entry may name: a measured record or a placeholder.
    bool IsCallGraphRecord(int number) const
    {
        return (number >= 1 && number <= MethodCount) || number == kUnknownRecord || number == kFilteredRecord;
    }
    // The records the table holds: the measured ones, the never-called ones after them, and those
    // an earlier load left beyond (kept for their names' storage).
    int TableSize() const { return int(records_.size()); }
    // Makes records 1..count addressable (the table grows as a load needs it).
    void EnsureRecords(int count);
    // Room for `count` records at once, so that growing the table moves no records.
    void ReserveRecords(int count);

    std::vector<int32_t> ProcIndex; // procedure number -> record number, -1 none

    int32_t MethodCount = 0;
    int32_t NeverCalledCount = 0;
    int32_t FirstRun = 0;
    int32_t LastRun = 0;
    int32_t CurrentRun = 1;
    int64_t TotalRuntime = 0;
    double MeasuredMHz = 0;
    double ClockMHz = 1;
    bool CyclesMode = false;  // times shown in CPU cycles (asked for, or the run has no clock rate)
    std::string CyclesSuffix; // "CPU-cycles " in cycles mode
    std::string CpuInfoText;  // "  CPU: 1234 MHz /" as the status line starts
    std::string Comment;      // the run header's comment, "-" when it has none
    std::string RunField;     // the run number as the method lines wrote it (Details column 0)
    bool CallGraphPresent = false;
    bool HistoryLoaded = false;
    int64_t HistoryTotalRuntime = 0; // own runtime sum of every line of the history file
    bool ThreadsSeen = false;
    bool StampMismatch = false;
    bool MinMaxAvailable = false; // the run header said MINMAXON
    bool NotCalledAvailable = false;
    RunQuality Quality; // what the run's times are worth (from the optional .txq)

    // The never-called methods the never-called tree lists: none when the run measured nothing.
    int32_t NeverCalledShown() const { return MethodCount > 0 ? NeverCalledCount : 0; }

private:
    std::vector<MethodRecord> records_; // record n at [n - 1]
    MethodRecord unknown_;
    MethodRecord filtered_;
};

// How the values of `run` are shown under `options`.
ValueFormat FormatOf(const LoadedRun& run, const ViewOptions& options);

// The first record 1..MethodCount whose unit, class and method texts equal the three (exact,
// case-sensitive); kNoRecord when none.
int FindMethodRecord(const LoadedRun& run, const std::string& unit, const std::string& cls, const std::string& method);

} // namespace viewer
