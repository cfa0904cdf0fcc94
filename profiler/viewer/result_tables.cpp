#include "viewer/result_tables.h"

#include "viewer/keyed_sort.h"
#include "viewer/record_text.h"
#include "viewer/value_format.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace viewer {

namespace {

int64_t Round(double x) { return int64_t(std::nearbyint(x)); }

int RowsOf(const ViewerSession& m) { return std::min(kTopRows, int(m.Run.MethodCount)); }

// Groups of equal key over positions 1..n of `order` (sorted by key and own runtime): a position
// whose key differs from the one after it starts a group whose leader (the member with the largest
// own runtime) gets the group's sum. Returns the leaders as the table shows them, largest first.
std::vector<int32_t> GroupLeaders(ViewerSession& m, const std::vector<std::pair<std::string_view, double>>& keys,
                                  const std::vector<int32_t>& order, int n, int rows, bool skipNoClass)
{
    for (int i = 1; i <= n; ++i)
        m.Run.Rec(i).GroupSum = 0;
    int groups = 0;
    int leader = -1;
    std::string_view previous;
    bool first = true;
    for (int p = n; p >= 1; --p) {
        const int r = order[size_t(p)];
        const std::string_view key = keys[size_t(r)].first;
        if (skipNoClass && key == "---")
            continue;
        if (first || previous != key) {
            leader = r;
            ++groups;
        }
        first = false;
        previous = key;
        m.Run.Rec(leader).GroupSum += Round(keys[size_t(r)].second);
    }
    // The group sort orders the positions by the sums of the records standing there.
    std::vector<int64_t> sums(size_t(n) + 1, 0);
    for (int p = 1; p <= n; ++p)
        sums[size_t(p)] = m.Run.Rec(order[size_t(p)]).GroupSum;
    std::vector<int32_t> top = ShellSortedTop(sums, n, std::min(rows, groups));
    for (int32_t& p : top)
        p = order[size_t(p)];
    return top;
}

void SetNameCells(GridModel& g, int row, const MethodRecord& r)
{
    g.SetCell(kColUnit, row, r.Unit);
    g.SetCell(kColClass, row, r.Class);
    g.SetCell(kColMethod, row, r.Method);
}

void FillGroupTable(ViewerSession& m, Page page, Chart chart, const std::vector<int32_t>& leaders)
{
    GridModel& g = m.Tables.Grids[page];
    const ValueFormat f = m.Format();
    for (int row = 1; row <= int(leaders.size()); ++row) {
        const MethodRecord& r = m.Run.Rec(leaders[size_t(row - 1)]);
        const double percent = m.Run.TotalRuntime == 0 ? 0.0 : double(r.GroupSum) * 100.0 / double(m.Run.TotalRuntime);
        g.SetCell(kColRank, row, std::to_string(row));
        SetNameCells(g, row, r);
        g.SetCell(kColSmallValue, row, FormatTime(double(r.GroupSum), f));
        g.SetCell(kColSmallPercent, row, FormatTwoDecimals(percent, f, 5));
        m.Tables.Charts[chart][size_t(row)] = int(Round(percent));
    }
}

} // namespace

void SortByKey(ViewerSession& m, int first, int last)
{
    if (last <= first)
        return;
    const int n = last - first + 1;
    std::vector<std::string_view> keys(size_t(n) + 1);
    for (int p = 1; p <= n; ++p)
        keys[size_t(p)] = m.Run.Rec(first + p - 1).SortKey;
    const std::vector<int32_t> order = ShellSortedOrder(keys, n);
    // The records move along the cycles of the permutation, each at most once: the same result
    // as exchanging them during the sort, and nothing moves when they were in order already.
    std::vector<bool> done(size_t(n) + 1, false);
    for (int p = 1; p <= n; ++p) {
        if (done[size_t(p)] || order[size_t(p)] == p) {
            done[size_t(p)] = true;
            continue;
        }
        MethodRecord held = std::move(m.Run.Rec(first + p - 1));
        int q = p;
        while (order[size_t(q)] != p) {
            m.Run.Rec(first + q - 1) = std::move(m.Run.Rec(first + order[size_t(q)] - 1));
            done[size_t(q)] = true;
            q = order[size_t(q)];
        }
        m.Run.Rec(first + q - 1) = std::move(held);
        done[size_t(q)] = true;
    }
}

