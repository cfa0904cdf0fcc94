// The exports of "profiler report" for tools outside the profiler: the callgrind profile, the
// page as JSON, and the regression check against a history file (exit code 3).
#pragma once

#include "cli/args/argument_reader.h"
#include "viewer/grid_model.h"
#include "viewer/viewer_session.h"

#include <string>

inline constexpr int kExitRegression = 3;

struct ReportExports {
    std::string callgrind;
    std::string json;
    std::string folded; // calling contexts as folded stacks
    bool foldedCalls = false;
    std::string speedscope;
    double failIfSlower = -1; // percent; negative: no check
};

// Usage lines of the export options.
extern const char* const kExportUsage;

// Takes the reader's current argument when it is an export option, with its value; a missing or
// wrong value is recorded in the reader. False for any other argument.
bool TakeExportOption(cli::ArgumentReader& reader, ReportExports& e);

// Every file "profiler report" writes is a new file. True, after the message on stderr, when
// something is at name already (a file, a link to one, a FIFO): it is left as it is.
bool RefuseExistingFile(const std::string& name);
// Creates name with bytes, never over anything and never through a symbolic link. 0, or 1 after a
// message on stderr.
int WriteNewFile(const std::string& name, const std::string& bytes);

// Writes the requested files (never over an existing one). 0, or 1 after a message on stderr.
int WriteExportFiles(const viewer::ViewerSession& m, const std::string& table, const viewer::GridModel& grid,
                     const ReportExports& e);

// Prints the regression check when one was asked for: 0 without a regression, kExitRegression
// with one, 1 when the run could not be compared.
int PrintRegressionCheck(const viewer::ViewerSession& m, const ReportExports& e);
