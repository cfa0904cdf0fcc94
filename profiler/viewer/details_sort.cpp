#include "viewer/details_sort.h"

#include "viewer/result_tables.h"
#include "viewer/shell_sort.h"

namespace viewer {

namespace {

struct NumericSort {
    int code;
    int primary;   // Values index, or -1 AvgChange, -2 AvgChangeChild
    int secondary; // Values index, or 0 for Position
};

const NumericSort kNumeric[] = {
    {5, 5, 0},    {6, 6, 10},   {7, 7, 10},   {8, 8, 10},   {9, 9, 10},
    {10, 10, 0},  {11, 11, 14}, {12, 12, 14}, {13, 13, 14}, {14, 14, 0},
    {15, 15, 0},  {kSortChange, -1, 10}, {kSortChangeChild, -2, 14},
};

double Primary(const MethodRecord& r, int which)
{
    if (which == -1)
        return r.AvgChange;
    if (which == -2)
        return r.AvgChangeChild;
    return r.Values[size_t(which)];
}

double Secondary(const MethodRecord& r, int which)
{
    return which == 0 ? r.Position : r.Values[size_t(which)];
}

void Refill(ViewerModel& m, bool largestFirst)
{
    const int n = m.MethodCount;
    for (int p = 1; p <= n; ++p) {
        const int pos = largestFirst ? n - p + 1 : p;
        const int row = m.Reversed ? n - p + 1 : p;
        FillDetailsRow(m, row, m.DisplayOrder[size_t(pos)]);
    }
}

} // namespace

void SortDetails(ViewerModel& m, int code)
{
    const int n = m.MethodCount;
    if (code >= 2 && code <= 4) {
        m.ResetDisplayOrder();
        if (code != 2 && n >= 2) {
            const bool byClass = code == 3;
            ShellSort(m.DisplayOrder, 1, n, [&](int32_t a, int32_t b) {
                const MethodRecord& x = m.Rec(a);
                const MethodRecord& y = m.Rec(b);
                const std::string& px = x.Cells[byClass ? 2 : 3];
                const std::string& py = y.Cells[byClass ? 2 : 3];
                const int c = UpperCase(px).compare(UpperCase(py));
                if (c != 0)
                    return c > 0;
                return UpperCase(x.Cells[byClass ? 3 : 2]) > UpperCase(y.Cells[byClass ? 3 : 2]);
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
    ShellSort(m.DisplayOrder, 1, n, [&](int32_t a, int32_t b) {
        const MethodRecord& x = m.Rec(a);
        const MethodRecord& y = m.Rec(b);
        const double px = Primary(x, sort->primary), py = Primary(y, sort->primary);
        if (px != py)
            return px > py;
        const double sx = Secondary(x, sort->secondary), sy = Secondary(y, sort->secondary);
        if (sx != sy)
            return sx > sy;
        return x.Position < y.Position;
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
