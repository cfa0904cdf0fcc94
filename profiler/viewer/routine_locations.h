// Where each measured routine's header stands: the .tx3 file that the runtime writes beside the
// results, one "number,file;line" line per routine of the procedure list.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace viewer {

struct RoutineLocation {
    std::string File;
    int32_t Line = 0; // 1-based; 0 when the line field is not a number
};

// The .tx3 file of a result file ("x.txt" -> "x.tx3").
std::string LocationFileOf(const std::string& resultFile);

// Every routine's location by procedure number. Lines without "," or ";", or with a number that
// does not parse, are skipped; a file that cannot be read gives an empty table.
std::unordered_map<int32_t, RoutineLocation> ReadRoutineLocations(const std::string& tx3Path);

} // namespace viewer
