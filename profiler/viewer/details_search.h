// Searching the Details table by the beginning of a unit, class or method name.
#pragma once

#include "viewer/viewer_model.h"

#include <string>

namespace viewer {

enum class SearchKey { Other, F3, PageUp, PageDown, CtrlPageUp, CtrlPageDown };

// Looks in column 1, 2 or 3 of the Details rows for the first text that begins with `text`
// (without regard to case), from the selected row (F3: the row after it when it is visible).
// Found: the row is selected and scrolled into view; returns it. Not found: the selection is
// cleared (kept for F3); returns 0. The page keys only scroll the Details grid (no search).
int SearchDetails(ViewerModel& m, int column, const std::string& text, SearchKey key);

} // namespace viewer
