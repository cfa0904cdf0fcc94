#include "viewer/result_tables.h"

#include "viewer/shell_sort.h"
#include "viewer/value_format.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace viewer {

namespace {

int64_t Round(double x) { return int64_t(std::nearbyint(x)); }

int RowsOf(const ViewerModel& m) { return std::min(kTopRows, int(m.MethodCount)); }

// The leaders of the groups of equal SortKey over positions 1..n of DisplayOrder (already sorted
// by key and own runtime), with their GroupSum; then the positions sorted by GroupSum.
int GroupAndSort(ViewerModel& m, int n, bool skipNoClass)
{
    for (int i = 1; i <= n; ++i)
        m.Rec(i).GroupSum = 0;
    int groups = 0;
    int leader = -1;
    const std::string* previous = nullptr;
    for (int p = n; p >= 1; --p) {
        TMessDaten& r = m.Rec(m.DisplayOrder[size_t(p)]);
        if (skipNoClass && r.SortKey == "---")
            continue;
        if (!previous || *previous != r.SortKey) {
            leader = m.DisplayOrder[size_t(p)];
            ++groups;
        }
        previous = &r.SortKey;
        m.Rec(leader).GroupSum += Round(r.Values[10]);
    }
    if (n >= 2)
        ShellSort(m.DisplayOrder, 1, n,
                  [&](int32_t a, int32_t b) { return m.Rec(a).GroupSum > m.Rec(b).GroupSum; });
    return groups;
}

void SortByKeyThenSum(ViewerModel& m, int n)
{
    m.ResetDisplayOrder();
    if (n >= 2)
        ShellSort(m.DisplayOrder, 1, n, [&](int32_t a, int32_t b) {
            const TMessDaten& x = m.Rec(a);
            const TMessDaten& y = m.Rec(b);
            const int c = x.SortKey.compare(y.SortKey);
            return c > 0 || (c == 0 && x.Values[10] > y.Values[10]);
        });
}

void FillGroupTable(ViewerModel& m, Page page, Chart chart, int groups)
{
    GridModel& g = m.Grids[page];
    const ValueFormat f = m.Format();
    const int rows = std::min(RowsOf(m), groups);
    for (int row = 1; row <= rows; ++row) {
        const TMessDaten& r = m.Rec(m.DisplayOrder[size_t(m.MethodCount - row + 1)]);
        const double percent = m.TotalRuntime == 0 ? 0.0 : double(r.GroupSum) * 100.0 / double(m.TotalRuntime);
        g.SetCell(0, row, std::to_string(row));
        g.SetCell(1, row, r.Cells[1]);
        g.SetCell(2, row, r.Cells[2]);
        g.SetCell(3, row, r.Cells[3]);
        g.SetCell(4, row, FormatTime(double(r.GroupSum), f));
        g.SetCell(5, row, FormatTwoDecimals(percent, f, 5));
        m.Charts[chart][size_t(row)] = int(Round(percent));
    }
}

} // namespace

void SortByKey(ViewerModel& m, int first, int last)
{
    if (last <= first)
        return;
    std::vector<int32_t> order(size_t(last) + 1);
    for (int p = first; p <= last; ++p)
        order[size_t(p)] = p;
    ShellSort(order, first, last,
              [&](int32_t a, int32_t b) { return m.Rec(a).SortKey > m.Rec(b).SortKey; });
    // Same result as exchanging records during the sort, with one move per record.
    std::vector<TMessDaten> moved;
    moved.reserve(size_t(last - first + 1));
    for (int p = first; p <= last; ++p)
        moved.push_back(std::move(m.Rec(order[size_t(p)])));
    for (int p = first; p <= last; ++p)
        m.Rec(p) = std::move(moved[size_t(p - first)]);
}

void ClearSmallTables(ViewerModel& m)
{
    for (int page = kPageMaxRT; page <= kPageUnits; ++page) {
        GridModel& g = m.Grids[size_t(page)];
        for (int row = 1; row <= kTopRows; ++row)
            g.ClearRow(row);
    }
    for (auto& chart : m.Charts)
        chart.fill(0);
}

void BuildUnitAndClassTables(ViewerModel& m)
{
    const int n = m.MethodCount;
    if (n < 1)
        return;
    for (int i = 1; i <= n; ++i)
        m.Rec(i).SortKey = UpperCase(m.Rec(i).Cells[1]);
    SortByKeyThenSum(m, n);
    FillGroupTable(m, kPageUnits, kChartUnits, GroupAndSort(m, n, false));

    for (int i = 1; i <= n; ++i) {
        TMessDaten& r = m.Rec(i);
        r.SortKey = r.Cells[2] == "---" ? std::string("---") : UpperCase(r.Cells[1] + r.Cells[2]);
    }
    SortByKeyThenSum(m, n);
    FillGroupTable(m, kPageClasses, kChartClasses, GroupAndSort(m, n, true));
    m.ResetDisplayOrder();
}

void SetChangeMarks(const ViewerModel& m, GridModel& grid, int row, int r)
{
    uint8_t own = kMarkNone;
    uint8_t child = kMarkNone;
    if (m.HistoryLoaded) {
        const TMessDaten& d = m.Rec(r);
        own = d.ChangeMark == 0 ? kMarkGreen : (d.ChangeMark == 1 ? kMarkRed : kMarkNone);
        child = d.ChangeMarkChild == 0 ? kMarkGreen : (d.ChangeMarkChild == 1 ? kMarkRed : kMarkNone);
    }
    grid.SetMark(7, row, own);
    grid.SetMark(11, row, child);
}

