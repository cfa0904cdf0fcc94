// The tables the viewer shows for a loaded run: the ten result grids with their bar charts, and
// the order of the Details rows.
#pragma once

#include "viewer/grid_model.h"

#include <array>
#include <cstdint>
#include <vector>

namespace viewer {

// Pages of the viewer in tab order; the index is the page index of the report and the export.
enum Page : int {
    kPageDetails = 0,
    kPageMaxRT = 1,     // "Max RT-T"
    kPageMaxRTG = 2,    // "Max RT-G"
    kPageMaxCalls = 3,  // "Max Calls-T"
    kPageMaxCallsG = 4, // "Max Calls-G"
    kPageMaxChild = 5,  // "Max RT incl child-T"
    kPageMaxChildG = 6, // "Max RT incl child-G"
    kPageClasses = 7,   // "RT-Classes"
    kPageUnits = 8,     // "RT-Units"
    kPageStartPoints = 9,
    kPageCount = 10,
};

enum Chart : int {
    kChartRT = 0,
    kChartCalls = 1,
    kChartChild = 2,
    kChartClasses = 3,
    kChartUnits = 4,
    kChartCount = 5
};

inline constexpr int kTopRows = 12;
inline constexpr int kMinListRows = 35; // Details and StartPoints keep at least this many rows
inline constexpr int kInitialListRows = 110;

struct ResultGrids {
    ResultGrids();

    std::array<GridModel, kPageCount> Grids;
    std::array<std::array<int, kTopRows + 1>, kChartCount> Charts{}; // [1..12] percent per row
    std::vector<int32_t> DetailsRows;  // [row] the record a Details row shows; empty when not known
    std::vector<int32_t> DisplayOrder; // [1..]; record indices in the order a sort left them

    // Records 1..records in their own order.
    void ResetDisplayOrder(int records);
};

} // namespace viewer
