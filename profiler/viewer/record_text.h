// The texts of a method record as the grids, the call graph and the command line show them: made
// from the record's typed fields when they are shown, never stored with the record.
#pragma once

#include "viewer/grid_model.h"
#include "viewer/method_record.h"
#include "viewer/value_format.h"

#include <string>

namespace viewer {

// The text of a full row's column (kColUnit .. kColPercentChild) of the record. A record without
// measured figures (a never-called method, a placeholder) shows its names and empty figures.
std::string RecordCellText(const MethodRecord& r, GridCol col, const ValueFormat& f);

// Columns kColUnit .. kColPercentChild of a grid's row from the record.
void SetRecordCells(GridModel& g, int row, const MethodRecord& r, const ValueFormat& f);

// The value a Details sort compares for a figure column (kColPercent .. kColPercentChild).
double RecordValue(const MethodRecord& r, GridCol col);

} // namespace viewer
