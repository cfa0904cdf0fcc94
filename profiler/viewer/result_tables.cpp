/*
 * Fills the viewer's grids and bar charts from the 1-based records of a loaded run. The tables are
 * ranked through vectors of record numbers, so building them leaves the records in place;
 * SortByKey is what moves them. BuildUnitAndClassTables writes into the records as well: the group
 * sums its tables show, and the class keys that a later SortByKey can use. BuildStartPoints copies
 * its cells out of the Details grid, so BuildDetailsTable has to run first, on the same order of
 * records.
 */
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

// nearbyint follows the current rounding mode; in the default one halves go to the even neighbour,
// so 2.5 gives 2 and 3.5 gives 4.
int64_t Round(double x) { return int64_t(std::nearbyint(x)); }

// A run with fewer methods than kTopRows gets one row per method, so the row loops never ask for a
// record past the last one.
int RowsOf(const LoadedRun& run) { return std::min(kTopRows, int(run.MethodCount)); }

// Groups of equal key over positions 1..n of `order` (sorted by key and own runtime): a position
// whose key differs from the one after it starts a group whose leader (the member with the largest
// own runtime) gets the group's sum. Returns the leaders as the table shows them, largest first.
std::vector<int32_t> GroupLeaders(LoadedRun& run, const std::vector<std::pair<std::string_view, double>>& keys,
                                  const std::vector<int32_t>& order, int n, int rows, bool skipNoClass)
{
    // The unit pass and the class pass share GroupSum; without this reset the class sums would be
    // added on top of the unit sums.
    for (int i = 1; i <= n; ++i)
        run.Rec(i).GroupSum = 0;
    int groups = 0;
    int leader = -1;
    std::string_view previous;
    bool first = true;
    // Walking down from the end meets the largest own runtime of each group first. With (A,5),
    // (B,2), (B,7) at positions 1 to 3, the record with 7 becomes leader of B, the 2 raises its
    // sum to 9, and A starts its own group with 5.
    for (int p = n; p >= 1; --p) {
        const int r = order[size_t(p)];
        const std::string_view key = keys[size_t(r)].first;
        // Skipped records keep a GroupSum of 0 and do not count as a group. Equal keys stand next
        // to each other, so leaving `previous` alone here splits no other group.
        if (skipNoClass && key == "---")
            continue;
        // `first` forces a leader for the first key even if that key is empty and so equals the
        // initial `previous`; otherwise leader would still be -1 below.
        if (first || previous != key) {
            leader = r;
            ++groups;
        }
        first = false;
        previous = key;
        // Each member is rounded before it is added, so two members of 1.4 give 2, not 3.
        run.Rec(leader).GroupSum += Round(keys[size_t(r)].second);
    }
    // The group sort orders the positions by the sums of the records standing there.
    std::vector<int64_t> sums(size_t(n) + 1, 0);
    for (int p = 1; p <= n; ++p)
        sums[size_t(p)] = run.Rec(order[size_t(p)]).GroupSum;
    // Members that do not lead hold a sum of 0. Capping the count at `groups` keeps them from
    // filling rows when there are fewer groups than rows.
    std::vector<int32_t> top = ShellSortedTop(sums, n, std::min(rows, groups));
    // The sort returned positions in `order`; the callers need record numbers.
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

// Writes one row per leader and leaves the rows below as they are, so old contents there last
// until ClearSmallTables. The percentage is the group's share of the run's total: a sum of 250 in
// a total of 1000 shows as 25 with a bar of 25, and a total of 0 gives 0 instead of a division by
// zero.
void FillGroupTable(const LoadedRun& run, ResultGrids& tables, const ValueFormat& f, Page page, Chart chart,
                    const std::vector<int32_t>& leaders)
{
    GridModel& g = tables.Grids[page];
    for (int row = 1; row <= int(leaders.size()); ++row) {
        const MethodRecord& r = run.Rec(leaders[size_t(row - 1)]);
        const double percent = run.TotalRuntime == 0 ? 0.0 : double(r.GroupSum) * 100.0 / double(run.TotalRuntime);
        g.SetCell(kColRank, row, std::to_string(row));
        SetNameCells(g, row, r);
        g.SetCell(kColSmallValue, row, FormatTime(double(r.GroupSum), f));
        g.SetCell(kColSmallPercent, row, FormatTwoDecimals(percent, f, 5));
        tables.Charts[chart][size_t(row)] = int(Round(percent));
    }
}

} // namespace

