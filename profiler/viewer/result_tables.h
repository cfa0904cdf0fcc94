// The result tables of a loaded run: key order of the records, the unit and class tables, the
// three top-twelve tables with their bar charts, the Details table and the start points.
#pragma once

#include "viewer/viewer_session.h"

namespace viewer {

// Sorts records first..last by SortKey (moves the records themselves).
void SortByKey(ViewerSession& m, int first, int last);
void BuildUnitAndClassTables(ViewerSession& m);
// The group of a record on the units page (upper-case unit) and on the classes page (upper-case
// unit and class; "---" for methods without a class, which that page leaves out).
std::string UnitGroupKey(const MethodRecord& r);
std::string ClassGroupKey(const MethodRecord& r);
void BuildTopTables(ViewerSession& m);
void BuildDetailsTable(ViewerSession& m);
void BuildStartPoints(ViewerSession& m);

// Writes record r into Details row `row`: columns 1..14, the purple mark of column 3 and the
// faster/slower marks (column 0 is left alone).
void FillDetailsRow(ViewerSession& m, int row, int r, const ValueFormat& f);
// The faster/slower marks of columns 7 and 11 for record r in `grid`'s row.
void SetChangeMarks(const ViewerSession& m, GridModel& grid, int row, int r);
// The two min/max check boxes: columns 6 and 8 (own runtime) and 10 and 12 (incl. child) of the
// Details, Max RT-T, Max Calls-T and Max RT incl child-T grids. Only runs measured with MINIMAX
// have these values; for others the columns stay hidden and the result is false.
bool ShowMinMaxColumns(ViewerSession& m, bool own, bool child);

// Clears the rows 1..12 of the eight small grids and the five charts.
void ClearSmallTables(ViewerSession& m);

} // namespace viewer
