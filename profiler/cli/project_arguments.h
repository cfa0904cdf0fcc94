// The command-line arguments that choose how a project's option file is read, shared by every
// command that reads a project: --ide N, --config Debug|Release|NAME, --platform 32|64, and the
// IDE's own "/D" + stored IDE number. For a Delphi XE2+ project the platform also chooses the
// Windows runtime a run copies (project::ChooseRuntimeTarget), as the main window's 32/64 does.
#pragma once

#include <string>

#include "cli/args/argument_reader.h"
#include "project/project_options.h"

struct ProjectArguments {
    project::ProjectOptionsInput in; // the project path, --config and --platform
    int ideNumber = 0;               // --ide, 0 when not given
    std::string ideParameter;        // "/D" + stored IDE number
};

// Takes the reader's current argument when it is the project (a name: a second one is the usage
// error "more than one project given"), "/D" + IDE number, or --ide, --config or --platform with
// its value (a missing or wrong one is recorded in the reader). False for any other option.
bool TakeProjectArgument(cli::ArgumentReader& reader, ProjectArguments& arguments);

// "/D" followed by the stored IDE number, as an IDE passes it (not a path that starts with /D).
bool IsIdeParameter(const std::string& arg);

// The IDE number given by --ide, else the one selected at start-up among the installed IDEs
// (registry VERSION, overridden by the "/D" parameter).
int SelectedIdeNumber(const ProjectArguments& arguments);
