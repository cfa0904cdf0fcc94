// "profiler report RESULT.txt": loads one run of a result set like "Load and View" and prints one
// of the viewer's tables, the never-called methods or a method's call graph; optionally writes the
// page's CSV export, a history file, a callgrind profile or JSON, and checks for regressions.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/args/argument_reader.h"
#include "cli/view_arguments.h"
#include "report_exports.h"

#include "platform/file_system.h"
#include "platform/message_sink.h"
#include "platform/named_mutex.h"
#include "common/language.h"
#include "common/settings.h"
#include "viewer/call_graph.h"
#include "viewer/details_sort.h"
#include "viewer/emulation.h"
#include "viewer/history.h"
#include "viewer/load_failure.h"
#include "viewer/result_loader.h"
#include "viewer/result_tables.h"
#include "viewer/run_navigation.h"
#include "viewer/table_text.h"
#include "viewer/viewer_texts.h"

namespace {

const char* const kUsage =
    "usage: profiler report RESULT.txt [--run N] [--table NAME] [--sort COLUMN] [--reverse]\n"
    "           [--cycles | --units auto|us|ms|s] [--exclude-below 1|10|100|1000]\n"
    "           [--compare HISTORY.hst] [--save-history FILE.hst] [--emulate INDEX --mhz MHZ]\n"
    "           [--callgraph UNIT.CLASS.METHOD] [--csv FILE] [--language NAME] [--minmax]\n"
    "           [--callgrind FILE] [--json FILE] [--fail-if-slower PCT] [--pdf FILE [--color]]\n"
    "           [--folded FILE [--folded-calls]] [--speedscope FILE]\n"
    "\n"
    "Loads one run of the result files that a profiled program wrote (RESULT.txt with its .tx2,\n"
    ".tx3 and .nev beside it) as the viewer does and prints a table with its headers and the\n"
    "status line (clock rate and total runtime). When the run recorded what its times are worth\n"
    "(RESULT.txq), the header also says what share of the total is correction, from which time\n"
    "per call on the figures hold, and how long the program waited for a processor when that\n"
    "was more than 5 % of the run; \"[~]\" marks a runtime sum within its own uncertainty.\n"
    "\n"
    "  --run N            run number (default 1; a missing run gives the next one, the last\n"
    "                     run when N is larger)\n"
    "  --table NAME       details (default), rt, calls, child (the top twelve with all columns),\n"
    "                     rt-g, calls-g, child-g (the top twelve with percentages), classes,\n"
    "                     units, start (start points) or never (methods never called)\n"
    "  --sort COLUMN      order of the Details rows as a header click gives it: unit, class,\n"
    "                     method, percent, calls, min-rt, av-rt, max-rt, rt-sum, min-rt-child,\n"
    "                     av-rt-child, max-rt-child, rt-sum-child, percent-child (numbers:\n"
    "                     largest first), or change, change-child (with --compare)\n"
    "  --reverse          the Details rows in reverse order (the second click on a header)\n"
    "  --cycles           times in CPU cycles\n"
    "  --units U          auto (default: us, ms, s, m, h as the value needs) or fixed us, ms, s\n"
    "  --exclude-below N  leave out methods whose average runtime is below N microseconds\n"
    "  --compare FILE     compare with a history file: faster/slower marks ([+] / [-] after\n"
    "                     the average runtime) and the change sorts\n"
    "  --save-history F   store this run as history file F (\".hst\" is appended when missing)\n"
    "  --emulate I --mhz M  recompute the run for a computer with speed index I (0: keep the\n"
    "                     times) and clock rate M MHz (at least 60)\n"
    "  --callgraph U.C.M  the callers and callees of a method (class \"---\" when it has none)\n"
    "                     and its critical path\n"
    "  --csv FILE         write the table as the viewer's CSV export (\".csv\" appended when\n"
    "                     missing); existing files are not overwritten\n"
    "  --pdf FILE         write the table as the viewer's printed report, as a PDF file\n"
    "                     (A4 landscape; --color: the full-colour report)\n"
    "  --language NAME    ENGLISH, DEUTSCH or another NAME.LAN beside the program\n"
    "  --minmax           also the minimum and maximum runtime columns (runs measured with\n"
    "                     minimum and maximum only)\n";

// What the command line asks for, filled by ParseArgs and only read afterwards. An empty string
// means that the option was not given; where a number cannot say so, a separate flag does.
struct Options {
    std::string result;
    // Has a meaning only with runGiven set; otherwise LoadRun keeps the run that the load itself
    // selects.
    int run = 0;
    bool runGiven = false;
    // Must be one of the names in kTables, as a command line without --table passes the same
    // check.
    std::string table = "details";
    std::string sort;
    bool reverse = false;
    bool cycles = false;
    std::string units;
    double excludeBelow = 0;
    std::string compare;
    std::string saveHistory;
    // Set by --emulate, while mhzGiven is set by --mhz. ParseArgs insists that both have the same
    // value, so later code can test this one alone.
    bool emulate = false;
    double emulateIndex = 0;
    double mhz = 0;
    bool mhzGiven = false;
    std::string callgraph;
    std::string csv;
    std::string pdf;
    bool pdfColour = false;
    std::string language;
    bool minmax = false;
    ReportExports exports;
};

// Links a --table word with the page that holds its grid and with the title printed above it: a
// key for the translated text and the English caption.
struct TableName {
    const char* name;
    int page; // -1: never-called methods
    const char* tabKey;
    const char* caption;
};

// The names must differ from each other, since the lookup goes by name alone. A new row is
// accepted by --table at once, but kUsage lists the names separately and has to be extended too.
const TableName kTables[] = {
    {"details", viewer::kPageDetails, "TabSheet1", "Details"},
    {"rt", viewer::kPageMaxRT, "TabSheet2", "Max RT-T"},
    {"rt-g", viewer::kPageMaxRTG, "TabSheet3", "Max RT-G"},
    {"calls", viewer::kPageMaxCalls, "TabSheet4", "Max Calls-T"},
    {"calls-g", viewer::kPageMaxCallsG, "TabSheet5", "Max Calls-G"},
    {"child", viewer::kPageMaxChild, "TabSheet6", "Max RT incl child-T"},
    {"child-g", viewer::kPageMaxChildG, "TabSheet7", "Max RT incl child-G"},
    {"classes", viewer::kPageClasses, "TabSheet8", "RT-Classes"},
    {"units", viewer::kPageUnits, "TabSheet9", "RT-Units"},
    {"start", viewer::kPageStartPoints, "TabSheet10", "StartPoints"},
    {"never", -1, "NotCalledBut", "Not called Methods"},
};

// Joins the two usage texts, so an error shows the export options as well, just as the help does.
int Usage(const std::string& problem) { return cli::UsageError("report", problem, std::string(kUsage) + kExportUsage); }

// One line per message, as the viewer's message boxes would show them.
void Message(const std::string& text)
{
    // Works on a copy. Message texts separate their lines with a carriage return, which would make
    // a terminal overwrite the line; "Testee still storing results,\rtry later !" becomes two
    // lines.
    std::string line = text;
    for (char& c : line)
        if (c == '\r')
            c = '\n';
    platform::ShowMessage(line.c_str());
}

// Takes the report's own option at the reader. False for any other argument; -1 goes on, any
// other value is the exit code of a wrong number (as the viewer's message boxes say it).
bool TakeReportOption(cli::ArgumentReader& r, Options& o, int& exitCode)
{
    if (r.Valued("run")) {
        const std::optional<double> n = r.Number(-HUGE_VAL, "--run needs a whole number", "--run needs a whole number");
        // The range is tested before the cast, because converting a double that does not fit an
        // int is undefined. 2.5 fails the floor test and 3000000000 exceeds INT_MAX; infinity and
        // NaN fail as well.
        if (n && (*n != std::floor(*n) || *n < INT_MIN || *n > INT_MAX))
            r.Fail("--run needs a whole number");
        else if (n) {
            o.run = int(*n);
            o.runGiven = true;
        }
    } else if (r.Valued("table")) {
        if (const std::optional<std::string> v = r.Value("--table needs a name"))
            o.table = *v;
    } else if (r.Valued("sort")) {
        const std::optional<std::string> v = r.Value("unknown --sort column");
        // Only the name is checked here. Whether a change sort is possible depends on the loaded
        // history, so ArrangeTables decides that later.
        if (v && viewer::SortCodeOfName(*v) == viewer::kSortNone)
            r.Fail("unknown --sort column");
        else if (v)
            o.sort = *v;
    } else if (r.Flag("reverse")) {
        o.reverse = true;
    } else if (r.Flag("minmax")) {
        o.minmax = true;
    } else if (r.Valued("save-history")) {
        if (const std::optional<std::string> v = r.Value("--save-history needs a file name"))
            o.saveHistory = *v;
    } else if (r.Valued("emulate")) {
        const std::optional<std::string> v = r.Value("--emulate needs a speed index");
        // Zero is allowed and means that the times are kept. A negative or unreadable index gives
        // the viewer's message and exit code 1, unlike the usage errors recorded through Fail.
        if (v && (!cli::ParseNumber(*v, o.emulateIndex) || o.emulateIndex < 0)) {
            Message("Wrong value for OTHER computers speed index");
            exitCode = 1;
        }
        o.emulate = true;
    } else if (r.Valued("mhz")) {
        const std::optional<std::string> v = r.Value("--mhz needs a clock rate");
        // The lowest clock rate taken is 60 MHz: 60 passes, 59.9 gives the message and exit code
        // 1.
        if (v && (!cli::ParseNumber(*v, o.mhz) || o.mhz < 60)) {
            Message("Wrong value for Speed");
            exitCode = 1;
        }
        o.mhzGiven = true;
    } else if (r.Valued("callgraph")) {
        if (const std::optional<std::string> v = r.Value("--callgraph needs UNIT.CLASS.METHOD"))
            o.callgraph = *v;
    } else if (r.Valued("csv")) {
        if (const std::optional<std::string> v = r.Value("--csv needs a file name"))
            o.csv = *v;
    } else if (r.Valued("pdf")) {
        if (const std::optional<std::string> v = r.Value("--pdf needs a file name"))
            o.pdf = *v;
    } else if (r.Flag("color")) {
        o.pdfColour = true;
    } else {
        // Nothing was consumed, so ParseArgs can still treat the argument as the result file or
        // report it as unknown.
        return false;
    }
    return true;
}

// Returns -1 to go on, 0 after the help, 1 for a wrong number and otherwise the code of the usage
// error. Rules that concern two options are checked after the loop, so the order on the command
// line does not matter.
int ParseArgs(int argc, char** argv, Options& o)
{
    // The options shared with other viewing commands are gathered here first and copied into `o`
    // once the whole line was read without an error.
    ViewArguments view;
    cli::ArgumentReader r(argc, argv, cli::OptionWords::AnyDash);
    while (r.Next()) {
        int exitCode = -1;
        // The export and view options are tried first. An option of the same name in
        // TakeReportOption would therefore not be reached.
        if (TakeExportOption(r, o.exports) || TakeViewOption(r, view))
            continue;
        if (r.Help()) {
            std::fputs(kUsage, stdout);
            std::fputs(kExportUsage, stdout);
            return 0;
        }
        if (TakeReportOption(r, o, exitCode)) {
            // A wrong number ends the command at once; its message has already been shown, so no
            // usage text follows.
            if (exitCode >= 0)
                return exitCode;
        } else if (r.IsOption()) {
            r.Fail("unknown option " + r.Arg());
        } else if (o.result.empty()) {
            o.result = r.Arg();
        } else {
            r.Fail("only one result file");
        }
    }
    if (r.Failed())
        return Usage(r.Error());
    o.cycles = view.cycles;
    o.units = view.units;
    o.excludeBelow = view.excludeBelow;
    o.compare = view.compare;
    o.language = view.language;
    if (o.result.empty())
        return Usage("no result file");
    // Unequal flags mean that one of the two is missing: --emulate 2 alone gives true against
    // false and is refused, both or neither pass.
    if (o.emulate != o.mhzGiven)
        return Usage("--emulate and --mhz go together");
    if (const std::string conflict = ViewArgumentsConflict(view); !conflict.empty())
        return Usage(conflict);
    if (o.emulate && !o.compare.empty())
        return Usage("emulation and history comparison exclude each other");
    // Zero counts as given here, so --fail-if-slower 0 needs --compare too; a negative value
    // stands for not given.
    if (o.exports.failIfSlower >= 0 && o.compare.empty())
        return Usage("--fail-if-slower needs a history file to compare with (--compare)");
    if (o.exports.foldedCalls && o.exports.folded.empty())
        return Usage("--folded-calls goes with --folded");
    if (o.emulate && !o.saveHistory.empty())
        return Usage("a run shown under emulation cannot be saved as history");
    // RunReportCommand relies on this check: it uses the table it finds without testing for null.
    bool known = false;
    for (const TableName& t : kTables)
        known = known || o.table == t.name;
    if (!known)
        return Usage("unknown --table name");
    return -1;
}

// Builds the table that has no page of its own. The never-called methods follow the measured ones
// in the run's records: with 40 measured and 3 to show, rows 1 to 3 come from records 41 to 43.
// Row 0 holds the headers, hence the extra row.
viewer::GridModel NeverCalledGrid(const viewer::ViewerSession& m)
{
    viewer::GridModel g(viewer::kNameColumns, m.Run.NeverCalledShown() + 1);
    g.SetHeaders({viewer::ViewText("SGUnit", "Unit"), viewer::ViewText("SGClass", "Class"),
                  viewer::ViewText("SGMethod", "Method")});
    for (int i = 1; i <= m.Run.NeverCalledShown(); ++i) {
        const viewer::MethodRecord& r = m.Run.Rec(m.Run.MethodCount + i);
        g.SetCell(viewer::kNameUnit, i, r.Unit);
        g.SetCell(viewer::kNameClass, i, r.Class);
        g.SetCell(viewer::kNameMethod, i, r.Method);
    }
    return g;
}

// The grid with the uncertainty and faster/slower marks written into the text, for a terminal
// without frames.
viewer::GridModel WithMarkTexts(viewer::GridModel g, bool history)
{
    // The grid was passed by value, so the caller's grid stays without the added texts. The column
    // test belongs to the loop condition: a grid too narrow to have the runtime sum skips the loop
    // entirely.
    for (int r = 1; r < g.RowCount() && viewer::kColRTSum < g.ColCount(); ++r)
        if (g.Mark(viewer::kColRTSum, r) == viewer::kMarkUncertain)
            g.SetCell(viewer::kColRTSum, r, g.Cell(viewer::kColRTSum, r) + " [~]");
    if (!history)
        return g;
    // Without a loaded history the function has returned already, so [+] and [-] appear only when
    // there was something to compare with.
    for (int r = 1; r < g.RowCount(); ++r)
        for (int c : {viewer::kColAvgRT, viewer::kColAvgRTChild}) {
            // The column count is tested first, as Cell must not be asked for a column the grid
            // lacks. An empty cell stays empty, so no mark stands without a time.
            if (c >= g.ColCount() || g.Cell(c, r).empty())
                continue;
            const uint8_t mark = g.Mark(c, r);
            g.SetCell(c, r,
                      g.Cell(c, r) + (mark == viewer::kMarkGreen ? " [+]"
                                      : mark == viewer::kMarkRed ? " [-]"
                                                                 : ""));
        }
    return g;
}

// What the run's times are worth, below the header: the correction's share and from which time
// per call on the figures hold, the wait for a processor, and what "[~]" means.
void PrintQualityNotes(const viewer::ViewerSession& m)
{
    // Formats the times in these notes with the session's own settings, so that unit and number
    // style agree with the options chosen.
    const viewer::ValueFormat f = m.Format();
    if (const std::string text = viewer::CorrectionText(m.Run.Quality, double(m.Run.TotalRuntime), f); !text.empty())
        std::printf("%s\n", text.c_str());
    if (const std::string text = viewer::WaitText(m.Run.Quality, f); !text.empty())
        std::printf("%s\n", text.c_str());
    // The legend is printed whenever the run has an uncertainty per call, even if no row of the
    // table happens to carry the mark.
    if (viewer::UncertaintyPerCall(m.Run.Quality) > 0)
        std::printf("[~] %s\n", viewer::ViewText("UncertainMark",
                                                 "own time within its own uncertainty (calls x uncertainty per call)")
                                    .c_str());
}

// Used both to find the method given to --callgraph and to print names, so a name copied from the
// call graph output can be passed back as it is.
std::string Name(const viewer::MethodRecord& r) { return r.Unit + "." + r.Class + "." + r.Method; }

int PrintCallGraph(const viewer::ViewerSession& m, const std::string& wanted)
{
    int record = viewer::kNoRecord;
    // Stops at the first record whose full name matches exactly, case included. Only records 1 to
    // MethodCount are searched, so a method that was never called is reported as not measured.
    for (int i = 1; i <= m.Run.MethodCount && record == viewer::kNoRecord; ++i)
        if (Name(m.Run.Rec(i)) == wanted)
            record = i;
    if (record == viewer::kNoRecord) {
        std::fprintf(stderr, "profiler report: no measured method %s in this run\n", wanted.c_str());
        return 1;
    }
    // Comes after the name check: a mistyped method is reported as such even when the run holds no
    // call graph data.
    if (!m.Run.CallGraphPresent) {
        Message(viewer::ViewText("NoCGData1", "No data for CallGraph generated,") + "\r" +
                viewer::ViewText("NoCGData2", "Enable CallGraph data generation") + "\r" +
                viewer::ViewText("NoCGData3", "and run application again !"));
        return 1;
    }
    viewer::CallGraphNavigator nav(m.Run, m.Options);
    nav.Show(record);
    const viewer::CallGraphView& v = nav.View();
    // Prints one side of the graph, callers or callees: title, table and the text for those that
    // did not fit. The title is printed even when the list is empty.
    auto list = [&](const char* title, const std::array<viewer::CallGraphBox, viewer::kCallGraphSlots>& boxes,
                    int count, const std::string& others) {
        std::printf("%s\n", title);
        std::vector<std::vector<std::string>> rows = {{"Calls", v.TimeLabel, "Unit", "Class", "Method"}};
        // `count` is the full number and may exceed the boxes available, so the loop is bounded by
        // both. The box for entry i depends on the count as well and must be asked from
        // CallGraphSlot instead of using i directly.
        for (int i = 0; i < count && i < viewer::kCallGraphSlots; ++i) {
            const viewer::CallGraphBox& b = boxes[size_t(viewer::CallGraphSlot(count, i))];
            rows.push_back({b.CallsText, b.TimeText, b.Unit, b.Class, b.Method + (b.Recursive ? "  (R)" : "")});
        }
        // The first row is the header; when it is the only one, no table is printed.
        if (rows.size() > 1)
            std::fputs(viewer::RowsAsText(rows).c_str(), stdout);
        if (!others.empty())
            std::printf("%s\n", others.c_str());
        std::printf("\n");
    };
    const viewer::MethodRecord& r = m.Run.Rec(record);
    list(viewer::CallText("Lab8", "Calling Procedures").c_str(), v.Callers, r.CallerCount, v.OtherCallers);
    // A copy of the Details grid, taken for its headers and columns. It is cut to the header and
    // one row, whose cells are then replaced by those of the method shown.
    viewer::GridModel middle = m.Tables.Grids[viewer::kPageDetails];
    middle.SetRowCount(2);
    for (int c = viewer::kColRun; c < viewer::kFullColumns; ++c) {
        middle.SetCell(c, 1, v.MiddleRow[size_t(c)]);
        // The copied row belonged to another method, so its marks must go along with its text.
        middle.SetMark(c, 1, viewer::kMarkNone);
    }
    std::printf("%s%s\n", Name(r).c_str(), v.Recursive ? "  (R: called recursive)" : "");
    std::fputs(viewer::GridAsText(middle).c_str(), stdout);
    std::printf("\n");
    list(viewer::CallText("Lab9", "Called Procedures").c_str(), v.Callees, r.CalleeCount, v.OthersCalled);
    const viewer::CriticalPath path = viewer::CriticalPathOf(m.Run, record, 0, 0);
    std::printf("Critical path:\n");
    if (!path.Visible)
        std::printf("  (no called procedures)\n");
    // The boxes hold record numbers, from which name and recursion are looked up; the printed
    // steps count from 1.
    for (size_t i = 0; i < path.Boxes.size(); ++i)
        std::printf("  %2zu  %s%s\n", i + 1, Name(m.Run.Rec(path.Boxes[i])).c_str(),
                    m.Run.Rec(path.Boxes[i]).Recursive ? "  (R)" : "");
    if (path.Etc)
        std::printf("  etc., etc., etc.\n");
    return 0;
}

// The session's options from the command line (language, units, the history compared with).
void SetViewOptions(const Options& o, viewer::ViewerSession& m)
{
    // The option wins over the configuration file, and ENGLISH is used when neither names a
    // language. The same name also decides the number format below.
    const std::string language = o.language.empty() ? common::ReadCfgString("LANGUAGE", "ENGLISH") : o.language;
    common::SetLanguage(language);
    m.Options.SetFileNames(o.result);
    m.Options.German = viewer::IsGermanNumberFormat(language);
    // "auto" and a missing --units both fall through to the automatic unit.
    m.Options.TimeUnitMode = o.units == "us"   ? viewer::kUnitsUs
                             : o.units == "ms" ? viewer::kUnitsMs
                             : o.units == "s"  ? viewer::kUnitsS
                                               : viewer::kUnitsAuto;
    if (!o.compare.empty()) {
        // A missing history file means no comparison, as in the viewer; the user hears of it.
        if (!platform::FileExists(o.compare)) {
            std::fprintf(stderr, "profiler report: history file %s not found, no comparison\n", o.compare.c_str());
        } else {
            // Set before LoadRun, so the comparison is known when the run is loaded. Later steps
            // ask Run.HistoryLoaded, not this option, whether there really is a history.
            m.Options.HistoryFileName = o.compare;
            m.Options.CompareHistory = true;
        }
    }
}

// Loads the run asked for as "Load and View" does, under the testee's interlock, and shows the
// load's messages. 0, or 1 when it could not be loaded.
int LoadRun(const Options& o, viewer::ViewerSession& m)
{
    // The index of this computer matters only for emulation, so the stored setting is not read
    // otherwise. atof gives 0 for a text that is not a number.
    const double localIndex = o.emulate ? std::atof(common::ReadRegString("LOCALINDEX", "0").c_str()) : 0;
    // The testee may still be writing its result files; it holds this mutex meanwhile.
    platform::NamedMutex interlock;
    // Tested before Acquire, so that a lock directory problem gets its own explanation and is not
    // mistaken for a testee that is still writing.
    if (const std::string dir = platform::NamedMutex::UnusableLockDirectory(); !dir.empty()) {
        std::fprintf(stderr,
                     "profiler report: the lock directory %s is not usable (it must be a directory of your own)\n",
                     dir.c_str());
        return 1;
    }
    if (!interlock.Acquire("StopTempograf", 3000)) {
        Message("Testee still storing results,\rtry later !");
        return 1;
    }
    viewer::RunButtons buttons;
    // Loads a first run and fills the session. A negative result is a failure code, which is kept
    // until the mutex is released and the messages are shown.
    int32_t result = viewer::StartViewing(m, o.cycles, o.emulateIndex, localIndex, o.mhz, o.excludeBelow, buttons);
    // A second load is needed only when the run asked for is not the one already shown; --run 1
    // while run 1 is current loads nothing again.
    if (result >= 0 && o.runGiven && o.run != m.Run.CurrentRun) {
        // Only the run shown is printed: its warnings are due even when run 1 raised them.
        m.Texts.ThreadsWarned = false;
        m.Texts.StampWarned = false;
        result = viewer::RunNr(m, o.run, buttons);
    }
    // Released as soon as the files are read, on success and failure alike, so the testee does not
    // have to wait while messages are shown.
    interlock.Release();
    // Messages collected during the load are shown even when it failed, ahead of the failure's own
    // text.
    for (const std::string& text : m.Texts.Messages)
        Message(text);
    if (result < 0) {
        Message(viewer::LoadFailureMessage(result, m.Options.ResultFileName));
        return 1;
    }
    if (m.Run.StampMismatch)
        Message(m.Texts.DetailsLabel);
    return 0;
}

// The Details order and the minimum / maximum columns asked for. 0, or 1 for a change sort
// without a history.
int ArrangeTables(const Options& o, viewer::ViewerSession& m)
{
    if (!o.sort.empty() || o.reverse) {
        // --reverse without --sort orders by unit and turns that order round.
        const viewer::DetailsSort code = o.sort.empty() ? viewer::kSortUnit : viewer::SortCodeOfName(o.sort);
        // Relies on the change sorts having the highest codes: a new sort code placed after them
        // would demand a history as well.
        if (code >= viewer::kSortChange && !m.Run.HistoryLoaded) {
            std::fprintf(stderr, "profiler report: --sort %s needs a history comparison (--compare)\n", o.sort.c_str());
            return 1;
        }
        // Must be set before SortDetails, which gets the direction through the session and not as
        // an argument.
        m.Options.Reversed = o.reverse;
        viewer::SortDetails(m, code);
    }
    // Missing minimum and maximum times cost only a note on stderr; the report goes on without
    // those columns and the exit code is not affected.
    if (o.minmax && !viewer::ShowMinMaxColumns(m.Run, m.Tables, true, true))
        std::fprintf(stderr, "profiler report: this run was measured without minimum and maximum runtimes\n");
    return 0;
}

// The files asked for: history, CSV, the exports, the printed report; never over an existing
// file. 0, or 1 after a message on stderr.
int WriteFiles(const Options& o, const viewer::ViewerSession& m, const TableName& table, const viewer::GridModel& grid)
{
    // The files are written one after the other and the first failure ends the function. Files
    // written before it stay, so a repeated call can then be refused because they exist.
    if (!o.saveHistory.empty()) {
        // The extension is added before the check for an existing file, so the name tested is the
        // name written: "before" is checked and stored as "before.hst".
        const std::string name = viewer::WithDefaultExtension(o.saveHistory, ".hst");
        if (RefuseExistingFile(name))
            return 1;
        if (viewer::SaveHistory(m.Run, name) != 0) {
            // errno still has to be the one of the failed write, so no other call that might
            // change it belongs between the write and this message.
            std::fprintf(stderr, "profiler report: cannot write %s (%s)\n", name.c_str(), std::strerror(errno));
            return 1;
        }
    }
    if (!o.csv.empty()) {
        const std::string name = viewer::WithDefaultExtension(o.csv, ".csv");
        if (RefuseExistingFile(name))
            return 1;
        if (viewer::WriteCsv(grid, name) != 0) {
            std::fprintf(stderr, "profiler report: cannot write %s (%s)\n", name.c_str(), std::strerror(errno));
            return 1;
        }
    }
    if (const int rc = WriteExportFiles(m, table.name, grid, o.exports))
        return rc;
    if (!o.pdf.empty()) {
        // The never-called list has page -1 and no page to draw, so it is refused before a file
        // name is even looked at.
        if (table.page < 0) {
            std::fprintf(stderr, "profiler report: the never-called list has no printed report\n");
            return 1;
        }
        if (RefuseExistingFile(o.pdf))
            return 1;
        // The report is drawn completely in memory first. An empty result means that drawing
        // failed, and then no file is created.
        const std::string pdf = ReportPdfBytes(m, table.page, o.pdfColour);
        if (pdf.empty()) {
            std::fprintf(stderr, "profiler report: cannot draw the report for %s\n", o.pdf.c_str());
            return 1;
        }
        if (WriteNewFile(o.pdf, pdf) != 0)
            return 1;
    }
    return 0;
}

} // namespace

