/*
 * Maps a grid column to a field of a method record, once as formatted text for display and once as
 * a plain number for sorting. The two switches over the figure columns must stay in step, or a
 * column would sort by something other than what it shows.
 */
#include "viewer/record_text.h"

namespace viewer {

std::string RecordCellText(const MethodRecord& r, GridCol col, const ValueFormat& f)
{
    // The names come first because records without figures have them too; only the figures below
    // depend on Measured.
    switch (col) {
    case kColUnit: return r.Unit;
    case kColClass: return r.Class;
    case kColMethod: return r.Method;
    default: break;
    }
    if (!r.Measured)
        return std::string();
    switch (col) {
    case kColPercent: return FormatTwoDecimals(r.Percent, f);
    case kColCalls: return FormatCount(double(r.Calls), f);
    case kColMinRT: return FormatTime(r.Own.Min, f);
    case kColAvgRT: return FormatTime(r.Own.Avg, f);
    case kColMaxRT: return FormatTime(r.Own.Max, f);
    case kColRTSum: return FormatTime(r.Own.Sum, f);
    case kColMinRTChild: return FormatTime(r.Child.Min, f);
    case kColAvgRTChild: return FormatTime(r.Child.Avg, f);
    case kColMaxRTChild: return FormatTime(r.Child.Max, f);
    case kColRTSumChild: return FormatTime(r.Child.Sum, f);
    case kColPercentChild: return FormatTwoDecimals(r.PercentChild, f);
    default: return std::string();
    }
}

void SetRecordCells(GridModel& g, int row, const MethodRecord& r, const ValueFormat& f)
{
    // Every column in the range is written, so figures left from an earlier record are overwritten
    // with empty text if this one has none.
    for (int c = kColUnit; c < kFullColumns; ++c)
        g.SetCell(c, row, RecordCellText(r, GridCol(c), f));
}

// Numbers are compared rather than their texts, since as text "10" would come before "9". A name
// column gives 0 for each record.
double RecordValue(const MethodRecord& r, GridCol col)
{
    switch (col) {
    case kColPercent: return r.Percent;
    case kColCalls: return double(r.Calls);
    case kColMinRT: return r.Own.Min;
    case kColAvgRT: return r.Own.Avg;
    case kColMaxRT: return r.Own.Max;
    case kColRTSum: return r.Own.Sum;
    case kColMinRTChild: return r.Child.Min;
    case kColAvgRTChild: return r.Child.Avg;
    case kColMaxRTChild: return r.Child.Max;
    case kColRTSumChild: return r.Child.Sum;
    case kColPercentChild: return r.PercentChild;
    default: return 0;
    }
}

} // namespace viewer