void SortByKey(LoadedRun& run, int first, int last)
{
    if (last <= first)
        return;
    const int n = last - first + 1;
    // The keys are views into the records' own SortKey strings. They hold only while the records
    // stay put, so the whole order is worked out before the first move.
    std::vector<std::string_view> keys(size_t(n) + 1);
    for (int p = 1; p <= n; ++p)
        keys[size_t(p)] = run.Rec(first + p - 1).SortKey;
    const std::vector<int32_t> order = ShellSortedOrder(keys, n);
    // The records move along the cycles of the permutation, each at most once: the same result
    // as exchanging them during the sort, and nothing moves when they were in order already.
    std::vector<bool> done(size_t(n) + 1, false);
    for (int p = 1; p <= n; ++p) {
        if (done[size_t(p)] || order[size_t(p)] == p) {
            done[size_t(p)] = true;
            continue;
        }
        // order[p] names the position whose record belongs at p. With order 2, 3, 1, record 1 is
        // held, record 2 moves to place 1, record 3 to place 2, and the held record fills place 3,
        // where the cycle closes.
        MethodRecord held = std::move(run.Rec(first + p - 1));
        int q = p;
        while (order[size_t(q)] != p) {
            run.Rec(first + q - 1) = std::move(run.Rec(first + order[size_t(q)] - 1));
            done[size_t(q)] = true;
            q = order[size_t(q)];
        }
        run.Rec(first + q - 1) = std::move(held);
        done[size_t(q)] = true;
    }
}

bool ShowMinMaxColumns(const LoadedRun& run, ResultGrids& tables, bool own, bool child)
{
    // Dropping both requests, rather than returning early, also hides columns that an earlier run
    // had shown.
    if (!run.MinMaxAvailable)
        own = child = false;
    for (Page page : {kPageDetails, kPageMaxRT, kPageMaxCalls, kPageMaxChild}) {
        GridModel& g = tables.Grids[page];
        g.Column(kColMinRT).Visible = g.Column(kColMaxRT).Visible = own;
        g.Column(kColMinRTChild).Visible = g.Column(kColMaxRTChild).Visible = child;
    }
    return run.MinMaxAvailable;
}

void ClearSmallTables(ResultGrids& tables)
{
    // Counts through the Page values, so every page numbered from kPageMaxRT to kPageUnits is
    // cleared, including one added between them later. Row 0 is left untouched.
    for (int page = kPageMaxRT; page <= kPageUnits; ++page) {
        GridModel& g = tables.Grids[size_t(page)];
        for (int row = 1; row <= kTopRows; ++row)
            g.ClearRow(row);
    }
    for (auto& chart : tables.Charts)
        chart.fill(0);
}

std::string UnitGroupKey(const MethodRecord& r) { return UpperCase(r.Unit); }

std::string ClassGroupKey(const MethodRecord& r)
{
    // The unit is left out of the key here, so methods without a class from all units share the
    // one key that GroupLeaders can skip.
    return r.Class == "---" ? std::string("---") : UpperCase(r.Unit + r.Class);
}

void BuildUnitAndClassTables(LoadedRun& run, ResultGrids& tables, const ValueFormat& f)
{
    const int n = run.MethodCount;
    if (n < 1)
        return;
    const int rows = RowsOf(run);
    // Unit keys (upper-case unit), then class keys (unit and class, "---" without a class); the
    // records keep the last key in SortKey.
    std::vector<std::string> texts(size_t(n) + 1);
    // The views point into `texts`, which is sized once and must outlive both sorts. The own
    // runtime as second part puts the largest member at the end of its group, where GroupLeaders
    // expects it.
    std::vector<std::pair<std::string_view, double>> keys(size_t(n) + 1);
    for (int i = 1; i <= n; ++i) {
        texts[size_t(i)] = UnitGroupKey(run.Rec(i));
        keys[size_t(i)] = {texts[size_t(i)], run.Rec(i).Own.Sum};
    }
    std::vector<int32_t> order = ShellSortedOrder(keys, n);
    FillGroupTable(run, tables, f, kPageUnits, kChartUnits, GroupLeaders(run, keys, order, n, rows, false));

    for (int i = 1; i <= n; ++i) {
        // Assigning the new text may free or overwrite what the old view points to, so the view is
        // taken again at once. The runtime in the pair stays valid from the first pass.
        texts[size_t(i)] = ClassGroupKey(run.Rec(i));
        keys[size_t(i)].first = texts[size_t(i)];
    }
    order = ShellSortedOrder(keys, n);
    FillGroupTable(run, tables, f, kPageClasses, kChartClasses, GroupLeaders(run, keys, order, n, rows, true));
    // Comes last because moving the texts away ends the life of the views in `keys`.
    for (int i = 1; i <= n; ++i)
        run.Rec(i).SortKey = std::move(texts[size_t(i)]);
}

