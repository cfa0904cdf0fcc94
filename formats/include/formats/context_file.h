// NAME.cct, the calling contexts: one run appended with each run of NAME.txt.
//   run line:  "#" run ";" node budget ";" nodes written ";" overflow
//   node line: run ";" node ";" parent ";" routine ";" calls ";" net ";" gross
// Nodes are numbered from 1 in the run, every parent before its children; a thread slot's root
// has parent 0 and routine 65535, an "(other paths)" node (the invocations beyond the node
// budget, their number the overflow) routine 65534. Net and gross are cycles, as in NAME.txt.
// Only nodes with figures in their subtree are written.
#pragma once

#include <cstdint>
#include <string>

namespace formats {

inline constexpr char kContextRunMarker = '#';
inline constexpr uint16_t kContextThreadRoot = 65535;
inline constexpr uint16_t kContextOtherPaths = 65534;

// Index of a field in a run line (after the marker) and in a node line, from 0.
enum ContextRunField : int {
    kContextRunNumber,
    kContextBudget,
    kContextNodeCount,
    kContextOverflow,
    kContextRunFields
};
enum ContextNodeField : int {
    kNodeRun,
    kNodeNumber,
    kNodeParent,
    kNodeRoutine,
    kNodeCalls,
    kNodeNet,
    kNodeGross,
    kContextNodeFields
};

inline std::string ContextRunLine(int64_t run, int64_t budget, int64_t nodes, int64_t overflow)
{
    std::string line(1, kContextRunMarker);
    line += std::to_string(run) + ';' + std::to_string(budget) + ';' + std::to_string(nodes) + ';' +
            std::to_string(overflow);
    return line;
}

inline std::string ContextNodeLine(int64_t run, int64_t node, int64_t parent, int64_t routine, int64_t calls,
                                   int64_t net, int64_t gross)
{
    std::string line;
    for (int64_t v : {run, node, parent, routine, calls, net}) {
        line += std::to_string(v);
        line += ';';
    }
    line += std::to_string(gross);
    return line;
}

} // namespace formats
