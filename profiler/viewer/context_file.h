// Reading the calling-context file ".cct" that the runtime writes beside the results: every
// run's tree of (parent, routine) nodes with calls, net and gross cycles, per thread slot; the
// routine names and clock rates of the same runs from the ".txt" and ".tx2"; and the threads'
// trees merged into one by path, which flame graphs and the exports show.
#pragma once

#include "formats/context_file.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace viewer {

inline constexpr uint32_t kContextThreadRoot = formats::kContextThreadRoot; // a thread slot's root node
inline constexpr uint32_t kContextOtherPaths = formats::kContextOtherPaths; // paths beyond the runtime's node budget

struct ContextNode {
    uint32_t Parent = 0; // index in Nodes; a root is its own parent
    uint32_t Routine = kContextThreadRoot;
    int64_t Calls = 0;
    int64_t Net = 0;   // cycles
    int64_t Gross = 0; // cycles
    std::vector<uint32_t> Children;
};

struct ContextRun {
    int32_t Run = 0;
    int64_t Budget = 0;
    int64_t Overflow = 0; // invocations counted in "(other paths)"
    // Node 0 is an empty root above the threads' roots; the file's node k is Nodes[k].
    std::vector<ContextNode> Nodes;
};

// "x.txt" -> "x.cct".
std::string ContextFileOf(const std::string& resultFile);

// Every run of a .cct file in file order. False with `problem` set when the file cannot be read
// or a line is not a calling-context line.
bool ReadContextFile(const std::string& path, std::vector<ContextRun>& runs, std::string& problem);

// The run numbered `run`, or null.
const ContextRun* FindContextRun(const std::vector<ContextRun>& runs, int32_t run);

// The threads' trees as one: node 0 the root, below it the merged paths (equal routines under
// equal parents add up), children ordered by routine number.
ContextRun MergeThreads(const ContextRun& run);

// Names "Unit.Class.Method" ("Unit.Method" without a class) by routine number, from every
// result line of the .txt file; "(other paths)" for the budget's node.
class RoutineNames {
public:
    void Read(const std::string& resultFile);
    std::string Name(uint32_t routine) const;
    // Unit, class ("---" without one) and method as the result line has them.
    struct Parts {
        std::string Unit, Class, Method;
    };
    const Parts* Find(uint32_t routine) const;

private:
    std::unordered_map<uint32_t, Parts> parts_;
};

// The clock rate in MHz of every run of a .tx2 file.
std::map<int32_t, double> ReadRunClockRates(const std::string& headerFile);

} // namespace viewer
