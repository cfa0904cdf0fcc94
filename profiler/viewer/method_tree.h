// The browser and never-called trees: units at the top, their classes and methods filled in only
// when a unit is opened, and the Details row that a chosen node stands for.
#pragma once

#include "viewer/details_search.h"
#include "viewer/loaded_run.h"
#include "viewer/result_grids.h"

#include <string>
#include <vector>

namespace viewer {

// Which records a tree lists: the measured methods or the never-called ones.
enum class TreeSource { Measured, NeverCalled };

// The unit texts of the top level, in record order, each unit once (compared in upper case).
// Measured methods are listed in DisplayOrder, never-called ones in key order.
std::vector<std::string> TreeUnits(const LoadedRun& run, const ResultGrids& tables, TreeSource source);

// The children of an opened unit: a class node with its methods, or (class "---") a method
// directly under the unit.
struct TreeNode {
    std::string Text;
    std::vector<std::string> Methods; // empty for a method node
    bool IsClass = false;
};
std::vector<TreeNode> TreeChildren(const LoadedRun& run, TreeSource source, const std::string& unit);

// The Details row a browser node leads to (texts of the node and its parents; class and method
// empty where the node has none), searched from row 1 as the search edits do; -1 when none.
int TreeNodeRow(const LoadedRun& run, const GridModel& details, const std::string& unit, const std::string& cls,
                const std::string& method);

// A progress bar over `count` items that is `barWidth` pixels wide: the bar's maximum and the
// step after which its position moves.
struct TreeProgress {
    int Maximum = 0;
    int Divisor = 1;
    int PositionAfter(int item) const { return item % Divisor == 0 ? item / Divisor : -1; }
};
TreeProgress MakeTreeProgress(int count, int barWidth);

} // namespace viewer
