// The command-line arguments that choose how a project's option file is read, shared by every
// command that reads a project: --ide N, --config Debug|Release|NAME, --platform 32|64, and the
// IDE's own "/D" + stored IDE number.
#pragma once

#include <string>

#include "cli/args/argument_reader.h"
#include "project/project_options.h"

// Takes the reader's current argument when it is --ide, --config or --platform, with its value,
// into `in` and `ideNumber`; a missing or wrong value is recorded in the reader. False for any
// other argument.
bool TakeProjectOption(cli::ArgumentReader& reader, project::ProjectOptionsInput& in, int& ideNumber);

// "/D" followed by the stored IDE number, as an IDE passes it (not a path that starts with /D).
bool IsIdeParameter(const std::string& arg);

// The IDE number given by --ide, else the one selected at start-up among the installed IDEs
// (registry VERSION, overridden by the "/D" parameter).
int SelectedIdeNumber(int ideNumber, const std::string& ideParameter);