void SetChangeMarks(const LoadedRun& run, GridModel& grid, int row, int r)
{
    // Both marks are written even when there is no history or no change, which removes a colour
    // left in that row by an earlier fill.
    uint8_t own = kMarkNone;
    uint8_t child = kMarkNone;
    if (run.HistoryLoaded) {
        const MethodRecord& d = run.Rec(r);
        own = d.ChangeMark == 0 ? kMarkGreen : (d.ChangeMark == 1 ? kMarkRed : kMarkNone);
        child = d.ChangeMarkChild == 0 ? kMarkGreen : (d.ChangeMarkChild == 1 ? kMarkRed : kMarkNone);
    }
    grid.SetMark(kColAvgRT, row, own);
    grid.SetMark(kColAvgRTChild, row, child);
}

void BuildTopTables(const LoadedRun& run, ResultGrids& tables, const ValueFormat& f)
{
    struct TopTable {
        Page full;
        Page small;
        Chart chart;
        GridCol smallValue; // the full row's column shown in the small grid's value column
        GridCol percent;
    };
    // The calls table takes the same percent column as the own runtime table, so its percentages
    // and bars need not fall from row to row.
    const TopTable kinds[3] = {{kPageMaxRT, kPageMaxRTG, kChartRT, kColRTSum, kColPercent},
                               {kPageMaxCalls, kPageMaxCallsG, kChartCalls, kColCalls, kColPercent},
                               {kPageMaxChild, kPageMaxChildG, kChartChild, kColRTSumChild, kColPercentChild}};
    const int n = run.MethodCount;
    const int rows = RowsOf(run);
    std::vector<double> own(size_t(n) + 1), child(size_t(n) + 1);
    // The own runtime breaks ties between equal call counts: 10 calls with a runtime of 5 rank
    // above 10 calls with 3.
    std::vector<std::pair<double, double>> calls(size_t(n) + 1);
    for (int i = 1; i <= n; ++i) {
        const MethodRecord& d = run.Rec(i);
        own[size_t(i)] = d.Own.Sum;
        child[size_t(i)] = d.Child.Sum;
        calls[size_t(i)] = {double(d.Calls), d.Own.Sum};
    }
    for (int t = 0; t < 3; ++t) {
        const std::vector<int32_t> top = t == 0
                                             ? ShellSortedTop(own, n, rows)
                                             : (t == 1 ? ShellSortedTop(calls, n, rows) : ShellSortedTop(child, n, rows));
        GridModel& full = tables.Grids[kinds[t].full];
        GridModel& small = tables.Grids[kinds[t].small];
        for (int row = 1; row <= rows; ++row) {
            const int r = top[size_t(row - 1)];
            const MethodRecord& d = run.Rec(r);
            full.SetCell(kColRank, row, std::to_string(row));
            SetRecordCells(full, row, d, f);
            SetChangeMarks(run, full, row, r);
            small.SetCell(kColRank, row, std::to_string(row));
            SetNameCells(small, row, d);
            // Takes the text from the same column as the full row, so the small and the full grid
            // cannot show different values.
            small.SetCell(kColSmallValue, row, RecordCellText(d, kinds[t].smallValue, f));
            const double percent = RecordValue(d, kinds[t].percent);
            small.SetCell(kColSmallPercent, row, FormatTwoDecimals(percent, f));
            tables.Charts[kinds[t].chart][size_t(row)] = int(Round(percent));
        }
    }
}

