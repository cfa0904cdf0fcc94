/*
 * Reads a run's quality line and turns it into figures and status texts. ReadRunQuality sets
 * Known, and the other functions test it, directly or through UncertaintyPerCall, so a run without
 * a line yields zeros, false and empty texts.
 */
#include "viewer/run_quality.h"

#include "formats/result_files.h"
#include "viewer/line_file.h"
#include "viewer/viewer_texts.h"

#include <string_view>

namespace viewer {

std::string RunQualityFileOf(const std::string& resultFile)
{
    // A name this short has no extension to cut, and size() - 4 would wrap round, as it is
    // unsigned.
    if (resultFile.size() < 4)
        return resultFile + formats::kRunQualityExtension;
    return resultFile.substr(0, resultFile.size() - 4) + formats::kRunQualityExtension;
}

RunQuality ReadRunQuality(const std::string& path, int32_t run)
{
    RunQuality q;
    LineFile file;
    if (!file.Open(path))
        return q;
    std::string_view line;
    // The semicolon keeps run 1 from matching the line of run 12.
    const std::string wanted = std::to_string(run) + ";";
    while (file.ReadLine(line)) {
        if (line.substr(0, wanted.size()) != wanted)
            continue;
        // The first line with this number decides, even when it does not parse; later ones are not
        // tried.
        q.Known = formats::ParseRunQualityLine(line, q);
        return q;
    }
    return q;
}

double UncertaintyPerCall(const RunQuality& q) { return q.Known ? double(q.spreadPerCall) : 0.0; }

bool WithinUncertainty(const MethodRecord& r, const RunQuality& q)
{
    const double u = UncertaintyPerCall(q);
    // With 4 calls and an uncertainty of 50 cycles each the limit is 200: a sum of 200 is within
    // it, 201 is not.
    return u > 0 && r.Measured && r.Calls > 0 && double(r.RTSum) <= double(r.Calls) * u;
}

double CorrectionPercent(const RunQuality& q, double totalCycles)
{
    if (!q.Known)
        return 0;
    // 1000 calls at 50 cycles make a correction of 50000; with a measured total of 150000 that is
    // 25 per cent of 200000.
    const double correction = double(q.calls) * double(q.correctionPerCall);
    const double whole = totalCycles + correction;
    return whole > 0 ? correction * 100.0 / whole : 0.0;
}

// An uncertainty of 20 cycles per call gives 200 cycles, of which 20 is a tenth.
double ReliableFromCycles(const RunQuality& q) { return UncertaintyPerCall(q) / kReliableShare; }

std::string CorrectionText(const RunQuality& q, double totalCycles, const ValueFormat& f)
{
    if (!q.Known || q.calls == 0)
        return {};
    std::string text = ViewText("CorrShare1", "Correction") + ": " +
                       FormatTwoDecimals(CorrectionPercent(q, totalCycles), f) + " " +
                       ViewText("CorrShare2", "% of the total");
    // With a spread of 0 there is no limit to name, so the text ends after the percentage.
    if (UncertaintyPerCall(q) > 0)
        text += ", " + ViewText("CorrReliable1", "reliable from") + " " + FormatTime(ReliableFromCycles(q), f) + " " +
                ViewText("CorrReliable2", "per call") + " (" +
                ViewText("CorrReliable3", "deactivate shorter routines") + ")";
    return text;
}

std::string WaitText(const RunQuality& q, const ValueFormat& f)
{
    if (!q.Known || !formats::WaitWarningDue(q))
        return {};
    return ViewText("CpuWait1", "Waited for a processor") + ": " + FormatTwoDecimals(formats::WaitPercent(q), f) + " " +
           ViewText("CpuWait2", "% of the run (the times include it)");
}

} // namespace viewer
