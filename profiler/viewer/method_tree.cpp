#include "viewer/method_tree.h"

#include <algorithm>

#include "viewer/details_search.h"

namespace viewer {

namespace {

int FirstRecord(TreeSource source, const ViewerSession& m)
{
    return source == TreeSource::Measured ? 1 : m.Run.MethodCount + 1;
}

int LastRecord(TreeSource source, const ViewerSession& m)
{
    return source == TreeSource::Measured ? m.Run.MethodCount : m.Run.MethodCount + m.Run.NeverCalledShown();
}

int RecordAt(TreeSource source, const ViewerSession& m, int i)
{
    if (source == TreeSource::Measured && i < int(m.Tables.DisplayOrder.size()) && m.Tables.DisplayOrder[size_t(i)] > 0)
        return m.Tables.DisplayOrder[size_t(i)];
    return i;
}

} // namespace

std::vector<std::string> TreeUnits(const ViewerSession& m, TreeSource source)
{
    std::vector<std::string> units;
    std::string last;
    bool first = true;
    for (int i = FirstRecord(source, m); i <= LastRecord(source, m); ++i) {
        const MethodRecord& r = m.Run.Rec(RecordAt(source, m, i));
        std::string upper = UpperCase(r.Unit);
        if (first || upper != last) {
            units.push_back(r.Unit);
            last = std::move(upper);
            first = false;
        }
    }
    return units;
}

std::vector<TreeNode> TreeChildren(const ViewerSession& m, TreeSource source, const std::string& unit)
{
    std::vector<TreeNode> nodes;
    const std::string wanted = UpperCase(unit);
    const int last = LastRecord(source, m);
    int i = FirstRecord(source, m);
    while (i <= last && UpperCase(m.Run.Rec(i).Unit) != wanted)
        ++i;
    std::string lastClass;
    bool haveClass = false;
    TreeNode* current = nullptr;
    for (; i <= last && UpperCase(m.Run.Rec(i).Unit) == wanted; ++i) {
        const MethodRecord& r = m.Run.Rec(i);
        const std::string cls = UpperCase(r.Class);
        if (!haveClass || cls != lastClass) {
            lastClass = cls;
            haveClass = true;
            if (cls != "---") {
                nodes.push_back(TreeNode{r.Class, {}, true});
                current = &nodes.back();
            } else {
                current = nullptr;
            }
        }
        if (current)
            current->Methods.push_back(r.Method);
        else
            nodes.push_back(TreeNode{r.Method, {}, false});
        if (current)
            current = &nodes.back(); // push_back above may have moved it
    }
    return nodes;
}

int TreeNodeRow(const ViewerSession& m, const std::string& unit, const std::string& cls, const std::string& method)
{
    GridViewport view;
    view.Selected = 1;
    view.Visible = m.Tables.Grids[kPageDetails].RowCount();
    int row = SearchDetails(m, view, kColUnit, unit, SearchKey::Other);
    if (row <= 0)
        return -1;
    const GridModel& g = m.Tables.Grids[kPageDetails];
    if (!cls.empty() && UpperCase(g.Cell(kColClass, row)) != UpperCase(cls)) {
        row = SearchDetails(m, view, kColClass, cls, SearchKey::Other);
        if (row <= 0)
            return -1;
    }
    if (!method.empty() && UpperCase(g.Cell(kColMethod, row)) != UpperCase(method)) {
        row = SearchDetails(m, view, kColMethod, method, SearchKey::Other);
        if (row <= 0)
            return -1;
    }
    return row;
}

TreeProgress MakeTreeProgress(int count, int barWidth)
{
    TreeProgress p;
    const int room = std::max(1, barWidth - 2);
    if (count <= room) {
        p.Maximum = count;
    } else {
        p.Maximum = room;
        p.Divisor = count / room + 1;
    }
    return p;
}

} // namespace viewer
