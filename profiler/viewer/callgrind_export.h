// The loaded run as a callgrind profile (format version 1), the file KCachegrind, QCachegrind and
// callgrind_annotate read: one function per measured method with its own runtime as self cost,
// calls between methods from the caller and callee lists with their exact counts, in CPU cycles
// and in nanoseconds. The calls reaching a method add up to its number of calls and to its
// runtime including called methods as the Details page shows them (the tools take a function's
// inclusive cost from the calls reaching it); outside recursions a method's self cost plus the
// costs of the calls it makes is that runtime too.
#pragma once

#include "viewer/routine_locations.h"
#include "viewer/loaded_run.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace viewer {

// Stands for the callers that the lists do not name (unmeasured code, the program's start,
// a method calling itself, callers folded into a rest entry).
inline constexpr const char* kOutsideCallers = "(outside measured methods)";
// Stands for callees whose time the lists hold only in a rest entry, or that are filtered out
// (called once as far as the file says: the lists do not count those calls).
inline constexpr const char* kUnlistedCallees = "(unlisted callees)";

// The profile text. `locations` (from the .tx3 file) give each method's source file and header
// line; a method without one gets its unit as the file and line 0.
std::string CallgrindProfile(const LoadedRun& run, const ViewOptions& options,
                             const std::unordered_map<int32_t, RoutineLocation>& locations);

} // namespace viewer
