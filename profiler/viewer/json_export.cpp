/*
 * Turns one grid page and its run into a single JSON document. ReportJson indexes the records by
 * name, then has PageWriter write the run header, the optional comparison and regression parts and
 * one object per usable row, and ends with the calling contexts. All parts share one JsonWriter,
 * so the order of the calls is the order of the output. The grid supplies only row order and
 * names; the figures come from the records, not from the formatted cell texts.
 */
#include "viewer/json_export.h"

#include "viewer/context_exports.h"
#include "viewer/json_writer.h"
#include "viewer/result_tables.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace viewer {

namespace {

// Uses the mark values that CompareWithHistory sets; its 2 falls through to "unchanged".
const char* MarkName(uint8_t mark) { return mark == 0 ? "faster" : mark == 1 ? "slower" : "unchanged"; }

std::string GroupKey(const MethodRecord& r, bool units) { return units ? UnitGroupKey(r) : ClassGroupKey(r); }

// Records and grid rows must both build their keys here, or the lookup in ReportJson finds
// nothing.
std::string NameKey(const std::string& unit, const std::string& cls, const std::string& method)
{
    return unit + '\0' + cls + '\0' + method;
}

class PageWriter {
public:
    PageWriter(const LoadedRun& run, const ViewOptions& options, JsonWriter& j)
        : run_(run), options_(options), j_(j), perSecond_(FormatOf(run, options).ClockMHz * 1e6)
    {
    }

    // Only the cycle field is rounded to a whole number; the seconds come from the unrounded
    // value.
    void Cycles(const std::string& name, double cycles)
    {
        j_.Key(name + "_cycles").Int(int64_t(std::llround(cycles)));
        j_.Key(name + "_seconds").Number(cycles / perSecond_);
    }
    // For values that need not be whole, such as an average of 10 cycles over 4 calls, which stays
    // 2.5.
    void FractionalCycles(const std::string& name, double cycles)
    {
        j_.Key(name + "_cycles").Number(cycles);
        j_.Key(name + "_seconds").Number(cycles / perSecond_);
    }
    // Writes the same two field names as Cycles, so a reader finds them whether or not there is a
    // value.
    void NoCycles(const std::string& name)
    {
        j_.Key(name + "_cycles").Null();
        j_.Key(name + "_seconds").Null();
    }
    void Names(const std::string& unit, const std::string& cls, const std::string& method)
    {
        j_.Key("unit").String(unit);
        j_.Key("class");
        if (cls == "---")
            j_.Null();
        else
            j_.String(cls);
        j_.Key("method").String(method);
    }

    // Own or incl. child figures of a record.
    void Times(const MethodRecord& r, const char* which, const Runtimes& t, double percent)
    {
        j_.Key(which).BeginObject();
        j_.Key("percent").Number(percent);
        Cycles("sum", t.Sum);
        // The average is computed from the sum and the calls; a method without calls gets 0
        // instead of a division by zero.
        FractionalCycles("avg", r.Calls != 0 ? t.Sum / double(r.Calls) : 0.0);
        if (run_.MinMaxAvailable) {
            Cycles("min", t.Min);
            Cycles("max", t.Max);
        } else {
            NoCycles("min");
            NoCycles("max");
        }
        j_.EndObject();
    }

    void Change(const MethodRecord& r)
    {
        j_.Key("change").BeginObject();
        j_.Key("in_history").Bool(r.InHistory);
        // Without a history line the Hist fields hold copies of this run's figures, set by
        // ReadHistory, so null is written rather than passing them off as history.
        if (r.InHistory) {
            j_.Key("history_calls").Int(r.HistCalls);
            Cycles("history_own_sum", double(r.HistRTSum));
            Cycles("history_incl_sum", double(r.HistRTSumChild));
        } else {
            j_.Key("history_calls").Null();
            NoCycles("history_own_sum");
            NoCycles("history_incl_sum");
        }
        const int64_t own = OwnRuntimeGrowth(r);
        Cycles("own", double(own));
        // A share of the whole history run, not of the method's own time: a growth of 500 cycles
        // against a history total of 20000 gives 2.5.
        j_.Key("own_percent_of_history_total")
            .Number(run_.HistoryTotalRuntime > 0 ? double(own) * 100.0 / double(run_.HistoryTotalRuntime) : 0.0);
        Cycles("incl", double(InclRuntimeGrowth(r)));
        j_.Key("own_mark").String(MarkName(r.ChangeMark));
        j_.Key("incl_mark").String(MarkName(r.ChangeMarkChild));
        j_.EndObject();
    }

