/*
 * Builds the levels of a unit, class and method tree from neighbouring records and leads a chosen
 * node back to its Details row. TreeUnits gives the top level, and TreeChildren fills one unit
 * when it is opened. Names are compared in upper case, but the shown text keeps the spelling of
 * the first record of its group. Nothing is kept between calls, so both read the run as it is at
 * that moment.
 */
#include "viewer/method_tree.h"

#include <algorithm>

#include "viewer/details_search.h"

namespace viewer {

namespace {

int FirstRecord(TreeSource source, const LoadedRun& run)
{
    // Never-called records directly follow the measured ones: with 50 measured methods they start
    // at 51.
    return source == TreeSource::Measured ? 1 : run.MethodCount + 1;
}

int LastRecord(TreeSource source, const LoadedRun& run)
{
    // With nothing to show, the last number is below the first and the callers' loops do not run.
    return source == TreeSource::Measured ? run.MethodCount : run.MethodCount + run.NeverCalledShown();
}

int RecordAt(TreeSource source, const ResultGrids& tables, int i)
{
    // Where DisplayOrder has no entry or no positive one for this position, the position itself
    // serves as the record number.
    if (source == TreeSource::Measured && i < int(tables.DisplayOrder.size()) && tables.DisplayOrder[size_t(i)] > 0)
        return tables.DisplayOrder[size_t(i)];
    return i;
}

} // namespace

std::vector<std::string> TreeUnits(const LoadedRun& run, const ResultGrids& tables, TreeSource source)
{
    std::vector<std::string> units;
    std::string last;
    bool first = true;
    for (int i = FirstRecord(source, run); i <= LastRecord(source, run); ++i) {
        const MethodRecord& r = run.Rec(RecordAt(source, tables, i));
        std::string upper = UpperCase(r.Unit);
        // Only the previous unit is compared, so a unit is listed once only if its records are
        // neighbours in the order read. The flag lets an empty unit name at the start be listed
        // too.
        if (first || upper != last) {
            units.push_back(r.Unit);
            last = std::move(upper);
            first = false;
        }
    }
    return units;
}

std::vector<TreeNode> TreeChildren(const LoadedRun& run, TreeSource source, const std::string& unit)
{
    std::vector<TreeNode> nodes;
    const std::string wanted = UpperCase(unit);
    const int last = LastRecord(source, run);
    int i = FirstRecord(source, run);
    // Records are read by number here, not through DisplayOrder. The first unbroken run of the
    // unit's records is taken.
    while (i <= last && UpperCase(run.Rec(i).Unit) != wanted)
        ++i;
    std::string lastClass;
    bool haveClass = false;
    TreeNode* current = nullptr;
    for (; i <= last && UpperCase(run.Rec(i).Unit) == wanted; ++i) {
        const MethodRecord& r = run.Rec(i);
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
        // A method goes under the open class node, or becomes a node of its own when its class is
        // "---".
        if (current)
            current->Methods.push_back(r.Method);
        else
            nodes.push_back(TreeNode{r.Method, {}, false});
        if (current)
            current = &nodes.back(); // push_back above may have moved it
    }
    return nodes;
}

int TreeNodeRow(const LoadedRun& run, const GridModel& g, const std::string& unit, const std::string& cls,
                const std::string& method)
{
    GridViewport view;
    view.Selected = 1;
    view.Visible = g.RowCount();
    int row = SearchDetails(g, run.MethodCount, view, kColUnit, unit, SearchKey::Other);
    if (row <= 0)
        return -1;
    // The class is searched only if the unit's row does not already show it; the method below
    // works the same way.
    if (!cls.empty() && UpperCase(g.Cell(kColClass, row)) != UpperCase(cls)) {
        row = SearchDetails(g, run.MethodCount, view, kColClass, cls, SearchKey::Other);
        if (row <= 0)
            return -1;
    }
    if (!method.empty() && UpperCase(g.Cell(kColMethod, row)) != UpperCase(method)) {
        row = SearchDetails(g, run.MethodCount, view, kColMethod, method, SearchKey::Other);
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
        // Rounding the step up keeps the position within Maximum. With 250 items and a bar of 102
        // pixels, room is 100 and the step 3, so the last position is 83.
        p.Divisor = count / room + 1;
    }
    return p;
}

} // namespace viewer
