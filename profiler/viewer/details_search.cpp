#include "viewer/details_search.h"

#include <algorithm>

namespace viewer {

int SearchDetails(ViewerModel& m, int column, const std::string& text, SearchKey key)
{
    GridModel& g = m.Grids[kPageDetails];
    const int lastTop = std::max(1, g.RowCount() - g.VisibleRows);
    switch (key) {
    case SearchKey::PageUp: g.TopRow = std::max(1, g.TopRow - g.VisibleRows + 1); return 0;
    case SearchKey::CtrlPageUp: g.TopRow = 1; return 0;
    case SearchKey::PageDown: g.TopRow = std::min(g.TopRow + g.VisibleRows, lastTop); return 0;
    case SearchKey::CtrlPageDown: g.TopRow = lastTop; return 0;
    default: break;
    }
    if (text.empty())
        return 0;
    int start;
    if (key == SearchKey::F3) {
        const bool visible = g.SelectedRow >= g.TopRow && g.SelectedRow < g.TopRow + g.VisibleRows;
        start = g.SelectedRow < 0 ? g.TopRow : (visible ? g.SelectedRow + 1 : g.TopRow);
    } else {
        start = g.SelectedRow < 0 ? 1 : g.SelectedRow;
    }
    const std::string wanted = UpperCase(text);
    for (int row = std::max(start, 1); row <= m.MethodCount; ++row) {
        const std::string cell = UpperCase(g.Cell(column, row));
        if (cell.compare(0, wanted.size(), wanted) == 0) {
            if (row < g.TopRow || row >= g.TopRow + g.VisibleRows)
                g.TopRow = row;
            g.SelectedRow = row;
            return row;
        }
    }
    if (key != SearchKey::F3)
        g.SelectedRow = -1;
    return 0;
}

} // namespace viewer
