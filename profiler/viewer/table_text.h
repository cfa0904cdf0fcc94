// A grid as aligned plain text for terminals: the visible columns, the header row first, then
// the data rows; blank rows (those that keep a grid's minimum height) are left out.
#pragma once

#include "viewer/grid_model.h"

#include <string>
#include <vector>

namespace viewer {

std::string GridAsText(const GridModel& grid);
// Rows of texts (first row = headers), all left-aligned.
std::string RowsAsText(const std::vector<std::vector<std::string>>& rows);

} // namespace viewer
