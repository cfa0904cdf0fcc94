#include "viewer/run_quality.h"

#include "viewer/line_file.h"
#include "viewer/viewer_texts.h"

#include <charconv>
#include <string_view>

namespace viewer {
namespace {

bool ParseWhole(std::string_view text, int64_t& value)
{
    if (text.empty())
        return false;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

// "KEY=value" fields after the run number; unknown keys are left for later versions.
bool ReadFields(std::string_view rest, RunQuality& q)
{
    bool calls = false, correction = false;
    bool wait = false, wall = false;
    while (!rest.empty()) {
        const size_t semi = rest.find(';');
        const std::string_view field = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        const size_t eq = field.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = field.substr(0, eq);
        int64_t v = 0;
        if (!ParseWhole(field.substr(eq + 1), v) || v < 0)
            return false;
        if (key == "CALLS") {
            q.Calls = v;
            calls = true;
        } else if (key == "CORRECTION") {
            q.CorrectionPerCall = v;
            correction = true;
        } else if (key == "SPREAD") {
            q.SpreadPerCall = v;
        } else if (key == "WAIT") {
            q.WaitNs = v;
            wait = true;
        } else if (key == "WAITMAX") {
            q.WaitMaxNs = v;
        } else if (key == "WALL") {
            q.WallNs = v;
            wall = true;
        } else if (key == "THREADS") {
            q.Threads = int32_t(v);
        }
    }
    q.WaitKnown = wait && wall && q.WallNs > 0;
    if (q.WaitKnown && q.WaitMaxNs == 0)
        q.WaitMaxNs = q.WaitNs;
    return calls && correction;
}

} // namespace

std::string RunQualityFileOf(const std::string& resultFile)
{
    if (resultFile.size() < 4)
        return resultFile + ".txq";
    return resultFile.substr(0, resultFile.size() - 4) + ".txq";
}

RunQuality ReadRunQuality(const std::string& path, int32_t run)
{
    RunQuality q;
    LineFile file;
    if (!file.Open(path))
        return q;
    std::string_view line;
    const std::string wanted = std::to_string(run) + ";";
    while (file.ReadLine(line)) {
        if (line.substr(0, wanted.size()) != wanted)
            continue;
        RunQuality read;
        if (ReadFields(line.substr(wanted.size()), read)) {
            read.Known = true;
            return read;
        }
        return q;
    }
    return q;
}

double UncertaintyPerCall(const RunQuality& q)
{
    return q.Known ? double(q.SpreadPerCall) : 0.0;
}

bool WithinUncertainty(const MethodRecord& r, const RunQuality& q)
{
    const double u = UncertaintyPerCall(q);
    return u > 0 && r.Measured && r.Calls > 0 && double(r.RTSum) <= double(r.Calls) * u;
}

double CorrectionPercent(const RunQuality& q, double totalCycles)
{
    if (!q.Known)
        return 0;
    const double correction = double(q.Calls) * double(q.CorrectionPerCall);
    const double whole = totalCycles + correction;
    return whole > 0 ? correction * 100.0 / whole : 0.0;
}

double ReliableFromCycles(const RunQuality& q)
{
    return UncertaintyPerCall(q) / kReliableShare;
}

double WaitPercent(const RunQuality& q)
{
    return q.WaitKnown ? double(q.WaitMaxNs) * 100.0 / double(q.WallNs) : 0.0;
}

bool WaitWarningDue(const RunQuality& q)
{
    return q.WaitKnown && q.WaitMaxNs >= kWaitWarningMinNs && WaitPercent(q) > kWaitWarningPercent;
}

std::string CorrectionText(const RunQuality& q, double totalCycles, const ValueFormat& f)
{
    if (!q.Known || q.Calls == 0)
        return {};
    std::string text = ViewText("CorrShare1", "Correction") + ": " +
                       FormatTwoDecimals(CorrectionPercent(q, totalCycles), f) + " " +
                       ViewText("CorrShare2", "% of the total");
    if (UncertaintyPerCall(q) > 0)
        text += ", " + ViewText("CorrReliable1", "reliable from") + " " + FormatTime(ReliableFromCycles(q), f) +
                " " + ViewText("CorrReliable2", "per call") + " (" +
                ViewText("CorrReliable3", "deactivate shorter routines") + ")";
    return text;
}

std::string WaitText(const RunQuality& q, const ValueFormat& f)
{
    if (!WaitWarningDue(q))
        return {};
    return ViewText("CpuWait1", "Waited for a processor") + ": " + FormatTwoDecimals(WaitPercent(q), f) + " " +
           ViewText("CpuWait2", "% of the run (the times include it)");
}

} // namespace viewer
