// The profiler's headless subcommands. Each lives in its own file of this folder and returns the
// process exit code: 0 success, 1 failure (or a run that ended early), 2 usage error.
#pragma once

#include "instrumenter/instrumentation_run.h"

#include <string>
#include <vector>

struct CliCommand {
    const char* name;                  // first argument that selects it
    const char* synopsis;              // one line for "profiler --help"
    int (*run)(int argc, char** argv); // argv[0] is the subcommand name
};

// The table in main.cpp; subcommands add one line there.

int RunOptionsCommand(int argc, char** argv); // command_options.cpp
int RunReportCommand(int argc, char** argv);  // command_report.cpp
int RunViewCommand(int argc, char** argv);    // command_view.cpp

namespace viewer {
struct ViewerSession;
}
// The printed report of a loaded page as PDF (drawn offscreen); empty when it could not be drawn.
std::string ReportPdfBytes(const viewer::ViewerSession& m, int page, bool fullColour); // command_view.cpp
int RunProfileCommand(int argc, char** argv);                                          // command_run.cpp
int RunPostMortemCommand(int argc, char** argv);                                       // command_run.cpp
int RunCleanCommand(int argc, char** argv);                                            // command_run.cpp
// "profiler profile" with its log kept instead of written to stdout, and what the run reported.
struct ProfileRunCapture {
    std::vector<std::string> log;
    instrumenter::RunReport report;
    std::string swoFilePath;    // the deactivation list beside the program
    std::string resultFilePath; // the program's .txt result file
};
int RunProfileCommandCaptured(int argc, char** argv, ProfileRunCapture& capture); // command_run.cpp
int RunTuneCommand(int argc, char** argv);                                        // command_tune.cpp
int RunScreenshotsCommand(int argc, char** argv);                                 // command_screenshots.cpp
int RunRemoteCommand(int argc, char** argv);                                      // command_remote.cpp
int RunOpenSourceCommand(int argc, char** argv);                                  // command_open_source.cpp
int RunRecoverCommand(int argc, char** argv);                                     // command_recover.cpp
int RunControlCommand(int argc, char** argv);                                     // command_control.cpp
