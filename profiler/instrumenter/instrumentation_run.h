// The instrumentation run: profiling, post-mortem or cleaning over a whole project. It copies
// (or deletes) the runtime files beside the testee, collects the source files of the project
// directory, the search path and optionally the library path, hands each to the file processor,
// writes proflst.asc and profile.ini, and reports through log lines, a status text, progress and
// notices. The main window and the command line run the same code.
#pragma once

#include "instrumenter/instrument_options.h"
#include "instrumenter/procedure_list.h"
#include "project/project_options.h"
#include "project/runtime_target.h"
#include "common/option_table.h"

#include <functional>
#include <string>
#include <vector>

namespace instrumenter {

// The main-window options a run reads: the one option table's values.
using RunSettings = common::OptionValues;

// Where a run reports. Unset members are skipped.
struct RunCallbacks {
    std::function<void(const std::string& line)> log;
    std::function<void(const std::string& text)> status;
    std::function<void(int done, int total, const std::string& file)> progress;
    std::function<void(const std::string& text)> notice; // notices and message boxes
    std::function<bool()> abortRequested;
    std::function<std::string(const std::string& key, const std::string& english)> text;
};

struct RunReport {
    bool started = false; // got past opening the procedure list (always true for cleaning)
    bool endedEarly = false;
    int errors = 0; // errors and warnings
    int instrumentedRoutines = 0;
    int entriesWritten = 0;  // procedure entries
    int routinesLeftOut = 0; // named in the deactivation list: no statements, no number
    int filesProcessed = 0;
    int filesChanged = 0;
    // Files left as they were because inserted text in them was changed by hand: the run fails.
    int filesWithChangedInsertions = 0;
    // Backups of an earlier, interrupted run: the run stopped before it changed anything.
    std::vector<std::string> leftBackups;
    std::vector<std::string> log; // every line logged, in order
};

struct RunInput {
    RunMode mode = RunMode::Profiling;
    project::ProjectOptions project;
    RunSettings settings;
    std::string programDir; // where the runtime files are copied from
    // The runtime the testee is built for: the host's libraries, or a Windows target's DLLs
    // (from programDir/<target>).
    project::RuntimeTarget target = project::RuntimeTarget::Host;
    int pauseMs = 0; // slept twice per file
    RunStamp stamp;
};

RunReport RunInstrumentation(const RunInput& input, const RunCallbacks& callbacks);

// The directories whose source files a run of this input processes (project directory first,
// each with a trailing "/"); nothing is logged or changed.
std::vector<std::string> RunDirectories(const RunInput& input);

// The names of the runtime files, as copied beside the testee and into the project.
std::string InterfaceUnitName(ClassLibrary library); // Chronint, Chronintc, Chronintf

// Directory lister: names in dir matching *.dpr, *.lpr, *.pas, *.pp, *.p and (with packages) *.dpk, read-only
// ones only with writeProtected, sorted by name without regard to case.
std::vector<std::string> ListSourceFiles(const std::string& dir, bool packages, bool writeProtected);

} // namespace instrumenter
