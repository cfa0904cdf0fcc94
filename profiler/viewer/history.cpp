/*
 * Saves a run's per-method totals as comma-separated lines, reads such a file back and rates each
 * method against it. ReadHistory first gives every record neutral history figures, then overwrites
 * those whose names occur in the file, and finally calls CompareWithHistory, which relies on these
 * fields being filled. HistoryPopupTexts later formats the stored history figures for one grid
 * row.
 */
#include "viewer/history.h"

#include "platform/file_system.h"
#include "platform/safe_rewrite.h"
#include "platform/utf8_line_file.h"

#include <cerrno>

#include "viewer/load_failure.h"
#include "viewer/viewer_texts.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace viewer {

namespace {

// Succeeds only if the whole text is one number in range: "12x", an empty text and an overflowing
// value all fail. from_chars takes a minus sign but no plus, so one leading plus is removed first.
bool ParseInt64(std::string_view text, int64_t& value)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() && !text.empty();
}

// The NUL separators keep different splits apart: unit "ab" with class "c" does not give the same
// key as unit "a" with class "bc".
std::string Key(const std::string& unit, const std::string& cls, const std::string& method)
{
    std::string k = unit;
    k += '\0';
    k += cls;
    k += '\0';
    k += method;
    return k;
}

} // namespace

std::string WithDefaultExtension(const std::string& name, const std::string& extension)
{
    // Both sides are upper-cased, so "run.HST" with ".hst" matches at 3, 3 + 4 equals the length
    // 7, and the name stays as it is.
    const size_t at = UpperCase(name).find(UpperCase(extension));
    if (at != std::string::npos && at + extension.size() == name.size())
        return name;
    return name + extension;
}

int SaveHistory(const LoadedRun& run, const std::string& path, bool replace)
{
    std::string text;
    for (int i = 1; i <= run.MethodCount; ++i) {
        const MethodRecord& r = run.Rec(i);
        text += r.Unit + "," + r.Class + "," + r.Method + "," + std::to_string(r.Calls) + "," +
                std::to_string(r.RTSum) + "," + std::to_string(r.RTSumChild) + "\r\n";
    }
    if (replace)
        return platform::ReplaceFileAtomically(path, text) ? 0 : -1;
    // A new file only: a history file never replaces one or writes through a symbolic link.
    if (const int err = platform::CreateNewFile(path, text); err != 0) {
        errno = err;
        return -1;
    }
    return 0;
}

int ReadHistory(LoadedRun& run, const ViewOptions& options, StatusTexts& texts)
{
    // Copying the run's own figures makes a method without a history line compare as equal, so it
    // ends up unchanged. This happens before the file is opened, so the records hold these
    // defaults even when reading fails.
    for (int i = 1; i <= run.MethodCount; ++i) {
        MethodRecord& r = run.Rec(i);
        r.HistCalls = r.Calls;
        r.HistRTSum = r.RTSum;
        r.HistRTSumChild = r.RTSumChild;
        r.AvgChange = 0;
        r.AvgChangeChild = 0;
        r.InHistory = 0;
    }
    run.HistoryTotalRuntime = 0;
    platform::Utf8LineFile in(options.HistoryFileName, false, false);
    if (in.GetStatus() != platform::Utf8LineFile::kGood)
        return kLoadFileAccess;
    // The first record of each name, as a front-to-back search would find it.
    std::unordered_map<std::string, int> index;
    index.reserve(size_t(run.MethodCount) * 2);
    // Runs backwards so that the lowest record number is stored last and wins: if records 4 and 9
    // share their names, the index holds 4.
    for (int i = run.MethodCount; i >= 1; --i) {
        const MethodRecord& r = run.Rec(i);
        index[Key(r.Unit, r.Class, r.Method)] = i;
    }
    int lines = 0, matched = 0;
    while (!in.AtEnd()) {
        const std::string line = in.ReadLine();
        ++lines;
        std::string_view fields[6];
        size_t start = 0;
        // Five fields must end in a comma and the rest of the line is the sixth. A further comma
        // lands in that last field, where ParseInt64 rejects it. The views point into the line, so
        // they are valid for this pass of the loop only.
        for (int f = 0; f < 5; ++f) {
            const size_t comma = line.find(',', start);
            if (comma == std::string::npos)
                return kLoadHistory;
            fields[f] = std::string_view(line).substr(start, comma - start);
            start = comma + 1;
        }
        fields[5] = std::string_view(line).substr(start);
        int64_t calls = 0, sum = 0, sumChild = 0;
        if (!ParseInt64(fields[3], calls) || !ParseInt64(fields[4], sum) || !ParseInt64(fields[5], sumChild))
            return kLoadHistory;
        // Added before the lookup, so the total also covers methods that this run no longer has.
        run.HistoryTotalRuntime += sum;
        const auto it = index.find(Key(std::string(fields[0]), std::string(fields[1]), std::string(fields[2])));
        if (it == index.end())
            continue;
        MethodRecord& r = run.Rec(it->second);
        r.HistRTSum = sum;
        r.HistCalls = calls;
        r.HistRTSumChild = sumChild;
        r.InHistory = 1;
        ++matched;
    }
    // A file that yields no lines is not a mismatch; it goes on as a loaded history with a total
    // of 0.
    if (lines > 0 && matched == 0) {
        // Not one name in common: the file belongs to another program, and every method would
        // show as new. Say so instead of comparing.
        run.HistoryTotalRuntime = 0;
        if (!texts.HistoryMismatchWarned)
            texts.Messages.push_back(
                ViewText("HistOther1", "The history file holds no method of this run,") + "\r" + options.HistoryFileName +
                "\r" + ViewText("HistOther2", "is it from another program? The run is shown without comparison."));
        texts.HistoryMismatchWarned = true;
        return 0;
    }
    run.HistoryLoaded = true;
    CompareWithHistory(run);
    return 0;
}

