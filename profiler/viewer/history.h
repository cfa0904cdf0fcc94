// History files (.hst): one line per measured method of a saved run, "unit,class,method,calls,
// runtime sum,runtime sum incl. child" in cycles; and the comparison of a new run with one.
#pragma once

#include "viewer/grid_model.h"
#include "viewer/loaded_run.h"
#include "viewer/status_texts.h"
#include "viewer/view_options.h"

#include <string>

namespace viewer {

// The name as the save dialog takes it: `extension` (".hst", ".csv") is appended unless the
// first occurrence of it, in upper case, ends the name ("x.hst.bak" -> "x.hst.bak.hst").
std::string WithDefaultExtension(const std::string& name, const std::string& extension);

// Writes records 1..MethodCount. 0 success, -1 when the file cannot be written.
int SaveHistory(const LoadedRun& run, const std::string& path, bool replace = false);
// Reads HistoryFileName into the Hist* fields and compares. 0 success, kLoadHistory (-3) for a
// malformed line, kLoadFileAccess when the file cannot be read.
int ReadHistory(LoadedRun& run, const ViewOptions& options, StatusTexts& texts);
void CompareWithHistory(LoadedRun& run);

// What the history pop-up shows for a grid row: the history run's average own runtime and average
// incl. child ("---" without a history line, "???" when the row names no loaded method).
struct HistoryPopup {
    bool Visible = false;
    std::string Own;
    std::string Child;
};
HistoryPopup HistoryPopupTexts(const LoadedRun& run, const ViewOptions& options, const GridModel& grid, int row);

} // namespace viewer
