// Re-sorting the Details table: by a column header (codes 2..15) or by the change against the
// history run (17, 18). The sort code says which sort produced the current row order.
#pragma once

#include "viewer/viewer_model.h"

#include <string>

namespace viewer {

inline constexpr int kSortChange = 17;
inline constexpr int kSortChangeChild = 18;

// Sorts with `code` and refills the Details rows (Reversed fills them from the bottom up).
void SortDetails(ViewerModel& m, int code);
// A click on the header of Details column 1..14: the same column again toggles Reversed first.
void HeaderClick(ViewerModel& m, int column);

// The code of a column name as the command line writes it ("unit", "calls", "av-rt-child",
// "change", ...); 0 when unknown.
int SortCodeOfName(const std::string& name);

} // namespace viewer
