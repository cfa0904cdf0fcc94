/*
 * Sets up the viewer's empty state and hands out its method records by index. Records count from
 * 1, with slot 0 left unused, and two indices outside the table lead to fixed placeholder records.
 * A table is grown in steps: ReserveRecords may set memory aside, EnsureRecords makes the indices
 * usable, and ResetDisplayOrder numbers the order.
 */
#include "viewer/viewer_model.h"

#include "viewer/viewer_texts.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

namespace viewer {

namespace {

GridModel MakeGrid(int cols, int rows, GridHeaders headerSet, int boldColumn)
{
    GridModel g(cols, rows);
    for (int c = 0; c < cols; ++c) {
        GridColumn& col = g.Column(c);
        col.Visible = !(c == kColMinRT || c == kColMaxRT || c == kColMinRTChild || c == kColMaxRTChild);
        // Text columns get group 0, own times 1 and child times 2. The test goes by column number
        // alone, so the constructor corrects some columns of the small grids.
        col.ColourGroup = c <= kColMethod ? 0 : (c <= kColRTSum ? 1 : 2);
        col.AlignRight = c == kColRun || c > kColMethod;
        col.Background = c == kColRun ? 1 : 0;
    }
    if (boldColumn >= 0)
        g.Column(boldColumn).Bold = true;
    g.SetHeaders(HeaderSet(headerSet));
    return g;
}

MethodRecord Placeholder(const std::string& cls, const std::string& method)
{
    MethodRecord r;
    r.Unit = "-procedure";
    r.Class = cls;
    r.Method = method;
    return r;
}

// A large table (some 100 MB for 64,000 methods) is touched once per 4 KiB page while it is
// filled; on large pages the first load costs a fraction of the page faults. Only advice: where
// the system has no large pages nothing changes.
void AdviseLargePages(void* data, size_t bytes)
{
    constexpr uintptr_t kPage = 4096;
    // Start rounds up and end rounds down, leaving whole pages inside the block: address 5000 with
    // 10000 bytes gives 8192 to 12288.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kPage - 1);
    // A block holding no whole page can put end before begin, and the unsigned difference would
    // wrap to a huge length.
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

// The grids must stand in the order of the Page values, because pages index this array.
ViewerModel::ViewerModel()
    : MethodTable(1),
      UnknownRecord(Placeholder("not part", "of this run")),
      FilteredRecord(Placeholder("filtered", "out")),
      DisplayOrder(1, 0),
      ProcIndex(size_t(kTableSize) + 1, -1),
      Grids{MakeGrid(kFullColumns, kInitialListRows, GridHeaders::List, -1),
            MakeGrid(kFullColumns, kTopRows + 1, GridHeaders::TopTwelve, kColRTSum),
            MakeGrid(kSmallColumns, kTopRows + 1, GridHeaders::RuntimeBars, kColSmallValue),
            MakeGrid(kFullColumns, kTopRows + 1, GridHeaders::TopTwelve, kColCalls),
            MakeGrid(kSmallColumns, kTopRows + 1, GridHeaders::CallsBars, kColSmallValue),
            MakeGrid(kFullColumns, kTopRows + 1, GridHeaders::TopTwelve, kColRTSumChild),
            MakeGrid(kSmallColumns, kTopRows + 1, GridHeaders::ChildBars, kColSmallValue),
            MakeGrid(kSmallColumns, kTopRows + 1, GridHeaders::Classes, kColSmallValue),
            MakeGrid(kSmallColumns, kTopRows + 1, GridHeaders::Units, kColSmallValue),
            MakeGrid(kFullColumns, kInitialListRows, GridHeaders::List, kColRTSumChild)}
{
    Grids[kPageMaxChildG].Column(kColSmallValue).ColourGroup = 2;
    Grids[kPageMaxChildG].Column(kColSmallPercent).ColourGroup = 2;
    Grids[kPageClasses].Column(kColSmallPercent).ColourGroup = 1;
    Grids[kPageUnits].Column(kColSmallPercent).ColourGroup = 1;
    DetailsLabel = ViewText("LabDetails",
                            "This page shows runtime and calls of all methods, without and with ( * ) child times");
}

// The reference lasts only until the table reallocates, so fetch it again after EnsureRecords or
// ReserveRecords. Both placeholders are shared: a write to one shows wherever its index is used.
MethodRecord& ViewerModel::Rec(int index)
{
    if (index == kUnknownProcedure)
        return UnknownRecord;
    if (index == kFilteredProcedure)
        return FilteredRecord;
    return MethodTable[size_t(index)];
}

const MethodRecord& ViewerModel::Rec(int index) const
{
    return const_cast<ViewerModel*>(this)->Rec(index);
}

// Never shrinks. Added DisplayOrder entries are 0, the unused record, until ResetDisplayOrder
// runs.
void ViewerModel::EnsureRecords(int count)
{
    if (MethodTable.size() < size_t(count) + 1) {
        MethodTable.resize(size_t(count) + 1);
        DisplayOrder.resize(size_t(count) + 1);
    }
}

// Changes capacity only, so EnsureRecords is still needed before Rec. The advice precedes the
// filling, since it is the first touch of each page that it should make cheaper.
void ViewerModel::ReserveRecords(int count)
{
    count = std::min(count, kMaxMethods);
    if (MethodTable.capacity() < size_t(count) + 1) {
        MethodTable.reserve(size_t(count) + 1);
        AdviseLargePages(MethodTable.data(), MethodTable.capacity() * sizeof(MethodRecord));
    }
}

void ViewerModel::ResetDisplayOrder()
{
    for (size_t i = 0; i < DisplayOrder.size(); ++i)
        DisplayOrder[i] = int32_t(i);
}

ValueFormat ViewerModel::Format() const
{
    ValueFormat f;
    f.CyclesMode = CyclesMode;
    f.TimeUnitMode = TimeUnitMode;
    // FormatTime divides by the clock, so an unknown clock of 0 becomes 1.
    f.ClockMHz = ClockMHz > 0 ? ClockMHz : 1;
    f.German = German;
    return f;
}

void ViewerModel::SetFileNames(const std::string& resultFile)
{
    ResultFileName = resultFile;
    const size_t slash = resultFile.rfind('/');
    ResultDirectory = slash == std::string::npos ? std::string("./") : resultFile.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? resultFile : resultFile.substr(slash + 1);
    // For "/tmp/run.txt" the folder is "/tmp/" and the stem "run.", giving "run.hst" and "run.csv"
    // without a folder.
    const std::string stem = name.size() >= 3 ? name.substr(0, name.size() - 3) : name;
    DefaultHistoryName = stem + "hst";
    DefaultCsvName = stem + "csv";
}

int FindMethodRecord(const ViewerModel& m, const std::string& unit, const std::string& cls, const std::string& method)
{
    // Goes by table index, not display order, so sorting the display doesn't change which of
    // several equal records is found.
    for (int i = 1; i <= m.MethodCount; ++i) {
        const MethodRecord& r = m.Rec(i);
        if (r.Unit == unit && r.Class == cls && r.Method == method)
            return i;
    }
    return 0;
}

} // namespace viewer
