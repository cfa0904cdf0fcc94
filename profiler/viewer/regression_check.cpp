/*
 * Compares a run with its history figures and reports what became slower than allowed.
 * CheckRegression derives one limit in cycles from the history total and applies it to the total
 * and to each measured method. RegressionText then words that result and must be given the same
 * run, because the slower methods are stored as record numbers.
 */
#include "viewer/regression_check.h"

#include "viewer/value_format.h"

#include <algorithm>

namespace viewer {

namespace {

// Growth of exactly the limit still passes. With a limit of 0, a single cycle more is too much.
bool Beyond(int64_t growth, const RegressionCheck& c) { return growth > 0 && double(growth) > c.Limit; }

std::string Trimmed(std::string text)
{
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The sign is set here and the formatter gets the absolute value, so no padding can come between
// sign and digits. No change shows as "+".
std::string Signed(int64_t cycles, const ValueFormat& f)
{
    return (cycles < 0 ? "-" : "+") + Trimmed(FormatTime(double(cycles < 0 ? -cycles : cycles), f));
}

std::string PercentOf(int64_t cycles, int64_t total, const ValueFormat& f)
{
    // Without a history total there is nothing to take a share of, and the division is avoided.
    if (total <= 0)
        return "";
    const double p = double(cycles) * 100.0 / double(total);
    return std::string(" (") + (p < 0 ? "-" : "+") + FormatTwoDecimals(p < 0 ? -p : p, f) + " %)";
}

} // namespace

// A method without history counts with its whole runtime: 500 cycles now against 450 before is a
// growth of 50, but 500 if it is new.
int64_t OwnRuntimeGrowth(const MethodRecord& r) { return r.RTSum - (r.InHistory ? r.HistRTSum : 0); }

int64_t InclRuntimeGrowth(const MethodRecord& r) { return r.RTSumChild - (r.InHistory ? r.HistRTSumChild : 0); }

RegressionCheck CheckRegression(const LoadedRun& run, double percent)
{
    RegressionCheck c;
    c.Percent = percent;
    c.HistoryTotal = run.HistoryTotalRuntime;
    c.CurrentTotal = run.TotalRuntime;
    // The limit is a share of the whole history run, not of each method's own time. A total of
    // 10000 cycles and 2 percent give 200, so a method going from 10 to 200 cycles passes.
    c.Limit = double(c.HistoryTotal) * percent / 100.0;
    c.TotalSlower = Beyond(c.CurrentTotal - c.HistoryTotal, c);
    for (int i = 1; i <= run.MethodCount; ++i) {
        const int64_t growth = OwnRuntimeGrowth(run.Rec(i));
        if (Beyond(growth, c))
            c.Slower.push_back({i, growth, !run.Rec(i).InHistory});
    }
    // Methods with equal growth stay in record order, which keeps the log the same from run to
    // run.
    std::stable_sort(c.Slower.begin(), c.Slower.end(),
                     [](const SlowerMethod& a, const SlowerMethod& b) { return a.Growth > b.Growth; });
    return c;
}

std::string RegressionText(const LoadedRun& run, const ViewOptions& options, const RegressionCheck& c)
{
    const ValueFormat f = FormatOf(run, options);
    std::string text = "Regression check against " + options.HistoryFileName + ": slower by more than " +
                       Trimmed(FormatTwoDecimals(c.Percent, f)) + " % of its total runtime (" +
                       Trimmed(FormatTime(c.Limit, f)) + ")\n";
    text += "  total runtime " + Trimmed(FormatTime(double(c.HistoryTotal), f)) + " -> " +
            Trimmed(FormatTime(double(c.CurrentTotal), f)) + ": " + Signed(c.CurrentTotal - c.HistoryTotal, f) +
            PercentOf(c.CurrentTotal - c.HistoryTotal, c.HistoryTotal, f) + (c.TotalSlower ? "  SLOWER" : "") + "\n";
    for (const SlowerMethod& s : c.Slower) {
        const MethodRecord& r = run.Rec(s.Record);
        text += "  slower: " + r.Unit + "." + r.Class + "." + r.Method + " " + Signed(s.Growth, f) +
                PercentOf(s.Growth, c.HistoryTotal, f) + (s.New ? "  (not in the history file)" : "") + "\n";
    }
    // The total counts as one figure: three slower methods and a slower total make 4.
    text += c.Failed() ? "Regression: " + std::to_string(c.Slower.size() + (c.TotalSlower ? 1 : 0)) +
                             " figure(s) slower than allowed\n"
                       : "No regression\n";
    return text;
}

} // namespace viewer
