// What a run's times are worth, one line per written run in NAME.txq (a file earlier versions
// neither write nor read; every figure is optional to a reader):
//   run ";" "CALLS=" n ";" "CORRECTION=" c ";" "SPREAD=" s ";" "WAIT=" ns ";" "WAITMAX=" ns ";"
//   "WALL=" ns ";" "THREADS=" k
// CALLS: the calls of the run's result lines; CORRECTION: the cycles taken off the times per
// measured call; SPREAD: what that is worth, the uncertainty of one call's corrected time in
// cycles; WAIT: the measured threads' waits for a processor while ready to run, summed,
// WAITMAX the longest of one thread; WALL: the run's wall-clock time. WAIT and WAITMAX are left
// out where the system keeps no waits (THREADS=0 then). A reader skips keys it does not know.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace formats {

struct RunQuality {
    int64_t run = 0;
    int64_t calls = 0;
    int64_t correctionPerCall = 0; // cycles
    int64_t spreadPerCall = 0;     // cycles
    bool waitKnown = false;        // WAIT and WALL were given
    int64_t waitNs = 0;
    int64_t waitMaxNs = 0;
    int64_t wallNs = 0;
    int32_t threads = 0;
};

inline std::string RunQualityLine(const RunQuality& q)
{
    char line[256];
    int n = std::snprintf(line, sizeof line, "%lld;CALLS=%lld;CORRECTION=%lld;SPREAD=%lld;",
                          static_cast<long long>(q.run), static_cast<long long>(q.calls),
                          static_cast<long long>(q.correctionPerCall), static_cast<long long>(q.spreadPerCall));
    if (q.waitKnown)
        n += std::snprintf(line + n, sizeof line - size_t(n), "WAIT=%lld;WAITMAX=%lld;",
                           static_cast<long long>(q.waitNs), static_cast<long long>(q.waitMaxNs));
    std::snprintf(line + n, sizeof line - size_t(n), "WALL=%lld;THREADS=%d", static_cast<long long>(q.wallNs), q.threads);
    return line;
}

// False for a line without run number, calls and correction, or with a value that is not a
// whole number of at least 0.
inline bool ParseRunQualityLine(std::string_view line, RunQuality& q)
{
    q = RunQuality();
    auto whole = [](std::string_view text, int64_t& v) {
        const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
        return !text.empty() && res.ec == std::errc() && res.ptr == text.data() + text.size() && v >= 0;
    };
    size_t semi = line.find(';');
    if (semi == std::string_view::npos || !whole(line.substr(0, semi), q.run))
        return false;
    bool calls = false, correction = false, wait = false, wall = false, waitMax = false;
    std::string_view rest = line.substr(semi + 1);
    while (!rest.empty()) {
        semi = rest.find(';');
        const std::string_view field = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        const size_t eq = field.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = field.substr(0, eq);
        int64_t v = 0;
        const bool known = key == "CALLS" || key == "CORRECTION" || key == "SPREAD" || key == "WAIT" ||
                           key == "WAITMAX" || key == "WALL" || key == "THREADS";
        if (!known)
            continue;
        if (!whole(field.substr(eq + 1), v))
            return false;
        if (key == "CALLS") {
            q.calls = v;
            calls = true;
        } else if (key == "CORRECTION") {
            q.correctionPerCall = v;
            correction = true;
        } else if (key == "SPREAD")
            q.spreadPerCall = v;
        else if (key == "WAIT") {
            q.waitNs = v;
            wait = true;
        } else if (key == "WAITMAX") {
            q.waitMaxNs = v;
            waitMax = true;
        } else if (key == "WALL") {
            q.wallNs = v;
            wall = true;
        } else
            q.threads = int32_t(v);
    }
    q.waitKnown = wait && wall && q.wallNs > 0;
    if (q.waitKnown && !waitMax)
        q.waitMaxNs = q.waitNs;
    return calls && correction;
}

// The wait of a run is worth a warning above this share of its wall-clock time, when it is long
// enough to matter at all.
inline constexpr double kWaitWarningPercent = 5.0;
inline constexpr int64_t kWaitWarningMinNs = 10000000;

inline double WaitPercent(const RunQuality& q)
{
    return q.waitKnown ? double(q.waitMaxNs) * 100.0 / double(q.wallNs) : 0.0;
}

inline bool WaitWarningDue(const RunQuality& q)
{
    return q.waitKnown && q.waitMaxNs >= kWaitWarningMinNs && WaitPercent(q) > kWaitWarningPercent;
}

} // namespace formats
