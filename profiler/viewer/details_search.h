// Searching the Details table by the beginning of a unit, class or method name, and the page keys
// of the search edits. The window owns where the grid stands; the search takes and returns it.
#pragma once

#include "viewer/grid_model.h"

#include <string>

namespace viewer {

enum class SearchKey { Other, F3, PageUp, PageDown, CtrlPageUp, CtrlPageDown };

// Where the Details grid stands on the screen: the selected row (-1 none), the first data row
// shown and the number of data rows that fit.
struct GridViewport {
    int Selected = -1;
    int Top = 1;
    int Visible = 20;
};

// Looks in column kColUnit, kColClass or kColMethod of the Details rows 1..methodCount for the first text that
// begins with `text` (without regard to case), from the selected row (F3: the row after it when
// it is visible). Found: the row is selected and scrolled into view; returns it. Not found: the
// selection is cleared (kept for F3); returns 0. The page keys only scroll (no search).
int SearchDetails(const GridModel& details, int methodCount, GridViewport& view, int column, const std::string& text,
                  SearchKey key);

} // namespace viewer
