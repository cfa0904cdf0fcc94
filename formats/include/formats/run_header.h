// The header line of a run in NAME.tx2, one per run, in the order the runs were written:
//   [marker] run ";" clock MHz ";" MINMAXON|MINMAXOFF ";" CALLGRON|CALLGROFF ";" comment
// The marker is "-" when the run met threads it was not told about, else "+" when the time stamps
// of the interface calls differed, else nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

// Index of a field in a header line, from 0 (the comment is the rest of the line).
enum RunHeaderField : int { kHeaderRun, kHeaderClockMHz, kHeaderMinMax, kHeaderCallGraph, kHeaderComment };

inline constexpr char kThreadsMarker = '-';
inline constexpr char kStampMismatchMarker = '+';
inline constexpr std::string_view kMinMaxOn = "MINMAXON";
inline constexpr std::string_view kMinMaxOff = "MINMAXOFF";
inline constexpr std::string_view kCallGraphOn = "CALLGRON";
inline constexpr std::string_view kCallGraphOff = "CALLGROFF";

struct RunHeader {
    bool threadsSeen = false;
    bool stampMismatch = false;
    int64_t run = 0;
    int64_t clockMHz = 0;
    bool minMax = false;    // the lines carry min. and max. runtimes
    bool callGraph = false; // the lines carry callers and callees
    std::string_view comment;
};

inline std::string RunHeaderLine(const RunHeader& h)
{
    std::string line;
    if (h.threadsSeen)
        line += kThreadsMarker;
    else if (h.stampMismatch)
        line += kStampMismatchMarker;
    line += std::to_string(h.run);
    line += ';';
    line += std::to_string(h.clockMHz);
    line += ';';
    line += h.minMax ? kMinMaxOn : kMinMaxOff;
    line += ';';
    line += h.callGraph ? kCallGraphOn : kCallGraphOff;
    line += ';';
    line += h.comment;
    return line;
}

} // namespace formats