    void Method(int row, const MethodRecord& r)
    {
        j_.BeginObject();
        j_.Key("row").Int(row);
        Names(r.Unit, r.Class, r.Method);
        j_.Key("procedure").Int(r.ProcNumber);
        j_.Key("calls").Int(r.Calls);
        Times(r, "own", r.Own, r.Percent);
        Times(r, "incl", r.Child, r.PercentChild);
        j_.Key("recursive").Bool(r.Recursive);
        j_.Key("start_point").Bool(r.StartPoint);
        // The "change" object is left out altogether when no history is loaded, so its absence
        // differs from a method that is merely not in the history.
        if (run_.HistoryLoaded)
            Change(r);
        j_.EndObject();
    }

    // The leader lends only its names; the sum is that of the whole group and has to be worked out
    // by the caller.
    void Group(int row, const MethodRecord& leader, double sum)
    {
        j_.BeginObject();
        j_.Key("row").Int(row);
        Names(leader.Unit, leader.Class, leader.Method);
        Cycles("sum", sum);
        j_.Key("percent").Number(run_.TotalRuntime != 0 ? sum * 100.0 / double(run_.TotalRuntime) : 0.0);
        j_.EndObject();
    }

    void NameOnly(int row, const GridModel& g)
    {
        j_.BeginObject();
        j_.Key("row").Int(row);
        Names(g.Cell(kNameUnit, row), g.Cell(kNameClass, row), g.Cell(kNameMethod, row));
        j_.EndObject();
    }

    void Header(const std::string& table)
    {
        j_.Key("tempograf_report").Int(1);
        j_.Key("result_file").String(options_.ResultFileName);
        j_.Key("run").BeginObject();
        j_.Key("number").Int(run_.CurrentRun);
        j_.Key("first").Int(run_.FirstRun);
        j_.Key("last").Int(run_.LastRun);
        // A comment of "-" is written as an empty string.
        j_.Key("comment").String(run_.Comment == "-" ? std::string() : run_.Comment);
        j_.Key("minmax").Bool(run_.MinMaxAvailable);
        j_.Key("call_graph").Bool(run_.CallGraphPresent);
        j_.Key("threads_detected").Bool(run_.ThreadsSeen);
        j_.Key("stamp_mismatch").Bool(run_.StampMismatch);
        j_.EndObject();
        // This is the rate behind every seconds field of the page, as the constructor takes it
        // from the same FormatOf call; the measured rate below is given for information and enters
        // no conversion here.
        j_.Key("clock_mhz").Number(FormatOf(run_, options_).ClockMHz);
        j_.Key("measured_mhz").Number(run_.MeasuredMHz);
        j_.Key("emulated").Bool(options_.EmulatedIndex != 0 || options_.EmulatedMHz != 0);
        j_.Key("total").BeginObject();
        Cycles("runtime", double(run_.TotalRuntime));
        j_.EndObject();
        j_.Key("methods").Int(run_.MethodCount);
        j_.Key("never_called").Int(run_.NeverCalledCount);
        j_.Key("table").String(table);
    }

    // Positive changes mean that this run took longer: a history total of 200 and a present total
    // of 250 give a change of 50 and 25 percent. The percentage is 0 when the history total is not
    // positive.
    void Compare()
    {
        j_.Key("compare").BeginObject();
        j_.Key("history_file").String(options_.HistoryFileName);
        Cycles("history_total", double(run_.HistoryTotalRuntime));
        Cycles("total_change", double(run_.TotalRuntime - run_.HistoryTotalRuntime));
        j_.Key("total_change_percent")
            .Number(run_.HistoryTotalRuntime > 0
                        ? double(run_.TotalRuntime - run_.HistoryTotalRuntime) * 100.0 / double(run_.HistoryTotalRuntime)
                        : 0.0);
        j_.EndObject();
    }

