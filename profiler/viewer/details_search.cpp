/*
 * Page keys only move the viewport's top row; with other keys the text is matched against
 * upper-cased cells from a start row down to the last method. The search does not wrap around, and
 * the caller's viewport is changed in place.
 */
#include "viewer/details_search.h"

#include "viewer/method_record.h"

#include <algorithm>

namespace viewer {

int SearchDetails(const GridModel& g, int methodCount, GridViewport& view, int column, const std::string& text,
                  SearchKey key)
{
    // With a RowCount of 101 and 20 visible rows the last top is 81, showing rows 81 to 100; a
    // short table stays at 1.
    const int lastTop = std::max(1, g.RowCount() - view.Visible);
    switch (key) {
    case SearchKey::PageUp: view.Top = std::max(1, view.Top - view.Visible + 1); return 0;
    case SearchKey::CtrlPageUp: view.Top = 1; return 0;
    case SearchKey::PageDown: view.Top = std::min(view.Top + view.Visible, lastTop); return 0;
    case SearchKey::CtrlPageDown: view.Top = lastTop; return 0;
    default: break;
    }
    if (text.empty())
        return 0;
    int start;
    if (key == SearchKey::F3) {
        const bool visible = view.Selected >= view.Top && view.Selected < view.Top + view.Visible;
        start = view.Selected < 0 ? view.Top : (visible ? view.Selected + 1 : view.Top);
    } else {
        // Starting on the selected row itself lets a longer text keep that row while it still
        // matches.
        start = view.Selected < 0 ? 1 : view.Selected;
    }
    const std::string wanted = UpperCase(text);
    for (int row = std::max(start, 1); row <= methodCount; ++row) {
        const std::string cell = UpperCase(g.Cell(column, row));
        if (cell.compare(0, wanted.size(), wanted) == 0) {
            if (row < view.Top || row >= view.Top + view.Visible)
                view.Top = row;
            view.Selected = row;
            return row;
        }
    }
    if (key != SearchKey::F3)
        view.Selected = -1;
    return 0;
}

} // namespace viewer