// Scales the history average to the present number of calls and marks a method only if the
// difference exceeds one percent of the run's total: 0 faster, 1 slower, 2 unchanged. With a total
// of 100000 the limit is 1000; a history of 10 calls and 5000 cycles predicts 10000 for 20 calls,
// so a measured 12000 gives d = -2000 and mark 1.
void CompareWithHistory(LoadedRun& run)
{
    double limit = double(run.TotalRuntime) / 100.0;
    if (limit == 0)
        limit = 1;
    for (int i = 1; i <= run.MethodCount; ++i) {
        MethodRecord& r = run.Rec(i);
        r.ChangeMark = 2;
        r.ChangeMarkChild = 2;
        // A history line without calls gives no average to compare with.
        if (r.HistCalls == 0)
            continue;
        if (r.HistRTSum != r.RTSum) {
            const double expected = double(r.HistRTSum) / double(r.HistCalls) * double(r.Calls);
            const double d = expected - double(r.RTSum);
            if (std::fabs(d) > limit)
                r.ChangeMark = d >= 0 ? 0 : 1;
            // Set whenever the sums differ, even within the limit, and without a sign; the
            // direction is in the mark alone.
            r.AvgChange = std::fabs(r.Own.Avg - std::nearbyint(double(r.HistRTSum) / double(r.HistCalls)));
        }
        if (r.HistRTSumChild != r.RTSumChild) {
            const double expected = double(r.HistRTSumChild) / double(r.HistCalls) * double(r.Calls);
            const double d = expected - double(r.RTSumChild);
            if (std::fabs(d) > limit)
                r.ChangeMarkChild = d >= 0 ? 0 : 1;
            r.AvgChangeChild = std::fabs(r.Child.Avg - std::nearbyint(double(r.HistRTSumChild) / double(r.HistCalls)));
        }
    }
}

HistoryPopup HistoryPopupTexts(const LoadedRun& run, const ViewOptions& options, const GridModel& grid, int row)
{
    HistoryPopup p;
    if (grid.Cell(kColRun, row).empty() || run.MethodCount == 0)
        return p;
    p.Visible = true;
    p.Own = "---";
    p.Child = "---";
    const int r = FindMethodRecord(run, grid.Cell(kColUnit, row), grid.Cell(kColClass, row), grid.Cell(kColMethod, row));
    if (r == kNoRecord) {
        // InHistory must be tested as well as the call count: ReadHistory fills the history fields
        // with the run's own figures by default, and these would otherwise appear as history
        // averages.
        p.Own = p.Child = "???";
    } else if (run.Rec(r).InHistory && run.Rec(r).HistCalls != 0) {
        const MethodRecord& d = run.Rec(r);
        const ValueFormat f = FormatOf(run, options);
        p.Own = FormatTime(double(d.HistRTSum) / double(d.HistCalls), f);
        p.Child = FormatTime(double(d.HistRTSumChild) / double(d.HistCalls), f);
    }
    return p;
}

} // namespace viewer
