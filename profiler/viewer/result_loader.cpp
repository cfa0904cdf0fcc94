#include "viewer/result_loader.h"

#include "formats/result_line.h"
#include "formats/run_header.h"
#include "platform/file_system.h"
#include "viewer/call_graph.h"
#include "viewer/emulation.h"
#include "viewer/history.h"
#include "viewer/line_file.h"
#include "viewer/load_failure.h"
#include "viewer/result_tables.h"
#include "viewer/run_quality.h"
#include "viewer/runtime_filter.h"
#include "viewer/viewer_texts.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace viewer {

namespace {

bool ParseInt64(std::string_view text, int64_t& value)
{
    // from_chars takes no leading plus, so it is dropped here for both paths.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    // Up to 18 digits cannot overflow; the common case of a result file, done without from_chars.
    if (text.size() <= 18) {
        int64_t v = 0;
        size_t i = text[0] == '-' ? 1 : 0;
        if (i == text.size())
            return false;
        for (; i < text.size(); ++i) {
            // Characters below '0' wrap round to huge unsigned values, so one comparison rejects
            // those on either side of the digits.
            const unsigned d = unsigned(text[i]) - '0';
            if (d > 9)
                return false;
            v = v * 10 + int64_t(d);
        }
        value = text[0] == '-' ? -v : v;
        return true;
    }
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

bool ParseDouble(std::string_view text, double& value)
{
    if (text.empty())
        return false;
    // from_chars expects a decimal point whatever the locale, and the whole field has to be used
    // up.
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

// Splits off the text before the next ";" of `rest`; false when there is no ";".
bool NextField(std::string_view& rest, std::string_view& field)
{
    const size_t semi = rest.find(';');
    if (semi == std::string_view::npos)
        return false;
    field = rest.substr(0, semi);
    rest.remove_prefix(semi + 1);
    return true;
}

std::string ThreadsMessage()
{
    return MsgText("VMsgBox1", "Your application seems to contain threads !") + "\r" +
           MsgText("VMsgBox2", "You need to check the option") + "\r\r" +
           MsgText("VMsgBox3", " \"Testee contains threads\"") + "\r\r" +
           MsgText("VMsgBox4", "to get correct results !!!");
}

std::string UndefinedMessage()
{
    static const char* const kLines[] = {"Undefined method found. This means that a profiled",
                                         "DCU- or PPU-file exists but the appropriate PAS- or INC-",
                                         "file was NOT processed at last profiler run !!!",
                                         "",
                                         "Possible reasons: file is missing, write-protected",
                                         "or excluded. Files that are to be excluded from",
                                         "measurement have to be cleaned before exclusion,",
                                         "otherwise the measurement results for other files",
                                         "or methods are missing !!!"};
    std::string text;
    int key = 1;
    for (int i = 0; i < 9; ++i) {
        if (i > 0)
            text += "\r";
        if (i == 3)
            continue; // the empty line has no key
        text += MsgText("Undef" + std::to_string(key++), kLines[i]);
    }
    return text;
}

void Fail(ViewerSession& m, LoadCode code)
{
    m.Texts.Status = LoadFailureStatus(code);
    if (code != kLoad64Bit) {
        m.Run.FirstRun = 1;
        m.Run.LastRun = 1;
    }
}

// "Error at file access" alone leaves the user guessing: the file and the reason go beside it.
void FileProblem(ViewerSession& m, const std::string& path, const std::string& why)
{
    m.Texts.Messages.push_back(path + ": " + why);
}

void ShowFileAccessError(ViewerSession& m)
{
    GridModel& g = m.Tables.Grids[kPageDetails];
    g.SetCell(kColUnit, 1, "Error");
    g.SetCell(kColClass, 1, "at file");
    g.SetCell(kColMethod, 1, "access");
}

// Step 1 of the pipeline: forget the previous run's texts, marks and values.
void ResetForLoad(ViewerSession& m, int32_t run, bool firstLoad)
{
    m.Texts.RunEditText = std::to_string(run);
    m.Run.ThreadsSeen = false;
    m.Run.StampMismatch = false;
    m.Texts.StampWarningDue = false;
    if (firstLoad) {
        m.Texts.ThreadsWarned = false;
        m.Texts.StampWarned = false;
        m.Texts.HistoryMismatchWarned = false;
    }
    m.Run.HistoryLoaded = false;
    m.Run.Quality = RunQuality();
    m.Texts.Messages.clear();
    m.Texts.Status = " Loading";
    m.Run.TotalRuntime = 0;
    GridModel& details = m.Tables.Grids[kPageDetails];
    for (int c : {kColMethod, kColAvgRT, kColAvgRTChild})
        details.ClearMarksOfColumn(c);
    details.ClearAll();
    m.Tables.DetailsRows.clear();
    const int rows = std::min(details.RowCount() - 1, m.Run.TableSize());
    for (int i = 1; i <= rows; ++i)
        ClearFigures(m.Run.Rec(i));
    ClearSmallTables(m.Tables);
}

// B: finds the run's header line; returns kLoadOk or a failure code.
LoadCode ReadRunHeader(ViewerSession& m, LineFile& tx2, int32_t& run, bool goingBack)
{
    int64_t want = run;
    int64_t seen = -99;
    std::string_view line;
    while (seen != want) {
        if (!tx2.ReadLine(line) || line.size() < 8)
            return kLoadFileEmpty;
        const size_t semi = line.find(';');
        std::string_view field = line.substr(0, semi);
        // The markers belong to their own run: a skipped line's markers say nothing about the
        // run shown.
        bool stampMarker = false;
        bool threadsMarker = false;
        while (!field.empty() &&
               (field.front() == formats::kStampMismatchMarker || field.front() == formats::kThreadsMarker)) {
            if (field.front() == formats::kStampMismatchMarker)
                stampMarker = true;
            else
                threadsMarker = true;
            field.remove_prefix(1);
            field = field.substr(0, 20);
        }
        if (!ParseInt64(field, seen))
            return kLoadOldVersion;
        if (seen > m.Run.LastRun)
            m.Run.LastRun = int32_t(seen);
        if (seen < want)
            continue;
        if (seen > want) {
            // Going back past the first run would search forever: take the first run then.
            if (goingBack && want > 1) {
                --want;
                m.Texts.RunEditText = std::to_string(want);
                tx2.Rewind();
                seen = -99;
                continue;
            }
            want = seen;
            m.Texts.RunEditText = std::to_string(want);
        }
        run = int32_t(want);
        // The accepted line.
        if (stampMarker) {
            m.Run.StampMismatch = true;
            m.Texts.DetailsLabel =
                ViewText("LabDetails2",
                         "Un-equal time stamps in the calls to the profiler API ! Results might be wrong !");
            m.Texts.DetailsLabelWarning = true;
        }
        m.Run.ThreadsSeen = threadsMarker;
        if (m.Run.ThreadsSeen && !m.Texts.ThreadsWarned) {
            m.Texts.ThreadsWarned = true;
            m.Texts.Messages.push_back(ThreadsMessage());
        }
        if (m.Run.StampMismatch && !m.Texts.StampWarned) {
            m.Texts.StampWarned = true;
            m.Texts.StampWarningDue = m.Options.TimeStampWarningEnabled;
        }
        // The 64-bit runtime leaves fields empty, also the one right after the run number.
        if (semi != std::string_view::npos && line.substr(semi).find(";;") != std::string_view::npos)
            return kLoad64Bit;
        std::string_view rest = semi == std::string_view::npos ? std::string_view() : line.substr(semi + 1);
        std::string_view mhz, minmax, callgraph;
        int64_t clock = 0;
        if (!NextField(rest, mhz) || !ParseInt64(mhz, clock))
            return kLoadOldVersion;
        m.Run.MeasuredMHz = double(clock);
        m.Run.ClockMHz = double(clock);
        if (clock <= 0 && m.Options.EmulatedMHz == 0 && !m.Run.CyclesMode) {
            // No clock rate was measured: any time would be cycles divided by a guess.
            m.Run.CyclesMode = true;
            m.Run.CyclesSuffix = "CPU-cycles ";
            m.Texts.Messages.push_back(MsgText("NoClockRate", "The run has no clock rate (0 MHz):") + "\r" +
                                       MsgText("NoClockRate2", "its times are shown in CPU cycles."));
        }
        char cpu[64];
        std::snprintf(cpu, sizeof cpu, "%4lld", static_cast<long long>(clock));
        m.Run.CpuInfoText = std::string("  CPU: ") + cpu + " MHz ";
        if (m.Options.Emulating()) {
            const double shown = m.Options.EmulatedMHz != 0 ? m.Options.EmulatedMHz : m.Run.MeasuredMHz;
            m.Run.CpuInfoText += "(emulating " + std::to_string(std::llround(shown)) + " MHz) ";
        }
        m.Run.CpuInfoText += "/";
        if (!NextField(rest, minmax) || (minmax != formats::kMinMaxOn && minmax != formats::kMinMaxOff))
            return kLoadOldVersion;
        m.Run.MinMaxAvailable = minmax == formats::kMinMaxOn;
        if (!NextField(rest, callgraph) || (callgraph != formats::kCallGraphOn && callgraph != formats::kCallGraphOff))
            return kLoadOldVersion;
        m.Run.CallGraphPresent = callgraph == formats::kCallGraphOn;
        m.Run.Comment = rest.empty() ? std::string("-") : std::string(rest);
        return kLoadOk;
    }
    return kLoadOk;
}

// The whole-number fields of a result line: calls and the runtimes, after the percentage.
constexpr int kFirstWhole = formats::kFieldCalls;
constexpr int kWholeFields = formats::kFieldTotalSum - kFirstWhole + 1;

// A whole number followed by ";" at the front of `rest` (the caller and callee groups make up most
// of a result file, so they are read in one pass instead of splitting first).
// The value of eight digit bytes (0..9 each), the first byte the most significant digit.
uint64_t EightDigits(uint64_t t)
{
    t = (t * 10) + (t >> 8);
    return (((t & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((t >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
           32;
}

// Reads through a pointer of its own and leaves `rest` alone until the number is accepted, so the
// general path can start again from the same place.
bool NextInt(std::string_view& rest, int64_t& value)
{
    const char* p = rest.data();
    const char* const end = p + rest.size();
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    const char* const digits = p;
    uint64_t v = 0;
    // Eight bytes at a time while they are there; up to 16 digits this way.
    static const uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    bool done = false;
    for (int round = 0; round < 2 && !done && end - p >= 8; ++round) {
        uint64_t chunk;
        // memcpy allows any alignment. The arithmetic needs the first character in the lowest
        // byte, which is the little-endian order.
        std::memcpy(&chunk, p, 8);
        // Digits become 0..9. Adding 0x76 takes 9 to 0x7F but 10 to 0x80, so the high bit tells
        // them apart; characters below '0' already have it set by the subtraction.
        const uint64_t t = chunk - 0x3030303030303030ull;
        // High bit of every byte that is not a digit; bytes after the first one may be off by a
        // borrow or a carry, which does not matter.
        const uint64_t nonDigit = (t | (t + 0x7676767676767676ull)) & 0x8080808080808080ull;
        if (nonDigit == 0) {
            v = v * 100000000ull + EightDigits(t);
            p += 8;
            continue;
        }
        // The lowest marked byte gives the number of digits before it: in 123;4567 the length is
        // 3. The shift by 40 bits then moves 1, 2 and 3 to the last three places with zeros before
        // them, so EightDigits yields 123. Length 0 is left out because a shift by 64 bits is
        // undefined.
        const int len = __builtin_ctzll(nonDigit) / 8;
        if (len > 0)
            v = v * kPow10[len] + EightDigits(t << (8 * (8 - len)));
        p += len;
        done = true;
    }
    // Takes over near the end of the line and after 16 digits. An over-long number may wrap here,
    // but its length sends it to the general path.
    if (!done)
        while (p < end && static_cast<unsigned char>(*p - '0') <= 9) {
            v = v * 10 + uint64_t(*p - '0');
            ++p;
        }
    if (p == end || *p != ';' || p - digits > 18) {
        // Not the plain number of a result file: the general path decides.
        std::string_view field;
        return NextField(rest, field) && ParseInt64(field, value);
    }
    if (p == digits)
        return false;
    value = negative ? -int64_t(v) : int64_t(v);
    rest.remove_prefix(size_t(p - rest.data()) + 1);
    return true;
}

// The caller or callee list of a result line: count, then count groups of three fields.
LoadCode ReadEntries(std::string_view& rest, int32_t& count, std::array<CallGraphEntry, kCallGraphEntries>& entries)
{
    int64_t n = 0;
    if (!NextInt(rest, n))
        return kLoadFileAccess;
    if (n < 0 || n > kCallGraphEntries)
        return kLoadMalformed;
    count = int32_t(n);
    for (int e = 0; e < count; ++e) {
        int64_t ref = 0, calls = 0, time = 0;
        if (!NextInt(rest, ref) || !NextInt(rest, calls) || !NextInt(rest, time))
            return kLoadFileAccess;
        entries[size_t(e)] = {int32_t(ref), calls, time};
    }
    return kLoadOk;
}

// What a method line was: a method of the run asked for (read into its record), a line of another
// run the headers name (skipped), or of a run beyond the last one known (the run is complete).
enum class LineKind { Method, OtherRun, RunComplete };

// One method line into record i: kLoadOk with `kind` set, or a failure code.
LoadCode ReadMethodLine(ViewerSession& m, std::string_view line, int i, int32_t run, bool& undefinedShown, LineKind& kind)
{
    kind = LineKind::Method;
    int separators = 0;
    // Every field up to the percentage incl. child methods has begun.
    constexpr int kLeastSeparators = formats::kFieldTotalPercent;
    for (size_t at = 0; separators < kLeastSeparators && at < line.size(); ++at)
        separators += line[at] == formats::kFieldSeparator;
    if (separators < kLeastSeparators || line.size() < 25)
        return kLoadFileAccess;
    std::string_view rest = line;
    std::string_view field;
    NextField(rest, field);
    const bool startPoint = !field.empty() && field.front() == formats::kStartPointMarker;
    for (char c : {'+', '-', '+', '-'})
        if (!field.empty() && field.front() == c)
            field.remove_prefix(1);
    int64_t number = 0;
    if (!ParseInt64(field, number))
        return kLoadFileAccess;
    if (number != 0) {
        if (m.Run.FirstRun == 0 && number > 0)
            m.Run.FirstRun = m.Run.CurrentRun;
        if (number != run) {
            kind = number <= m.Run.LastRun ? LineKind::OtherRun : LineKind::RunComplete;
            if (kind == LineKind::RunComplete)
                m.Run.LastRun = int32_t(number);
            return kLoadOk;
        }
        m.Run.RunField = std::string(field);
    }
    MethodRecord& r = m.Run.Rec(i);
    ResetRecord(r);
    r.StartPoint = startPoint;
    r.Measured = true;
    std::string_view unit, cls, method;
    NextField(rest, unit);
    NextField(rest, cls);
    NextField(rest, method);
    r.Unit = unit;
    r.Class = cls;
    r.Method = method;
    if (!NextField(rest, field) || !ParseDouble(field, r.Percent))
        return kLoadFileAccess;
    int64_t whole[kWholeFields];
    for (int k = 0; k < kWholeFields; ++k) {
        if (!NextInt(rest, whole[k]))
            return kLoadFileAccess;
        if (whole[k] < 0)
            return kLoadMalformed; // the runtime writes calls and times as absolute values
        if (k + kFirstWhole == formats::kFieldOwnSum &&
            __builtin_add_overflow(m.Run.TotalRuntime, whole[k], &m.Run.TotalRuntime))
            return kLoadSumOverflow;
    }
    if (!NextField(rest, field) || !ParseDouble(field, r.PercentChild))
        return kLoadFileAccess;
    auto at = [&whole](formats::ResultField f) { return whole[f - kFirstWhole]; };
    auto runtimes = [&at](formats::ResultField min, formats::ResultField avg, formats::ResultField max,
                          formats::ResultField sum) {
        return Runtimes{double(at(min)), double(at(avg)), double(at(max)), double(at(sum))};
    };
    r.Calls = at(formats::kFieldCalls);
    r.RTSum = at(formats::kFieldOwnSum);
    r.RTSumChild = at(formats::kFieldTotalSum);
    r.Own = runtimes(formats::kFieldOwnMin, formats::kFieldOwnAvg, formats::kFieldOwnMax, formats::kFieldOwnSum);
    r.Child =
        runtimes(formats::kFieldTotalMin, formats::kFieldTotalAvg, formats::kFieldTotalMax, formats::kFieldTotalSum);
    // Call-graph fields.
    if (!NextField(rest, field))
        return kLoadOldVersion;
    if (!field.empty() && field.front() == formats::kRecursionMarker) {
        r.Recursive = 1;
        field.remove_prefix(1);
    }
    int64_t proc = 0;
    if (!ParseInt64(field, proc))
        return kLoadFileAccess;
    if (proc < 0)
        return kLoadNegativeProcedure;
    r.ProcNumber = int32_t(proc);
    if (const LoadCode code = ReadEntries(rest, r.CallerCount, r.Callers))
        return code;
    if (const LoadCode code = ReadEntries(rest, r.CalleeCount, r.Callees))
        return code;
    if (!rest.empty())
        return kLoadFileAccess; // the runtime ends the line with the last group's ";"
    r.SortKey = MakeSortKey(r.Unit, r.Class, r.Method);
    if (!undefinedShown && r.Unit == "method" && r.Class == "name" && r.Method.compare(0, 9, "undefined") == 0) {
        undefinedShown = true;
        m.Texts.Messages.push_back(UndefinedMessage());
    }
    // More precise than the file's rounded average; the average incl. child keeps the file's.
    if (!m.Run.CyclesMode && r.Calls != 0)
        r.Own.Avg = r.Own.Sum / double(r.Calls);
    return kLoadOk;
}

// C: the run's method lines.
LoadCode ReadMethodLines(ViewerSession& m, LineFile& txt, int32_t run)
{
    m.Run.MethodCount = 0;
    // A result line has at least 25 characters: enough room for every line of the file.
    m.Run.ReserveRecords(int(std::min<uint64_t>(txt.Size() / 25 + 1, uint64_t(kMaxMethods))));
    int i = 1;
    bool undefinedShown = false;
    std::string_view line;
    int lineNumber = 0;
    // A line that cannot be read is named, so that a cut or hand-made file is never shown as if
    // its numbers added up.
    auto problem = [&](const std::string& what) {
        m.Texts.Messages.push_back(m.Options.ResultFileName + ", line " + std::to_string(lineNumber) + ": " + what);
    };
    while (txt.ReadLine(line)) {
        ++lineNumber;
        if (line.empty())
            break;
        if (!txt.LineEnded()) {
            problem("the line is cut off (was the testee stopped while it wrote its results?)");
            return kLoadFileAccess;
        }
        if (i > kMaxMethods) {
            problem("more than " + std::to_string(kMaxMethods) + " methods, the most that the viewer loads");
            return kLoadFileAccess;
        }
        m.Run.EnsureRecords(i);
        LineKind kind = LineKind::Method;
        const LoadCode code = line.size() < 11 ? kLoadFileAccess : ReadMethodLine(m, line, i, run, undefinedShown, kind);
        if (code == kLoadOk && kind == LineKind::OtherRun)
            continue;
        if (code == kLoadOk && kind == LineKind::RunComplete)
            break;
        if (code == kLoadSumOverflow) {
            problem("the runtimes add up beyond the largest number of cycles");
            return kLoadFileAccess;
        }
        if (code == kLoadFileAccess || code == kLoadMalformed)
            problem("fields are missing or not the numbers a result line holds");
        if (code < 0)
            return code;
        ++i;
        ++m.Run.MethodCount;
    }
    return kLoadOk;
}

// The routine that every instrumented program gets from the interface unit (Chronint, Chronintc
// or Chronintf) for the class library's message loop: not a method of the user's program, so a
// program without that loop must not show it as never called.
bool IsInterfaceUnitRoutine(std::string_view unit, std::string_view cls, std::string_view method)
{
    return (unit == "Chronint" || unit == "Chronintc" || unit == "Chronintf") && cls == "Application" &&
           method == "Process/HandleMessages";
}

// D: the never-called methods follow the measured ones.
void ReadNeverCalled(ViewerSession& m)
{
    m.Run.NeverCalledCount = 0;
    LineFile nev;
    const std::string& name = m.Options.ResultFileName;
    if (name.size() < 3 || !nev.Open(name.substr(0, name.size() - 3) + "nev"))
        return;
    m.Texts.Status = "Preparing tables ...";
    std::string_view line;
    while (nev.ReadLine(line) && !line.empty()) {
        const int i = m.Run.MethodCount + m.Run.NeverCalledCount + 1;
        if (i > kMaxMethods)
            break;
        m.Run.EnsureRecords(i);
        MethodRecord& r = m.Run.Rec(i);
        ResetRecord(r);
        std::string_view rest = line, unit, cls;
        const bool split = NextField(rest, unit) && NextField(rest, cls);
        if (split && IsInterfaceUnitRoutine(unit, cls, rest))
            continue;
        if (split) {
            r.Unit = unit;
            r.Class = cls;
            r.Method = rest;
        } else {
            r.Unit = line;
        }
        r.SortKey = MakeSortKey(r.Unit, r.Class, r.Method);
        ++m.Run.NeverCalledCount;
    }
    if (m.Run.NeverCalledCount > 0) {
        m.Texts.Status = "Sorting ...";
        m.Run.NotCalledAvailable = true;
        SortByKey(m.Run, m.Run.MethodCount + 1, m.Run.MethodCount + m.Run.NeverCalledCount);
    }
}

} // namespace

LoadCode LoadRun(ViewerSession& m, int32_t& run, bool cyclesMode, bool firstLoad, bool goingBack)
{
    m.Run.CyclesMode = cyclesMode;
    m.Run.CyclesSuffix = cyclesMode ? "CPU-cycles " : "";
    ResetForLoad(m, run, firstLoad);
    const std::string& name = m.Options.ResultFileName;
    if (name.size() < 3) {
        Fail(m, kLoadFileAccess);
        return kLoadFileAccess;
    }
    const std::string stem = name.substr(0, name.size() - 1);

    LineFile tx2;
    if (!tx2.Open(stem + "2")) {
        FileProblem(m, stem + "2", tx2.Problem());
        Fail(m, kLoadFileAccess);
        return kLoadFileAccess;
    }
    if (tx2.Size() < 10) {
        Fail(m, kLoadFileEmpty);
        return kLoadFileEmpty;
    }
    if (!platform::FileExists(stem + "3")) {
        Fail(m, kLoadOldVersion);
        m.Texts.Status = " Error, result file from Tempograf version < 13.0";
        return kLoadFileAccess;
    }
    m.Texts.ResetDetailsLabel();

    if (const LoadCode code = ReadRunHeader(m, tx2, run, goingBack)) {
        Fail(m, code);
        return code;
    }
    m.Run.CurrentRun = run;
    m.Run.Quality = ReadRunQuality(RunQualityFileOf(name), run);
    if (m.Run.Quality.Known && formats::WaitWarningDue(m.Run.Quality) && !m.Texts.DetailsLabelWarning) {
        m.Texts.DetailsLabel = WaitText(m.Run.Quality, m.Format());
        m.Texts.DetailsLabelWarning = true;
    }
    std::string_view line;
    while (tx2.ReadLine(line)) {
        std::string_view field = line.substr(0, line.find(';'));
        while (!field.empty() && (field.front() == '+' || field.front() == '-'))
            field.remove_prefix(1);
        int64_t seen = 0;
        if (ParseInt64(field, seen) && seen > m.Run.LastRun)
            m.Run.LastRun = int32_t(seen);
    }

    LineFile txt;
    if (!txt.Open(name)) {
        FileProblem(m, name, txt.Problem());
        Fail(m, kLoadFileAccess);
        return kLoadFileAccess;
    }
    if (const LoadCode code = ReadMethodLines(m, txt, run)) {
        if (code == kLoadFileAccess)
            ShowFileAccessError(m);
        Fail(m, code);
        return code;
    }

    if (m.Options.Emulating())
        ApplyEmulation(m.Run, m.Options);
    m.ResetDisplayOrder();

    if (m.Run.MethodCount >= 1 && !m.Options.Emulating() && m.Options.CompareHistory &&
        platform::FileExists(m.Options.HistoryFileName)) {
        m.Texts.Status = " Retrieving history data";
        if (ReadHistory(m.Run, m.Options, m.Texts) != 0) {
            m.Run.HistoryLoaded = false;
            ShowFileAccessError(m);
            Fail(m, kLoadHistory);
            return kLoadHistory;
        }
    }

    const ValueFormat f = m.Format();
    const std::string totalRt = ViewText("TotalRT", "Total RT");
    if (m.Run.MethodCount >= 1) {
        m.Texts.Status = " Sorting";
        SortByKey(m.Run, 1, m.Run.MethodCount);
        BuildUnitAndClassTables(m.Run, m.Tables, f);
        BuildTopTables(m.Run, m.Tables, f);
    } else {
        m.Texts.StatusLine = m.Run.CpuInfoText + " " + totalRt + " = 0 / " + m.Run.CyclesSuffix;
        m.Texts.Status = m.Texts.StatusLine;
    }
    RuntimeFilter(m.Run, m.Options, m.Texts);
    BuildDetailsTable(m.Run, m.Tables, f);
    m.Texts.StatusLine = m.Run.CpuInfoText + " " + totalRt + ": " + FormatTime(double(m.Run.TotalRuntime), f) + " " +
                         m.Run.CyclesSuffix;
    for (const std::string& note :
         {CorrectionText(m.Run.Quality, double(m.Run.TotalRuntime), f), WaitText(m.Run.Quality, f)})
        if (!note.empty())
            m.Texts.StatusLine += " / " + note;
    ReadNeverCalled(m);
    BuildStartPoints(m.Run, m.Tables);
    if (m.Run.MethodCount >= 1)
        m.Texts.Status = "Preparing call graph ...";
    PrepareCallGraphIndex(m.Run);
    m.ResetDisplayOrder();
    m.Texts.Status = m.Texts.StatusLine;
    return kLoadOk;
}

} // namespace viewer