bool ShowMinMaxColumns(ViewerSession& m, bool own, bool child)
{
    if (!m.Run.MinMaxAvailable)
        own = child = false;
    for (Page page : {kPageDetails, kPageMaxRT, kPageMaxCalls, kPageMaxChild}) {
        GridModel& g = m.Tables.Grids[page];
        g.Column(kColMinRT).Visible = g.Column(kColMaxRT).Visible = own;
        g.Column(kColMinRTChild).Visible = g.Column(kColMaxRTChild).Visible = child;
    }
    return m.Run.MinMaxAvailable;
}

void ClearSmallTables(ViewerSession& m)
{
    for (int page = kPageMaxRT; page <= kPageUnits; ++page) {
        GridModel& g = m.Tables.Grids[size_t(page)];
        for (int row = 1; row <= kTopRows; ++row)
            g.ClearRow(row);
    }
    for (auto& chart : m.Tables.Charts)
        chart.fill(0);
}

std::string UnitGroupKey(const MethodRecord& r)
{
    return UpperCase(r.Unit);
}

std::string ClassGroupKey(const MethodRecord& r)
{
    return r.Class == "---" ? std::string("---") : UpperCase(r.Unit + r.Class);
}

void BuildUnitAndClassTables(ViewerSession& m)
{
    const int n = m.Run.MethodCount;
    if (n < 1)
        return;
    const int rows = RowsOf(m);
    // Unit keys (upper-case unit), then class keys (unit and class, "---" without a class); the
    // records keep the last key in SortKey.
    std::vector<std::string> texts(size_t(n) + 1);
    std::vector<std::pair<std::string_view, double>> keys(size_t(n) + 1);
    for (int i = 1; i <= n; ++i) {
        texts[size_t(i)] = UnitGroupKey(m.Run.Rec(i));
        keys[size_t(i)] = {texts[size_t(i)], m.Run.Rec(i).Own.Sum};
    }
    std::vector<int32_t> order = ShellSortedOrder(keys, n);
    FillGroupTable(m, kPageUnits, kChartUnits, GroupLeaders(m, keys, order, n, rows, false));

    for (int i = 1; i <= n; ++i) {
        texts[size_t(i)] = ClassGroupKey(m.Run.Rec(i));
        keys[size_t(i)].first = texts[size_t(i)];
    }
    order = ShellSortedOrder(keys, n);
    FillGroupTable(m, kPageClasses, kChartClasses, GroupLeaders(m, keys, order, n, rows, true));
    for (int i = 1; i <= n; ++i)
        m.Run.Rec(i).SortKey = std::move(texts[size_t(i)]);
    m.ResetDisplayOrder();
}

void SetChangeMarks(const ViewerSession& m, GridModel& grid, int row, int r)
{
    uint8_t own = kMarkNone;
    uint8_t child = kMarkNone;
    if (m.Run.HistoryLoaded) {
        const MethodRecord& d = m.Run.Rec(r);
        own = d.ChangeMark == 0 ? kMarkGreen : (d.ChangeMark == 1 ? kMarkRed : kMarkNone);
        child = d.ChangeMarkChild == 0 ? kMarkGreen : (d.ChangeMarkChild == 1 ? kMarkRed : kMarkNone);
    }
    grid.SetMark(kColAvgRT, row, own);
    grid.SetMark(kColAvgRTChild, row, child);
}

void BuildTopTables(ViewerSession& m)
{
    struct TopTable {
        Page full;
        Page small;
        Chart chart;
        GridCol smallValue;   // the full row's column shown in the small grid's value column
        GridCol percent;
    };
    const TopTable tables[3] = {{kPageMaxRT, kPageMaxRTG, kChartRT, kColRTSum, kColPercent},
                                {kPageMaxCalls, kPageMaxCallsG, kChartCalls, kColCalls, kColPercent},
                                {kPageMaxChild, kPageMaxChildG, kChartChild, kColRTSumChild, kColPercentChild}};
    const int n = m.Run.MethodCount;
    const int rows = RowsOf(m);
    const ValueFormat f = m.Format();
    std::vector<double> own(size_t(n) + 1), child(size_t(n) + 1);
    std::vector<std::pair<double, double>> calls(size_t(n) + 1);
    for (int i = 1; i <= n; ++i) {
        const MethodRecord& d = m.Run.Rec(i);
        own[size_t(i)] = d.Own.Sum;
        child[size_t(i)] = d.Child.Sum;
        calls[size_t(i)] = {double(d.Calls), d.Own.Sum};
    }
    for (int t = 0; t < 3; ++t) {
        const std::vector<int32_t> top =
            t == 0 ? ShellSortedTop(own, n, rows) : (t == 1 ? ShellSortedTop(calls, n, rows) : ShellSortedTop(child, n, rows));
        GridModel& full = m.Tables.Grids[tables[t].full];
        GridModel& small = m.Tables.Grids[tables[t].small];
        for (int row = 1; row <= rows; ++row) {
            const int r = top[size_t(row - 1)];
            const MethodRecord& d = m.Run.Rec(r);
            full.SetCell(kColRank, row, std::to_string(row));
            SetRecordCells(full, row, d, f);
            SetChangeMarks(m, full, row, r);
            small.SetCell(kColRank, row, std::to_string(row));
            SetNameCells(small, row, d);
            small.SetCell(kColSmallValue, row, RecordCellText(d, tables[t].smallValue, f));
            const double percent = RecordValue(d, tables[t].percent);
            small.SetCell(kColSmallPercent, row, FormatTwoDecimals(percent, f));
            m.Tables.Charts[tables[t].chart][size_t(row)] = int(Round(percent));
        }
    }
    m.ResetDisplayOrder();
}

