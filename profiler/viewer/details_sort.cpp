#include "viewer/details_sort.h"

#include "viewer/record_text.h"
#include "viewer/result_tables.h"
#include "viewer/shell_sort.h"

#include <algorithm>

namespace viewer {

namespace {

// Stand-ins for a key column: the change against history, and the row of the unsorted table.
inline constexpr int kByChange = -1;
inline constexpr int kByChangeChild = -2;
inline constexpr int kByPosition = -3;

struct NumericSort {
    int code;
    int primary;   // a figure column, kByChange or kByChangeChild
    int secondary; // a figure column or kByPosition
};

const NumericSort kNumeric[] = {
    {5, kColPercent, kByPosition},
    {6, kColCalls, kColRTSum},
    {7, kColMinRT, kColRTSum},
    {8, kColAvgRT, kColRTSum},
    {9, kColMaxRT, kColRTSum},
    {10, kColRTSum, kByPosition},
    {11, kColMinRTChild, kColRTSumChild},
    {12, kColAvgRTChild, kColRTSumChild},
    {13, kColMaxRTChild, kColRTSumChild},
    {14, kColRTSumChild, kByPosition},
    {15, kColPercentChild, kByPosition},
    {kSortChange, kByChange, kColRTSum},
    {kSortChangeChild, kByChangeChild, kColRTSumChild},
};

double KeyOf(const MethodRecord& r, int which)
{
    switch (which) {
    case kByChange: return r.AvgChange;
    case kByChangeChild: return r.AvgChangeChild;
    case kByPosition: return r.Position;
    default: return RecordValue(r, GridCol(which));
    }
}

void Refill(ViewerModel& m, bool largestFirst)
{
    const int n = m.MethodCount;
    const ValueFormat f = m.Format();
    for (int p = 1; p <= n; ++p) {
        const int pos = largestFirst ? n - p + 1 : p;
        const int row = m.Reversed ? n - p + 1 : p;
        FillDetailsRow(m, row, m.DisplayOrder[size_t(pos)], f);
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
std::vector<int32_t> TextRanks(const ViewerModel& m, GridCol col)
{
    const int n = m.MethodCount;
    std::vector<std::string> upper(size_t(n) + 1);
    std::vector<int32_t> byText(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        const MethodRecord& r = m.Rec(i);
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

void SortDetails(ViewerModel& m, int code)
{
    const int n = m.MethodCount;
    if (code >= 2 && code <= 4) {
        m.ResetDisplayOrder();
        if (code != 2 && n >= 2) {
            const bool byClass = code == 3;
            const std::vector<int32_t> first = TextRanks(m, byClass ? kColClass : kColMethod);
            const std::vector<int32_t> second = TextRanks(m, byClass ? kColMethod : kColClass);
            ShellSort(m.DisplayOrder, 1, n, [&](int32_t a, int32_t b) {
                if (first[size_t(a)] != first[size_t(b)])
                    return first[size_t(a)] > first[size_t(b)];
                return second[size_t(a)] > second[size_t(b)];
            });
        }
        Refill(m, false);
        m.SortCode = code;
        return;
    }
    const NumericSort* sort = nullptr;
    for (const NumericSort& s : kNumeric)
        if (s.code == code)
            sort = &s;
    if (!sort || n < 2)
        return;
    m.ResetDisplayOrder();
    std::vector<SortKey> keys(size_t(n) + 1);
    for (int i = 1; i <= n; ++i) {
        const MethodRecord& r = m.Rec(i);
        keys[size_t(i)] = {KeyOf(r, sort->primary), KeyOf(r, sort->secondary), r.Position};
    }
    ShellSort(m.DisplayOrder, 1, n, [&](int32_t a, int32_t b) {
        const SortKey& x = keys[size_t(a)];
        const SortKey& y = keys[size_t(b)];
        if (x.primary != y.primary)
            return x.primary > y.primary;
        if (x.secondary != y.secondary)
            return x.secondary > y.secondary;
        return x.position < y.position;
    });
    Refill(m, true);
    m.SortCode = code;
}

void HeaderClick(ViewerModel& m, int column)
{
    if (column < 1 || column > 14)
        return;
    const int code = column + 1;
    if (code == m.SortCode)
        m.Reversed = !m.Reversed;
    SortDetails(m, code);
}

int SortCodeOfName(const std::string& name)
{
    static const char* const kNames[] = {"unit", "class", "method", "percent", "calls", "min-rt", "av-rt",
                                         "max-rt", "rt-sum", "min-rt-child", "av-rt-child", "max-rt-child",
                                         "rt-sum-child", "percent-child"};
    for (int i = 0; i < 14; ++i)
        if (name == kNames[i])
            return i + 2;
    if (name == "change")
        return kSortChange;
    if (name == "change-child")
        return kSortChangeChild;
    return 0;
}

} // namespace viewer
