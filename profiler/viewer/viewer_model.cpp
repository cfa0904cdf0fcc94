#include "viewer/viewer_model.h"

#include "viewer/viewer_texts.h"

#include <algorithm>

namespace viewer {

namespace {

GridModel MakeGrid(int cols, int rows, char headerSet, int boldColumn)
{
    GridModel g(cols, rows);
    for (int c = 0; c < cols; ++c) {
        GridColumn& col = g.Column(c);
        col.Visible = !(c == 6 || c == 8 || c == 10 || c == 12);
        col.ColourGroup = c <= 3 ? 0 : (c <= 9 ? 1 : 2);
        col.AlignRight = c == 0 || c >= 4;
        col.Background = c == 0 ? 1 : 0;
    }
    if (boldColumn >= 0)
        g.Column(boldColumn).Bold = true;
    g.SetHeaders(HeaderSet(headerSet));
    return g;
}

TMessDaten Placeholder(const std::string& cls, const std::string& method)
{
    TMessDaten r;
    r.Cells[1] = "-procedure";
    r.Cells[2] = cls;
    r.Cells[3] = method;
    return r;
}

} // namespace

ViewerModel::ViewerModel()
    : MethodTable(1),
      UnknownRecord(Placeholder("not part", "of this run")),
      FilteredRecord(Placeholder("filtered", "out")),
      DisplayOrder(1, 0),
      ProcIndex(size_t(kTableSize) + 1, -1),
      Grids{MakeGrid(15, kInitialListRows, 'A', -1), MakeGrid(15, kTopRows + 1, 'B', 9),
            MakeGrid(6, kTopRows + 1, 'C', 4),     MakeGrid(15, kTopRows + 1, 'B', 5),
            MakeGrid(6, kTopRows + 1, 'D', 4),     MakeGrid(15, kTopRows + 1, 'B', 13),
            MakeGrid(6, kTopRows + 1, 'E', 4),     MakeGrid(6, kTopRows + 1, 'F', 4),
            MakeGrid(6, kTopRows + 1, 'G', 4),     MakeGrid(15, kInitialListRows, 'A', 13)}
{
    Grids[kPageMaxChildG].Column(4).ColourGroup = 2;
    Grids[kPageMaxChildG].Column(5).ColourGroup = 2;
    Grids[kPageClasses].Column(5).ColourGroup = 1;
    Grids[kPageUnits].Column(5).ColourGroup = 1;
    DetailsLabel = ViewText("LabDetails",
                            "This page shows runtime and calls of all methods, without and with ( * ) child times");
}

TMessDaten& ViewerModel::Rec(int index)
{
    if (index == kUnknownProcedure)
        return UnknownRecord;
    if (index == kFilteredProcedure)
        return FilteredRecord;
    return MethodTable[size_t(index)];
}

const TMessDaten& ViewerModel::Rec(int index) const
{
    return const_cast<ViewerModel*>(this)->Rec(index);
}

void ViewerModel::EnsureRecords(int count)
{
    if (MethodTable.size() < size_t(count) + 1) {
        MethodTable.resize(size_t(count) + 1);
        DisplayOrder.resize(size_t(count) + 1);
    }
}

void ViewerModel::ReserveRecords(int count)
{
    count = std::min(count, kMaxMethods);
    if (MethodTable.capacity() < size_t(count) + 1)
        MethodTable.reserve(size_t(count) + 1);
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
    const std::string stem = name.size() >= 3 ? name.substr(0, name.size() - 3) : name;
    DefaultHistoryName = stem + "hst";
    DefaultCsvName = stem + "csv";
}

} // namespace viewer