// Runs in fixed steps: parse, set the view options, load, arrange, write files, print. The options
// must precede the load and the sorting must precede the copy of the grid, since files and
// terminal output are both made from that copy.
int RunReportCommand(int argc, char** argv)
{
    Options o;
    const int parsed = ParseArgs(argc, argv, o);
    if (parsed >= 0)
        return parsed;
    viewer::ViewerSession m;
    SetViewOptions(o, m);
    // The order matters: tables can be arranged only after a successful load, and || skips
    // ArrangeTables when the load failed. Both have reported their errors themselves.
    if (LoadRun(o, m) != 0 || ArrangeTables(o, m) != 0)
        return 1;
    const TableName* table = nullptr;
    for (const TableName& t : kTables)
        if (o.table == t.name)
            table = &t;
    // Copied after ArrangeTables, so it has the requested order. A negative page has no entry in
    // Grids and must not be used as an index; its grid is built from the records instead.
    const viewer::GridModel grid = table->page < 0 ? NeverCalledGrid(m) : m.Tables.Grids[size_t(table->page)];
    // Files come before the printed report, so when one is refused or cannot be written, stdout
    // does not show a report that looks complete.
    if (const int rc = WriteFiles(o, m, *table, grid))
        return rc;

    std::printf("%s - run %d (runs %d..%d)  %s: %s\n", m.Options.ResultFileName.c_str(), m.Run.CurrentRun,
                m.Run.FirstRun, m.Run.LastRun, viewer::ViewText("RunComment", "Comment").c_str(), m.Run.Comment.c_str());
    PrintQualityNotes(m);
    // The call graph takes the place of the table on the terminal only; --csv and the other files
    // were made from the table chosen by --table.
    if (!o.callgraph.empty()) {
        const int rc = PrintCallGraph(m, o.callgraph);
        std::printf("%s\n", m.Texts.StatusLine.c_str());
        // A call graph that could not be printed decides the exit code itself; the regression
        // check runs only when it succeeded.
        return rc != 0 ? rc : PrintRegressionCheck(m, o.exports);
    }
    std::printf("%s\n", viewer::ViewText(table->tabKey, table->caption).c_str());
    // The marks are turned into text for this output alone; the files above were written from the
    // grid without them.
    std::fputs(viewer::GridAsText(WithMarkTexts(grid, m.Run.HistoryLoaded)).c_str(), stdout);
    std::printf("%s\n", m.Texts.StatusLine.c_str());
    // The check has the last word: its result is the exit code of an otherwise successful report.
    return PrintRegressionCheck(m, o.exports);
}
