/*
 * Builds the ten result grids with their column styles and headers, and resets the display order
 * of the records; one helper styles columns by index, then the constructor corrects the small
 * grids whose colours differ.
 */
#include "viewer/result_grids.h"

#include "viewer/viewer_texts.h"

namespace viewer {

namespace {

// A negative boldColumn leaves every column as it is, which the Details grid uses.
GridModel MakeGrid(int cols, int rows, GridHeaders headerSet, int boldColumn)
{
    GridModel g(cols, rows);
    for (int c = 0; c < cols; ++c) {
        GridColumn& col = g.Column(c);
        col.Visible = !(c == kColMinRT || c == kColMaxRT || c == kColMinRTChild || c == kColMaxRTChild);
        col.ColourGroup = c <= kColMethod ? 0 : (c <= kColRTSum ? 1 : 2);
        col.AlignRight = c == kColRun || c > kColMethod;
        col.Background = c == kColRun ? 1 : 0;
    }
    if (boldColumn >= 0)
        g.Column(boldColumn).Bold = true;
    g.SetHeaders(HeaderSet(headerSet));
    return g;
}

} // namespace

// The initialisers must stand in the order of Page, because the grids are reached by page index.
// The + 1 makes room for row 0 ahead of data rows 1..12.
ResultGrids::ResultGrids()
    : Grids{MakeGrid(kFullColumns, kInitialListRows, GridHeaders::List, -1),
            MakeGrid(kFullColumns, kTopRows + 1, GridHeaders::TopTwelve, kColRTSum),
            MakeGrid(kSmallColumns, kTopRows + 1, GridHeaders::RuntimeBars, kColSmallValue),
            MakeGrid(kFullColumns, kTopRows + 1, GridHeaders::TopTwelve, kColCalls),
            MakeGrid(kSmallColumns, kTopRows + 1, GridHeaders::CallsBars, kColSmallValue),
            MakeGrid(kFullColumns, kTopRows + 1, GridHeaders::TopTwelve, kColRTSumChild),
            MakeGrid(kSmallColumns, kTopRows + 1, GridHeaders::ChildBars, kColSmallValue),
            MakeGrid(kSmallColumns, kTopRows + 1, GridHeaders::Classes, kColSmallValue),
            MakeGrid(kSmallColumns, kTopRows + 1, GridHeaders::Units, kColSmallValue),
            MakeGrid(kFullColumns, kInitialListRows, GridHeaders::List, kColRTSumChild)},
      DisplayOrder(1, 0)
{
    // These replace the groups MakeGrid derived from the column index alone, so they must run
    // after it.
    Grids[kPageMaxChildG].Column(kColSmallValue).ColourGroup = 2;
    Grids[kPageMaxChildG].Column(kColSmallPercent).ColourGroup = 2;
    Grids[kPageClasses].Column(kColSmallPercent).ColourGroup = 1;
    Grids[kPageUnits].Column(kColSmallPercent).ColourGroup = 1;
}

void ResultGrids::ResetDisplayOrder(int records)
{
    // Slot 0 is a filler that lets records count from 1: 3 records give {0, 1, 2, 3}.
    DisplayOrder.resize(size_t(records) + 1);
    for (size_t i = 0; i < DisplayOrder.size(); ++i)
        DisplayOrder[i] = int32_t(i);
}

} // namespace viewer
