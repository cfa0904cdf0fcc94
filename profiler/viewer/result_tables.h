// The result tables of a loaded run: key order of the records, the unit and class tables, the
// three top-twelve tables with their bar charts, the Details table and the start points.
#pragma once

#include "viewer/loaded_run.h"
#include "viewer/result_grids.h"
#include "viewer/value_format.h"

#include <string>

namespace viewer {

// Sorts records first..last by SortKey (moves the records themselves).
void SortByKey(LoadedRun& run, int first, int last);
// Leaves the classes' group key in each record's SortKey and each group's sum with its leader.
void BuildUnitAndClassTables(LoadedRun& run, ResultGrids& tables, const ValueFormat& f);
// The group of a record on the units page (upper-case unit) and on the classes page (upper-case
// unit and class; "---" for methods without a class, which that page leaves out).
std::string UnitGroupKey(const MethodRecord& r);
std::string ClassGroupKey(const MethodRecord& r);
void BuildTopTables(const LoadedRun& run, ResultGrids& tables, const ValueFormat& f);
// Record i into Details row i; each record keeps its row as Position (the order of ties).
void BuildDetailsTable(LoadedRun& run, ResultGrids& tables, const ValueFormat& f);
void BuildStartPoints(const LoadedRun& run, ResultGrids& tables);

// Writes record r into Details row `row` of `details`: the record's columns, the purple mark of
// the method column and the faster/slower marks (the run column is left alone).
void FillDetailsRow(const LoadedRun& run, GridModel& details, int row, int r, const ValueFormat& f);
// The faster/slower marks of the two average columns for record r in `grid`'s row.
void SetChangeMarks(const LoadedRun& run, GridModel& grid, int row, int r);
// The two min/max check boxes: the minimum and maximum columns of the own runtime and of the
// runtime incl. child in the Details, Max RT-T, Max Calls-T and Max RT incl child-T grids. Only
// runs measured with MINIMAX have these values; for others the columns stay hidden and the
// result is false.
bool ShowMinMaxColumns(const LoadedRun& run, ResultGrids& tables, bool own, bool child);

// Clears the rows 1..12 of the eight small grids and the five charts.
void ClearSmallTables(ResultGrids& tables);

} // namespace viewer
