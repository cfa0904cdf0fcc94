// A routine's line in NAME.txt, one per measured routine and run, fields ended by ";":
//   ["+"] run; unit; class; method; own %; calls; own min; own avg; own max; own sum;
//   min; avg; max; sum (with the routines it called); %; ["+"] procedure;
//   callers: count; count x (procedure; calls; time); callees: the same
// "+" before the run: the routine has no callers (a start point); "+" before the procedure: it
// called itself. Times are whole CPU cycles, percentages have two decimals; min. and max. are 0
// unless the run header says MINMAXON, the lists are empty unless it says CALLGRON.
// NAME.nev holds "unit;class;method" of the routines that were never called.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace formats {

// Index of a field in a result line, from 0.
enum ResultField : int {
    kFieldRun,
    kFieldUnit,
    kFieldClass,
    kFieldMethod,
    kFieldPercent,
    kFieldCalls,
    kFieldOwnMin,
    kFieldOwnAvg,
    kFieldOwnMax,
    kFieldOwnSum,
    kFieldTotalMin,
    kFieldTotalAvg,
    kFieldTotalMax,
    kFieldTotalSum,
    kFieldTotalPercent,
    kFieldProcedure,
    kFieldCallerCount, // the caller groups follow, then the callee count and groups
};

inline constexpr char kFieldSeparator = ';';
inline constexpr char kStartPointMarker = '+';
inline constexpr char kRecursionMarker = '+';
inline constexpr char kNoUnit[] = "No Unit";
inline constexpr char kNoClass[] = "---";
inline constexpr int kCallGroupsShown = 15; // a 16th group sums the rest of a list

// A routine's name in the procedure list, "Unit-TFoo.Bar", as its three fields.
struct NameParts {
    std::string unit;
    std::string className;
    std::string method;
};

// Without "-" the unit is "No Unit"; without "." after it the class is "---".
inline NameParts SplitRoutineName(std::string_view name)
{
    NameParts parts;
    std::string_view rest = name;
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos) {
        parts.unit = kNoUnit;
    } else {
        parts.unit = std::string(name.substr(0, dash));
        rest = name.substr(dash + 1);
    }
    const size_t dot = rest.find('.');
    if (dot == std::string_view::npos) {
        parts.className = kNoClass;
        parts.method = std::string(rest);
    } else {
        parts.className = std::string(rest.substr(0, dot));
        parts.method = std::string(rest.substr(dot + 1));
    }
    return parts;
}

// |value| rounded to a whole number, halves upward.
inline std::string RoundedText(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", std::floor(std::fabs(value) + 0.5));
    return buf;
}

// |value| with exactly two decimals, halves upward.
inline std::string PercentText(double value)
{
    const double cents = std::floor(std::fabs(value) * 100.0 + 0.5);
    const double whole = std::floor(cents / 100.0);
    const int fraction = int(cents - whole * 100.0);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.0f.%02d", whole, fraction);
    return buf;
}

// One caller or callee of a routine: its procedure number (0 in the rest group), calls, time.
struct CallGroup {
    int64_t routine = 0;
    int64_t calls = 0;
    int64_t time = 0;
};

// Runtimes in cycles, written rounded to whole numbers.
struct RuntimeFields {
    double min = 0;
    double avg = 0;
    double max = 0;
    double sum = 0;
};

struct ResultLine {
    int64_t run = 0;
    std::string_view unit, className, method;
    double percent = 0; // of own time in the run's total
    int64_t calls = 0;
    RuntimeFields own;
    RuntimeFields total; // with the time of the routines it called
    double totalPercent = 0;
    bool recursive = false;
    int64_t procedure = 0;
    std::span<const CallGroup> callers;
    std::span<const CallGroup> callees;
};

inline void AppendCallGroups(std::string& out, std::span<const CallGroup> groups)
{
    out += std::to_string(groups.size());
    out += kFieldSeparator;
    for (const CallGroup& g : groups) {
        for (int64_t v : {g.routine, g.calls, g.time}) {
            out += std::to_string(v);
            out += kFieldSeparator;
        }
    }
}

// Appends the line's fields (without the line end); no callers makes it a start point.
inline void AppendResultLine(std::string& out, const ResultLine& l)
{
    auto field = [&out](const std::string& text) {
        out += text;
        out += kFieldSeparator;
    };
    if (l.callers.empty())
        out += kStartPointMarker;
    field(std::to_string(l.run));
    for (std::string_view name : {l.unit, l.className, l.method}) {
        out += name;
        out += kFieldSeparator;
    }
    field(PercentText(l.percent));
    field(std::to_string(l.calls));
    for (const RuntimeFields* r : {&l.own, &l.total})
        for (double v : {r->min, r->avg, r->max, r->sum})
            field(RoundedText(v));
    field(PercentText(l.totalPercent));
    if (l.recursive)
        out += kRecursionMarker;
    field(std::to_string(l.procedure));
    AppendCallGroups(out, l.callers);
    AppendCallGroups(out, l.callees);
}

// A line of NAME.nev.
inline std::string NeverCalledLine(const NameParts& p)
{
    return p.unit + kFieldSeparator + p.className + kFieldSeparator + p.method;
}

} // namespace formats