    // Only reports a check that was made beforehand. The "slower" array is written even when it is
    // empty, and each entry finds its names through the record number it carries.
    void Regression(const RegressionCheck& c)
    {
        j_.Key("regression").BeginObject();
        j_.Key("threshold_percent").Number(c.Percent);
        FractionalCycles("limit", c.Limit);
        j_.Key("total_slower").Bool(c.TotalSlower);
        j_.Key("failed").Bool(c.Failed());
        j_.Key("slower").BeginArray();
        for (const SlowerMethod& s : c.Slower) {
            const MethodRecord& r = run_.Rec(s.Record);
            j_.BeginObject();
            Names(r.Unit, r.Class, r.Method);
            Cycles("growth", double(s.Growth));
            j_.Key("growth_percent_of_history_total")
                .Number(c.HistoryTotal > 0 ? double(s.Growth) * 100.0 / double(c.HistoryTotal) : 0.0);
            j_.Key("new").Bool(s.New);
            j_.EndObject();
        }
        j_.EndArray();
        j_.EndObject();
    }

private:
    const LoadedRun& run_;
    const ViewOptions& options_;
    JsonWriter& j_;
    double perSecond_;
};

} // namespace

std::string ReportJson(const LoadedRun& run, const ViewOptions& options, const std::string& table,
                       const GridModel& grid, const RegressionCheck* check)
{
    // Grid rows name their records: a method's row by its names (equal names in record order),
    // a class or unit row by the method that leads the group.
    std::unordered_map<std::string, std::vector<int>> records;
    for (int i = 1; i <= run.MethodCount; ++i) {
        const MethodRecord& r = run.Rec(i);
        records[NameKey(r.Unit, r.Class, r.Method)].push_back(i);
    }
    std::unordered_map<std::string, size_t> used;
    const bool groups = table == "classes" || table == "units";
    std::unordered_map<std::string, double> groupSums;
    // Covers all records of the run, not just the groups shown in the grid. Each sum is rounded
    // before it is added, so two methods of 10.4 cycles give 20, not 21.
    if (groups)
        for (int i = 1; i <= run.MethodCount; ++i)
            groupSums[GroupKey(run.Rec(i), table == "units")] += std::nearbyint(run.Rec(i).Own.Sum);
    // The never-called list holds the three name columns alone; the other pages have them after
    // their run or rank column.
    const bool namesOnly = table == "never";
    const int unitCol = namesOnly ? int(kNameUnit) : int(kColUnit);
    const int classCol = namesOnly ? int(kNameClass) : int(kColClass);
    const int methodCol = namesOnly ? int(kNameMethod) : int(kColMethod);

    JsonWriter j;
    PageWriter page(run, options, j);
    j.BeginObject();
    page.Header(table);
    if (run.HistoryLoaded)
        page.Compare();
    if (check)
        page.Regression(*check);
    j.Key("rows").BeginArray();
    for (int row = 1; row < grid.RowCount(); ++row) {
        // Blank rows are left out but still counted, so the "row" numbers are positions in the
        // grid and can have gaps.
        if (grid.Cell(unitCol, row).empty() && grid.Cell(methodCol, row).empty())
            continue;
        if (namesOnly) {
            page.NameOnly(row, grid);
            continue;
        }
        const std::string key = NameKey(grid.Cell(unitCol, row), grid.Cell(classCol, row), grid.Cell(methodCol, row));
        const auto found = records.find(key);
        if (found == records.end())
            continue; // a notice in the grid (start points without call-graph data), not a method
        // Equal names resolve to the first record, and the group's key is derived again from that
        // record to fetch its sum.
        if (groups) {
            const MethodRecord& leader = run.Rec(found->second.front());
            page.Group(row, leader, groupSums[GroupKey(leader, table == "units")]);
            continue;
        }
        // The n-th row with the same names takes the n-th record with those names. If the grid has
        // more such rows than there are records, the last one repeats: records 4 and 9 serve three
        // rows as 4, 9, 9.
        size_t& next = used[key];
        page.Method(row, run.Rec(found->second[std::min(next, found->second.size() - 1)]));
        ++next;
    }
    j.EndArray();
    // The key is already written at this point, so ContextTreeJson has to supply its value through
    // the same writer before the outer object is closed.
    j.Key("calling_contexts");
    ContextTreeJson(j, options.ResultFileName, run.CurrentRun, FormatOf(run, options).ClockMHz);
    j.EndObject();
    return j.Text();
}

} // namespace viewer
