/*
 * Writes the extra files of a report (callgrind, JSON, folded stacks, speedscope) and judges a run
 * against its history. TakeExportOption fills a ReportExports, where an empty file name means that
 * the export is not wanted. WriteExportFiles then goes through the wanted ones, and each passes
 * through WriteNewFile, which refuses to replace an existing file. The functions that write or
 * check return an exit code, so the first non-zero one ends the work and can be handed on by the
 * caller.
 */
#include "report_exports.h"

#include "formats/result_files.h"
#include "platform/file_system.h"
#include "platform/safe_rewrite.h"
#include "viewer/callgrind_export.h"
#include "viewer/context_exports.h"
#include "viewer/json_export.h"
#include "viewer/regression_check.h"
#include "viewer/routine_locations.h"
#include "viewer/viewer_texts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const kExportUsage =
    "  --callgrind FILE   write the run as a callgrind profile for KCachegrind, QCachegrind\n"
    "                     and callgrind_annotate (events Cycles and ns)\n"
    "  --json FILE        write the table as JSON (typed values, run header, total runtime;\n"
    "                     with --compare each method's change)\n"
    "  --folded FILE      write the run's calling contexts as folded stacks for flame graph\n"
    "                     tools (own time in ns per path; needs --calling-contexts)\n"
    "  --folded-calls     with --folded: calls per path instead of time\n"
    "  --speedscope FILE  write every run's calling contexts in speedscope's file format\n"
    "  --fail-if-slower PCT  with --compare: exit code 3 when the total or a method's own\n"
    "                     runtime grew by more than PCT % of the history run's total runtime\n";

// Returns true once an option is recognised, even when its value is missing or wrong; that error
// stays in the reader. False leaves the argument for the caller to try elsewhere.
bool TakeExportOption(cli::ArgumentReader& r, ReportExports& e)
{
    if (r.Flag("folded-calls")) {
        e.foldedCalls = true;
        return true;
    }
    // Picks the field to fill, so that the four file options share one value check and one
    // message; null means that none of them matched.
    std::string* file = r.Valued("callgrind")    ? &e.callgrind
                        : r.Valued("json")       ? &e.json
                        : r.Valued("folded")     ? &e.folded
                        : r.Valued("speedscope") ? &e.speedscope
                                                 : nullptr;
    if (file) {
        if (const std::optional<std::string> v =
                r.Value("--callgrind, --json, --folded and --speedscope need a file name"))
            *file = *v;
        return true;
    }
    if (!r.Valued("fail-if-slower"))
        return false;
    if (const std::optional<double> percent =
            r.Number(0, "--fail-if-slower needs a percentage", "--fail-if-slower takes a percentage of 0 or more"))
        e.failIfSlower = *percent;
    return true;
}

// True means refused, and the message has then already been printed. The overwrite question is
// only shown as text: no answer is read, and the file stays as it is.
bool RefuseExistingFile(const std::string& name)
{
    if (!platform::FileExists(name))
        return false;
    std::fprintf(stderr, "profiler report: %s: %s\n", name.c_str(),
                 viewer::ViewText("HistExist", "File exists already, overwrite?").c_str());
    return true;
}

int WriteNewFile(const std::string& name, const std::string& text)
{
    // This test gives the friendlier message. A file that appears between it and the creation
    // below is still not overwritten, because CreateNewFile reports an error for it.
    if (RefuseExistingFile(name))
        return 1;
    // Created new, never through a symbolic link (a dangling one included).
    if (const int err = platform::CreateNewFile(name, text); err != 0) {
        std::fprintf(stderr, "profiler report: cannot write %s (%s)\n", name.c_str(), std::strerror(err));
        return 1;
    }
    return 0;
}

