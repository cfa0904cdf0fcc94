// The inputs of a load and of the Details sort: which result set and history file, the exclusion
// threshold, emulation, how times are shown, the language's number format and the sort asked for.
// The window and the command line set them; the loader and the sort read them.
#pragma once

#include "viewer/value_format.h"

#include <cstdint>
#include <string>

namespace viewer {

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

struct ViewOptions {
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
    bool CyclesMode = false; // times asked for in CPU cycles (a run without clock shows them so anyway)
    uint8_t TimeUnitMode = kUnitsAuto;
    bool German = false;
    bool TimeStampWarningEnabled = true; // the project setting TSWARN

    // The sort that produced the Details rows' order, and whether they stand bottom-up.
    DetailsSort SortCode = kSortUnit;
    bool Reversed = false;

    bool Emulating() const { return EmulatedIndex != 0 || EmulatedMHz != 0; }
    // The result file and the names derived from it: its folder, the default history and CSV names.
    void SetFileNames(const std::string& resultFile);
};

} // namespace viewer
