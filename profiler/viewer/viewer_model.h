// The viewer's data: the method table, the display order, the ten result grids with their bar
// charts, and the state that a load fills (the fields of the viewer window, as plain data).
#pragma once

#include "viewer/grid_model.h"
#include "viewer/method_record.h"
#include "viewer/run_quality.h"
#include "viewer/value_format.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

// Pages of the viewer in tab order; the index is the page index of the report and the export.
enum Page : int {
    kPageDetails = 0,
    kPageMaxRT = 1,        // "Max RT-T"
    kPageMaxRTG = 2,       // "Max RT-G"
    kPageMaxCalls = 3,     // "Max Calls-T"
    kPageMaxCallsG = 4,    // "Max Calls-G"
    kPageMaxChild = 5,     // "Max RT incl child-T"
    kPageMaxChildG = 6,    // "Max RT incl child-G"
    kPageClasses = 7,      // "RT-Classes"
    kPageUnits = 8,        // "RT-Units"
    kPageStartPoints = 9,
    kPageCount = 10,
};

enum Chart : int { kChartRT = 0, kChartCalls = 1, kChartChild = 2, kChartClasses = 3, kChartUnits = 4, kChartCount = 5 };

// The Details table's sorts: by a column's header (the column's number + 1) or by the change
// against the history run. A load leaves the key order, kSortUnit; kSortNone names no sort.
enum DetailsSort : int32_t {
    kSortNone = 0,
    kSortUnit = 2,
    kSortClass = 3,
    kSortMethod = 4,
    kSortPercent = 5,
    kSortCalls = 6,
    kSortMinRT = 7,
    kSortAvgRT = 8,
    kSortMaxRT = 9,
    kSortRTSum = 10,
    kSortMinRTChild = 11,
    kSortAvgRTChild = 12,
    kSortMaxRTChild = 13,
    kSortRTSumChild = 14,
    kSortPercentChild = 15,
    kSortChange = 17,
    kSortChangeChild = 18,
};
constexpr DetailsSort SortOfColumn(int column) { return DetailsSort(column + 1); }
constexpr bool IsColumnSort(int code) { return code >= kSortUnit && code <= kSortPercentChild; }

inline constexpr int kTopRows = 12;
inline constexpr int kMinListRows = 35;   // Details and StartPoints keep at least this many rows
inline constexpr int kInitialListRows = 110;

struct ViewerModel {
    ViewerModel();

    // Record 1..kTableSize; 64002 and 64003 are the placeholders.
    MethodRecord& Rec(int index);
    const MethodRecord& Rec(int index) const;
    // Makes records 1..count addressable (the table grows as a load needs it).
    void EnsureRecords(int count);
    // Room for `count` records at once, so that growing the table moves no records.
    void ReserveRecords(int count);

    std::vector<MethodRecord> MethodTable;   // [0] unused
    MethodRecord UnknownRecord;              // index 64002
    MethodRecord FilteredRecord;             // index 64003
    std::vector<int32_t> DisplayOrder;     // [1..]; record indices
    std::vector<int32_t> DetailsRows;      // [row] the record a Details row shows; empty when not known
    std::vector<int32_t> ProcIndex;        // procedure number -> record index, -1 none
    void ResetDisplayOrder();

    std::array<GridModel, kPageCount> Grids;
    std::array<std::array<int, kTopRows + 1>, kChartCount> Charts{}; // [1..12] percent per row

    // Inputs of a load.
    std::string ResultFileName;
    std::string ResultDirectory;
    std::string DefaultHistoryName;
    std::string DefaultCsvName;
    std::string HistoryFileName;
    bool CompareHistory = false;
    double ExcludeBelowUs = 0;
    double EmulatedIndex = 0;
    double EmulatedMHz = 0;
    double EmulationFactor = 0;
    bool CyclesMode = false;
    uint8_t TimeUnitMode = kUnitsAuto;
    bool German = false;

    // Filled by a load.
    int32_t MethodCount = 0;
    int32_t NeverCalledCount = 0;
    int32_t FirstRun = 0;
    int32_t LastRun = 0;
    int32_t CurrentRun = 1;
    int64_t TotalRuntime = 0;
    double MeasuredMHz = 0;
    double ClockMHz = 1;
    bool CallGraphPresent = false;
    bool HistoryLoaded = false;
    int64_t HistoryTotalRuntime = 0; // own runtime sum of every line of the history file
    bool ThreadsSeen = false;
    bool ThreadsWarned = false;
    bool StampMismatch = false;
    bool StampWarned = false;
    bool StampWarningDue = false;   // the time-stamp notice window should be shown
    bool TimeStampWarningEnabled = true; // the project setting TSWARN
    bool MinMaxAvailable = false;   // the run header said MINMAXON
    bool NotCalledAvailable = false;
    RunQuality Quality;             // what the run's times are worth (optional file)
    std::string CpuInfoText;
    std::string CyclesSuffix;
    std::string StatusLine;
    std::string Status;             // the status panel's current text
    std::string RunField;
    std::string RunCommentText;
    std::string RunEditText;
    std::string DetailsLabel;       // the Details page's explanation label
    bool DetailsLabelWarning = false;
    std::vector<std::string> Messages; // message boxes a load raised, in order

    // Sorting of the Details table.
    DetailsSort SortCode = kSortUnit;
    bool Reversed = false;

    ValueFormat Format() const;
    // The never-called methods the never-called tree lists: none when the run measured nothing.
    int32_t NeverCalledShown() const { return MethodCount > 0 ? NeverCalledCount : 0; }
    void SetFileNames(const std::string& resultFile);
};

// The first record 1..MethodCount whose unit, class and method texts equal the three (exact,
// case-sensitive); 0 when none.
int FindMethodRecord(const ViewerModel& m, const std::string& unit, const std::string& cls,
                     const std::string& method);

} // namespace viewer