namespace {

// The calling contexts of the loaded result, or a message and false.
bool ReadContexts(const viewer::ViewerSession& m, std::vector<viewer::ContextRun>& runs)
{
    // The contexts lie in a file of their own whose name is derived from the result file. Its
    // absence gets a separate message, since the cure is to instrument again with
    // --calling-contexts.
    const std::string path = viewer::ContextFileOf(m.Options.ResultFileName);
    std::string problem;
    if (!platform::FileExists(path)) {
        std::fprintf(stderr,
                     "profiler report: %s: no calling contexts were recorded (instrument with --calling-contexts)\n",
                     path.c_str());
        return false;
    }
    if (!viewer::ReadContextFile(path, runs, problem)) {
        std::fprintf(stderr, "profiler report: %s: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    return true;
}

// Serves both exports that need calling contexts, so the context file and routine names are read
// once. Folded stacks cover the current run only, while speedscope receives all the runs read.
int WriteContextExports(const viewer::ViewerSession& m, const ReportExports& e)
{
    std::vector<viewer::ContextRun> runs;
    if (!ReadContexts(m, runs))
        return 1;
    viewer::RoutineNames names;
    names.Read(m.Options.ResultFileName);
    if (!e.folded.empty()) {
        // The file may hold contexts for other runs but not for this one, so a null result is
        // reported with the run number. A speedscope file asked for in the same call is then not
        // written either.
        const viewer::ContextRun* run = viewer::FindContextRun(runs, m.Run.CurrentRun);
        if (!run) {
            std::fprintf(stderr, "profiler report: %s: run %d has no calling contexts\n",
                         viewer::ContextFileOf(m.Options.ResultFileName).c_str(), m.Run.CurrentRun);
            return 1;
        }
        if (int rc = WriteNewFile(e.folded, viewer::FoldedStacks(*run, names, m.Format().ClockMHz, e.foldedCalls)))
            return rc;
    }
    if (!e.speedscope.empty()) {
        const auto locations = viewer::ReadRoutineLocations(viewer::LocationFileOf(m.Options.ResultFileName));
        const std::string& txt = m.Options.ResultFileName;
        // Relies on the result file name ending in a four-character extension: "run.txt" has 7
        // characters, the first 3 are kept, and the run header extension is appended to "run".
        const auto rates = viewer::ReadRunClockRates(txt.substr(0, txt.size() - 4) + formats::kRunHeaderExtension);
        if (int rc = WriteNewFile(e.speedscope, viewer::SpeedscopeFile(runs, names, locations, rates,
                                                                       m.Format().ClockMHz, m.Options.ResultFileName)))
            return rc;
    }
    return 0;
}

// A negative limit means that --fail-if-slower was not given. A limit of 0 is a real one, and it
// still needs a loaded history to compare with.
bool Checked(const viewer::ViewerSession& m, const ReportExports& e)
{
    return e.failIfSlower >= 0 && m.Run.HistoryLoaded;
}

} // namespace

// The exports run in a fixed order and stop at the first failure; files written before it remain.
// The contexts come last and are read only if an export needs them.
int WriteExportFiles(const viewer::ViewerSession& m, const std::string& table, const viewer::GridModel& grid,
                     const ReportExports& e)
{
    if (!e.callgrind.empty()) {
        const auto locations = viewer::ReadRoutineLocations(viewer::LocationFileOf(m.Options.ResultFileName));
        if (int rc = WriteNewFile(e.callgrind, viewer::CallgrindProfile(m.Run, m.Options, locations)))
            return rc;
    }
    if (!e.json.empty()) {
        // The check is computed in any case, but its address is passed on only when Checked holds;
        // otherwise the JSON writer gets null. It is a local that outlives the call using the
        // pointer.
        const viewer::RegressionCheck check = viewer::CheckRegression(m.Run, e.failIfSlower);
        if (int rc = WriteNewFile(e.json,
                                  viewer::ReportJson(m.Run, m.Options, table, grid, Checked(m, e) ? &check : nullptr)))
            return rc;
    }
    if (!e.folded.empty() || !e.speedscope.empty())
        return WriteContextExports(m, e);
    return 0;
}

// Without a limit there is nothing to judge and the result is 0. A limit without loaded history
// gives 1, so that a comparison which never took place cannot pass for success.
int PrintRegressionCheck(const viewer::ViewerSession& m, const ReportExports& e)
{
    if (e.failIfSlower < 0)
        return 0;
    if (!m.Run.HistoryLoaded) {
        std::fprintf(stderr, "profiler report: no regression check: the run has no measured methods to compare\n");
        return 1;
    }
    const viewer::RegressionCheck check = viewer::CheckRegression(m.Run, e.failIfSlower);
    std::fputs(viewer::RegressionText(m.Run, m.Options, check).c_str(), stdout);
    // A regression has its own exit code, so a script can tell a slower program from a report that
    // failed with 1.
    return check.Failed() ? kExitRegression : 0;
}