void BuildTopTables(ViewerModel& m)
{
    struct TopTable {
        Page full;
        Page small;
        Chart chart;
        int smallCell;   // Cells index shown in column 4 of the small grid
        int percentValue;
    };
    const TopTable tables[3] = {{kPageMaxRT, kPageMaxRTG, kChartRT, 9, 5},
                                {kPageMaxCalls, kPageMaxCallsG, kChartCalls, 5, 5},
                                {kPageMaxChild, kPageMaxChildG, kChartChild, 13, 15}};
    const int n = m.MethodCount;
    const int rows = RowsOf(m);
    const ValueFormat f = m.Format();
    for (int t = 0; t < 3; ++t) {
        m.ResetDisplayOrder();
        if (n >= 2) {
            auto& recs = m;
            if (t == 0)
                ShellSort(m.DisplayOrder, 1, n,
                          [&](int32_t a, int32_t b) { return recs.Rec(a).Values[10] > recs.Rec(b).Values[10]; });
            else if (t == 1)
                ShellSort(m.DisplayOrder, 1, n, [&](int32_t a, int32_t b) {
                    const TMessDaten& x = recs.Rec(a);
                    const TMessDaten& y = recs.Rec(b);
                    return x.Values[6] > y.Values[6] || (x.Values[6] == y.Values[6] && x.Values[10] > y.Values[10]);
                });
            else
                ShellSort(m.DisplayOrder, 1, n,
                          [&](int32_t a, int32_t b) { return recs.Rec(a).Values[14] > recs.Rec(b).Values[14]; });
        }
        GridModel& full = m.Grids[tables[t].full];
        GridModel& small = m.Grids[tables[t].small];
        for (int row = 1; row <= rows; ++row) {
            const int r = m.DisplayOrder[size_t(n - row + 1)];
            const TMessDaten& d = m.Rec(r);
            full.SetCell(0, row, std::to_string(row));
            for (int c = 1; c <= 14; ++c)
                full.SetCell(c, row, d.Cells[size_t(c)]);
            SetChangeMarks(m, full, row, r);
            small.SetCell(0, row, std::to_string(row));
            for (int c = 1; c <= 3; ++c)
                small.SetCell(c, row, d.Cells[size_t(c)]);
            small.SetCell(4, row, d.Cells[size_t(tables[t].smallCell)]);
            const double percent = d.Values[size_t(tables[t].percentValue)];
            small.SetCell(5, row, FormatTwoDecimals(percent, f));
            m.Charts[tables[t].chart][size_t(row)] = int(Round(percent));
        }
    }
    m.ResetDisplayOrder();
}

void FillDetailsRow(ViewerModel& m, int row, int r)
{
    GridModel& g = m.Grids[kPageDetails];
    const TMessDaten& d = m.Rec(r);
    for (int c = 1; c <= 14; ++c)
        g.SetCell(c, row, d.Cells[size_t(c)]);
    g.SetMark(3, row, d.Values[5] >= 1.00 ? kMarkPurple : kMarkNone);
    SetChangeMarks(m, g, row, r);
}

void BuildDetailsTable(ViewerModel& m)
{
    GridModel& g = m.Grids[kPageDetails];
    g.SetRowCount(m.MethodCount + 1);
    for (int i = 1; i <= m.MethodCount; ++i) {
        m.Rec(i).Position = i;
        g.SetCell(0, i, m.RunField);
        FillDetailsRow(m, i, i);
    }
    if (g.RowCount() < kMinListRows)
        g.SetRowCount(kMinListRows);
}

void BuildStartPoints(ViewerModel& m)
{
    GridModel& g = m.Grids[kPageStartPoints];
    if (!m.CallGraphPresent) {
        g.ClearAll();
        g.SetCell(1, 2, "Function");
        g.SetCell(2, 2, "not");
        g.SetCell(3, 2, "availlable !!!");
        g.SetCell(1, 4, "CallGraph");
        g.SetCell(2, 4, "data");
        g.SetCell(3, 4, "necessary !!!");
        return;
    }
    const int n = m.MethodCount;
    m.ResetDisplayOrder();
    if (n >= 2)
        ShellSort(m.DisplayOrder, 1, n,
                  [&](int32_t a, int32_t b) { return m.Rec(a).Values[14] > m.Rec(b).Values[14]; });
    const GridModel& details = m.Grids[kPageDetails];
    int row = 0;
    for (int p = n; p >= 1; --p) {
        const int r = m.DisplayOrder[size_t(p)];
        if (!m.Rec(r).StartPoint)
            continue;
        ++row;
        if (row >= g.RowCount())
            g.SetRowCount(row + 1);
        g.ClearRow(row);
        for (int c = 0; c <= 14; ++c)
            g.SetCell(c, row, details.Cell(c, r));
    }
    g.SetRowCount(std::max(row + 1, kMinListRows));
    for (int r = row + 1; r < g.RowCount(); ++r)
        g.ClearRow(r);
    m.ResetDisplayOrder();
}

} // namespace viewer
