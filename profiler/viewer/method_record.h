// The viewer's record of one measured (or never-called) method, and the record numbers that stand
// for "not in this run" and "removed by the runtime filter" in call-graph entries.
#pragma once

#include "formats/result_line.h"

#include <array>
#include <cstdint>
#include <string>

namespace viewer {

// Record numbers: 1..kMaxMethods for the loaded methods (a record's number is the Details row it
// is loaded into, row 0 being the header; kNoRecord names none), then the two placeholders a
// call-graph entry may name.
inline constexpr int kNoRecord = 0;
inline constexpr int kMaxMethods = 64001;
inline constexpr int kUnknownRecord = kMaxMethods + 1;  // a procedure not part of this run
inline constexpr int kFilteredRecord = kMaxMethods + 2; // a method removed by the runtime filter
inline constexpr int kCallGraphEntries = formats::kCallGroupsShown + 1;
inline constexpr int kRestEntry = kCallGraphEntries - 1; // stands for all the procedures not listed

struct CallGraphEntry {
    int32_t Ref = 0; // procedure number while loading, record index after call-graph preparation
    int64_t Calls = 0;
    int64_t Time = 0; // cycles
};

// Runtimes of one method in CPU cycles, its own or including the methods it called. Emulation
// scales them; the own average is sum / calls unless times are shown in cycles.
struct Runtimes {
    double Min = 0;
    double Avg = 0;
    double Max = 0;
    double Sum = 0;
};

struct MethodRecord {
    std::string SortKey;
    std::string Unit;
    std::string Class; // "---" when the method has no class
    std::string Method;
    bool Measured = false;   // holds a result line's figures (not a never-called method, no placeholder)
    double Percent = 0;      // own runtime sum as a share of the total, two decimals as written
    double PercentChild = 0; // runtime sum incl. child methods as a share of the total
    Runtimes Own;
    Runtimes Child;
    double Position = 0;
    double AvgChange = 0;
    double AvgChangeChild = 0;
    int64_t GroupSum = 0;
    int32_t CalleeCount = 0;
    int32_t CallerCount = 0;
    std::array<CallGraphEntry, kCallGraphEntries> Callers{};
    std::array<CallGraphEntry, kCallGraphEntries> Callees{};
    int64_t Calls = 0;
    int64_t RTSum = 0; // own runtime sum as the result file wrote it (emulation leaves it)
    int64_t RTSumChild = 0;
    int64_t HistCalls = 0;
    int64_t HistRTSum = 0;
    int64_t HistRTSumChild = 0;
    uint8_t ChangeMark = 2; // 0 faster, 1 slower, 2 no significant change
    uint8_t ChangeMarkChild = 2;
    uint8_t InHistory = 0;
    uint8_t StartPoint = 0;
    uint8_t Recursive = 0;
    int32_t ProcNumber = 0;
};

// Back to a fresh record, keeping the names' storage for the next load.
void ResetRecord(MethodRecord& r);
// Zero percentages and runtimes (a new load starts from them).
void ClearFigures(MethodRecord& r);

// Upper-case unit padded to 40, class padded to a total of 80, then the method.
std::string MakeSortKey(const std::string& unit, const std::string& cls, const std::string& method);
// ASCII upper case; other bytes (UTF-8 sequences) unchanged, so keys compare byte-wise.
std::string UpperCase(const std::string& text);

} // namespace viewer
