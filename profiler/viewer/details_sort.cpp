#include "viewer/details_sort.h"

#include "formats/shell_sort.h"
#include "viewer/record_text.h"
#include "viewer/result_tables.h"

#include <algorithm>

namespace viewer {

namespace {

// Stand-ins for a key column: the change against history, and the row of the unsorted table.
inline constexpr int kByChange = -1;
inline constexpr int kByChangeChild = -2;
inline constexpr int kByPosition = -3;

struct NumericSort {
    DetailsSort code;
    int primary;   // a figure column, kByChange or kByChangeChild
    int secondary; // a figure column or kByPosition
};

const NumericSort kNumeric[] = {
    {kSortPercent, kColPercent, kByPosition},
    {kSortCalls, kColCalls, kColRTSum},
    {kSortMinRT, kColMinRT, kColRTSum},
    {kSortAvgRT, kColAvgRT, kColRTSum},
    {kSortMaxRT, kColMaxRT, kColRTSum},
    {kSortRTSum, kColRTSum, kByPosition},
    {kSortMinRTChild, kColMinRTChild, kColRTSumChild},
    {kSortAvgRTChild, kColAvgRTChild, kColRTSumChild},
    {kSortMaxRTChild, kColMaxRTChild, kColRTSumChild},
    {kSortRTSumChild, kColRTSumChild, kByPosition},
    {kSortPercentChild, kColPercentChild, kByPosition},
    {kSortChange, kByChange, kColRTSum},
    {kSortChangeChild, kByChangeChild, kColRTSumChild},
};

double KeyOf(const MethodRecord& r, int which)
{
    switch (which) {
    case kByChange: return r.AvgChange;
    case kByChangeChild: return r.AvgChangeChild;
    // As a secondary key the row position ranks the earlier row higher, so that equal values
    // show in key order like the ties of every other numeric sort.
    case kByPosition: return -r.Position;
    default: return RecordValue(r, GridCol(which));
    }
}

void Refill(const LoadedRun& run, const ViewOptions& options, ResultGrids& tables, bool largestFirst)
{
    const int n = run.MethodCount;
    std::vector<int32_t>& shown = tables.DetailsRows;
    if (int(shown.size()) == n + 1) {
        // Every record's row is there: the rows move to their new places, their texts are not
        // made again.
        std::vector<int32_t> rowOf(size_t(n) + 1);
        for (int row = 1; row <= n; ++row)
            rowOf[size_t(shown[size_t(row)])] = row;
        std::vector<int32_t> source(size_t(n) + 1, 0);
        for (int p = 1; p <= n; ++p) {
            const int pos = largestFirst ? n - p + 1 : p;
            const int row = options.Reversed ? n - p + 1 : p;
            const int32_t r = tables.DisplayOrder[size_t(pos)];
            source[size_t(row)] = rowOf[size_t(r)];
            shown[size_t(row)] = r;
        }
        tables.Grids[kPageDetails].PermuteRows(source);
        return;
    }
    const ValueFormat f = FormatOf(run, options);
    for (int p = 1; p <= n; ++p) {
        const int pos = largestFirst ? n - p + 1 : p;
        const int row = options.Reversed ? n - p + 1 : p;
        FillDetailsRow(run, tables.Grids[kPageDetails], row, tables.DisplayOrder[size_t(pos)], f);
    }
}

// The keys of one record, gathered once per sort: the comparisons then read a small array
// instead of the large records, and texts are compared as ranks of their upper-case forms.
struct SortKey {
    double primary;
    double secondary;
    double position;
};

// Rank of each record's upper-case class or method name (equal texts, equal ranks), so that
// comparing ranks orders exactly as comparing the upper-case texts.
std::vector<int32_t> TextRanks(const LoadedRun& run, GridCol col)
{
    const int n = run.MethodCount;
    std::vector<std::string> upper(size_t(n) + 1);
    std::vector<int32_t> byText(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        const MethodRecord& r = run.Rec(i);
        upper[size_t(i)] = UpperCase(col == kColClass ? r.Class : r.Method);
        byText[size_t(i - 1)] = i;
    }
    std::sort(byText.begin(), byText.end(), [&](int32_t a, int32_t b) { return upper[size_t(a)] < upper[size_t(b)]; });
    std::vector<int32_t> rank(size_t(n) + 1, 0);
    int32_t r = 0;
    for (size_t k = 0; k < byText.size(); ++k) {
        if (k > 0 && upper[size_t(byText[k])] != upper[size_t(byText[k - 1])])
            ++r;
        rank[size_t(byText[k])] = r;
    }
    return rank;
}

} // namespace

void SortDetails(const LoadedRun& run, ViewOptions& options, ResultGrids& tables, DetailsSort code)
{
    const int n = run.MethodCount;
    if (code == kSortUnit || code == kSortClass || code == kSortMethod) {
        tables.ResetDisplayOrder(run.TableSize());
        if (code != kSortUnit && n >= 2) {
            const bool byClass = code == kSortClass;
            const std::vector<int32_t> first = TextRanks(run, byClass ? kColClass : kColMethod);
            const std::vector<int32_t> second = TextRanks(run, byClass ? kColMethod : kColClass);
            formats::ShellSort(tables.DisplayOrder.begin() + 1, tables.DisplayOrder.begin() + n + 1,
                               [&](int32_t a, int32_t b) {
                                   if (first[size_t(a)] != first[size_t(b)])
                                       return first[size_t(a)] > first[size_t(b)];
                                   return second[size_t(a)] > second[size_t(b)];
                               });
        }
        Refill(run, options, tables, false);
        options.SortCode = code;
        return;
    }
    const NumericSort* sort = nullptr;
    for (const NumericSort& s : kNumeric)
        if (s.code == code)
            sort = &s;
    if (!sort || n < 2)
        return;
    tables.ResetDisplayOrder(run.TableSize());
    std::vector<SortKey> keys(size_t(n) + 1);
    for (int i = 1; i <= n; ++i) {
        const MethodRecord& r = run.Rec(i);
        keys[size_t(i)] = {KeyOf(r, sort->primary), KeyOf(r, sort->secondary), r.Position};
    }
    formats::ShellSort(tables.DisplayOrder.begin() + 1, tables.DisplayOrder.begin() + n + 1, [&](int32_t a, int32_t b) {
        const SortKey& x = keys[size_t(a)];
        const SortKey& y = keys[size_t(b)];
        if (x.primary != y.primary)
            return x.primary > y.primary;
        if (x.secondary != y.secondary)
            return x.secondary > y.secondary;
        return x.position < y.position;
    });
    Refill(run, options, tables, true);
    options.SortCode = code;
}

void SortDetails(ViewerSession& s, DetailsSort code) { SortDetails(s.Run, s.Options, s.Tables, code); }

void HeaderClick(ViewerSession& s, int column)
{
    if (column < kColUnit || column > kColPercentChild)
        return;
    const DetailsSort code = SortOfColumn(column);
    if (code == s.Options.SortCode)
        s.Options.Reversed = !s.Options.Reversed;
    SortDetails(s, code);
}

SortIndicator SortIndicatorOf(const ViewOptions& options)
{
    SortIndicator s;
    if (!IsColumnSort(options.SortCode))
        return s;
    s.Column = options.SortCode - 1;
    // The name sorts fill from A upwards, the figure sorts from the largest value.
    const bool largestFirst = options.SortCode > kSortMethod;
    s.Descending = largestFirst != options.Reversed;
    return s;
}

DetailsSort SortCodeOfName(const std::string& name)
{
    static const char* const kNames[] = {"unit",        "class",        "method",       "percent",      "calls",
                                         "min-rt",      "av-rt",        "max-rt",       "rt-sum",       "min-rt-child",
                                         "av-rt-child", "max-rt-child", "rt-sum-child", "percent-child"};
    for (int c = kColUnit; c <= kColPercentChild; ++c)
        if (name == kNames[c - kColUnit])
            return SortOfColumn(c);
    if (name == "change")
        return kSortChange;
    if (name == "change-child")
        return kSortChangeChild;
    return kSortNone;
}

} // namespace viewer
