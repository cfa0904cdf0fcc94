// Re-sorting the Details table: by a column header or by the change against the history run
// (DetailsSort). The options' SortCode says which sort produced the current row order.
#pragma once

#include "viewer/viewer_session.h"

#include <string>

namespace viewer {

// Sorts the run's records with `code` into the display order and refills the Details rows
// (options.Reversed fills them from the bottom up); options.SortCode records the sort.
void SortDetails(const LoadedRun& run, ViewOptions& options, ResultGrids& tables, DetailsSort code);
void SortDetails(ViewerSession& s, DetailsSort code);
// A click on the header of a Details column kColUnit..kColPercentChild: the same column again
// toggles Reversed first.
void HeaderClick(ViewerSession& s, int column);

// The header mark of the current Details sort: its column (-1 for the change sorts, which have
// none) and whether the rows run from the largest value down.
struct SortIndicator {
    int Column = -1;
    bool Descending = false;
};
SortIndicator SortIndicatorOf(const ViewOptions& options);

// The sort of a column name as the command line writes it ("unit", "calls", "av-rt-child",
// "change", ...); kSortNone when unknown.
DetailsSort SortCodeOfName(const std::string& name);

} // namespace viewer