void FillDetailsRow(const LoadedRun& run, GridModel& g, int row, int r, const ValueFormat& f)
{
    const MethodRecord& d = run.Rec(r);
    SetRecordCells(g, row, d, f);
    // Exactly 1.00 per cent already gets the mark. As with the other marks, kMarkNone is written
    // too, so refilling a row for another record clears the old one.
    g.SetMark(kColMethod, row, d.Percent >= 1.00 ? kMarkPurple : kMarkNone);
    g.SetMark(kColRTSum, row, WithinUncertainty(d, run.Quality) ? kMarkUncertain : kMarkNone);
    SetChangeMarks(run, g, row, r);
}

void BuildDetailsTable(LoadedRun& run, ResultGrids& tables, const ValueFormat& f)
{
    GridModel& g = tables.Grids[kPageDetails];
    // One row more than there are methods, because row 0 is not used for a record.
    g.SetRowCount(run.MethodCount + 1);
    tables.DetailsRows.resize(size_t(run.MethodCount) + 1);
    for (int i = 1; i <= run.MethodCount; ++i) {
        run.Rec(i).Position = i;
        g.SetCell(kColRun, i, run.RunField);
        FillDetailsRow(run, g, i, i, f);
        // Rows and records start out with the same numbers; BuildStartPoints relies on this when
        // it reads Details row r for record r.
        tables.DetailsRows[size_t(i)] = i;
    }
    if (g.RowCount() < kMinListRows)
        g.SetRowCount(kMinListRows);
}

void BuildStartPoints(const LoadedRun& run, ResultGrids& tables)
{
    GridModel& g = tables.Grids[kPageStartPoints];
    // Without a call graph the notice is spread over the three name columns of rows 2 and 4, and
    // the grid keeps its row count.
    if (!run.CallGraphPresent) {
        g.ClearAll();
        g.SetCell(kColUnit, 2, "Function");
        g.SetCell(kColClass, 2, "not");
        g.SetCell(kColMethod, 2, "availlable !!!");
        g.SetCell(kColUnit, 4, "CallGraph");
        g.SetCell(kColClass, 4, "data");
        g.SetCell(kColMethod, 4, "necessary !!!");
        return;
    }
    const int n = run.MethodCount;
    // Only the order among the start points shows. When their keys are distinct, the order of the
    // whole sort restricted to them is simply by key; with ties the whole sort decides.
    std::vector<Keyed<double>> starts;
    for (int i = 1; i <= n; ++i)
        if (run.Rec(i).StartPoint)
            starts.push_back({run.Rec(i).Child.Sum, i});
    // std::sort leaves the order of equal keys unspecified, so its result is used only if the
    // check below finds no ties.
    std::sort(starts.begin(), starts.end(), [](const Keyed<double>& a, const Keyed<double>& b) { return a.key > b.key; });
    // After the descending sort equal keys are neighbours, so comparing each with the one before
    // is enough: 9, 7, 7 fails at the third.
    bool distinct = true;
    for (size_t i = 1; i < starts.size() && distinct; ++i)
        distinct = starts[i - 1].key > starts[i].key;
    std::vector<int32_t> shown;
    if (distinct) {
        for (const Keyed<double>& s : starts)
            shown.push_back(s.index);
    } else {
        // All records take part, not just the start points, because the others influence how the
        // Shell sort leaves ties.
        std::vector<double> keys(size_t(n) + 1);
        for (int i = 1; i <= n; ++i)
            keys[size_t(i)] = run.Rec(i).Child.Sum;
        const std::vector<int32_t> order = ShellSortedOrder(keys, n);
        for (int p = n; p >= 1; --p)
            if (run.Rec(order[size_t(p)]).StartPoint)
                shown.push_back(order[size_t(p)]);
    }
    const GridModel& details = tables.Grids[kPageDetails];
    int row = 0;
    for (int32_t r : shown) {
        ++row;
        // Row 0 is in the count, so writing row 5 needs 6 rows.
        if (row >= g.RowCount())
            g.SetRowCount(row + 1);
        g.ClearRow(row);
        for (int c = kColRun; c < kFullColumns; ++c)
            g.SetCell(c, row, details.Cell(c, r));
    }
    // Cuts off rows left from a longer list but keeps at least kMinListRows; the loop below then
    // empties the rows under the last start point.
    g.SetRowCount(std::max(row + 1, kMinListRows));
    for (int r = row + 1; r < g.RowCount(); ++r)
        g.ClearRow(r);
}

} // namespace viewer