void FillDetailsRow(ViewerSession& m, int row, int r, const ValueFormat& f)
{
    GridModel& g = m.Tables.Grids[kPageDetails];
    const MethodRecord& d = m.Run.Rec(r);
    SetRecordCells(g, row, d, f);
    g.SetMark(kColMethod, row, d.Percent >= 1.00 ? kMarkPurple : kMarkNone);
    g.SetMark(kColRTSum, row, WithinUncertainty(d, m.Run.Quality) ? kMarkUncertain : kMarkNone);
    SetChangeMarks(m, g, row, r);
}

void BuildDetailsTable(ViewerSession& m)
{
    GridModel& g = m.Tables.Grids[kPageDetails];
    g.SetRowCount(m.Run.MethodCount + 1);
    const ValueFormat f = m.Format();
    m.Tables.DetailsRows.resize(size_t(m.Run.MethodCount) + 1);
    for (int i = 1; i <= m.Run.MethodCount; ++i) {
        m.Run.Rec(i).Position = i;
        g.SetCell(kColRun, i, m.Texts.RunField);
        FillDetailsRow(m, i, i, f);
        m.Tables.DetailsRows[size_t(i)] = i;
    }
    if (g.RowCount() < kMinListRows)
        g.SetRowCount(kMinListRows);
}

void BuildStartPoints(ViewerSession& m)
{
    GridModel& g = m.Tables.Grids[kPageStartPoints];
    if (!m.Run.CallGraphPresent) {
        g.ClearAll();
        g.SetCell(kColUnit, 2, "Function");
        g.SetCell(kColClass, 2, "not");
        g.SetCell(kColMethod, 2, "availlable !!!");
        g.SetCell(kColUnit, 4, "CallGraph");
        g.SetCell(kColClass, 4, "data");
        g.SetCell(kColMethod, 4, "necessary !!!");
        return;
    }
    const int n = m.Run.MethodCount;
    // Only the order among the start points shows. When their keys are distinct, the order of the
    // whole sort restricted to them is simply by key; with ties the whole sort decides.
    std::vector<Keyed<double>> starts;
    for (int i = 1; i <= n; ++i)
        if (m.Run.Rec(i).StartPoint)
            starts.push_back({m.Run.Rec(i).Child.Sum, i});
    std::sort(starts.begin(), starts.end(),
              [](const Keyed<double>& a, const Keyed<double>& b) { return a.key > b.key; });
    bool distinct = true;
    for (size_t i = 1; i < starts.size() && distinct; ++i)
        distinct = starts[i - 1].key > starts[i].key;
    std::vector<int32_t> shown;
    if (distinct) {
        for (const Keyed<double>& s : starts)
            shown.push_back(s.index);
    } else {
        std::vector<double> keys(size_t(n) + 1);
        for (int i = 1; i <= n; ++i)
            keys[size_t(i)] = m.Run.Rec(i).Child.Sum;
        const std::vector<int32_t> order = ShellSortedOrder(keys, n);
        for (int p = n; p >= 1; --p)
            if (m.Run.Rec(order[size_t(p)]).StartPoint)
                shown.push_back(order[size_t(p)]);
    }
    const GridModel& details = m.Tables.Grids[kPageDetails];
    int row = 0;
    for (int32_t r : shown) {
        ++row;
        if (row >= g.RowCount())
            g.SetRowCount(row + 1);
        g.ClearRow(row);
        for (int c = kColRun; c < kFullColumns; ++c)
            g.SetCell(c, row, details.Cell(c, r));
    }
    g.SetRowCount(std::max(row + 1, kMinListRows));
    for (int r = row + 1; r < g.RowCount(); ++r)
        g.ClearRow(r);
    m.ResetDisplayOrder();
}

} // namespace viewer
