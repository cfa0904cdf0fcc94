// The command-line arguments that choose how a project's option file is read, shared by every
// command that reads a project: --ide N, --config Debug|Release|NAME, --platform 32|64, and the
// IDE's own "/D" + stored IDE number.
#pragma once

#include <string>

#include "project/project_options.h"

// True for "ide", "config" and "platform" (option names without "--").
bool IsProjectOption(const std::string& name);

// Takes one of those options with its value (nullptr when the value is missing) into `in` and
// `ideNumber`. Returns "" when taken, otherwise the usage error text.
std::string TakeProjectOption(const std::string& name, const char* value, project::ProjectOptionsInput& in,
                              int& ideNumber);

// "/D" followed by the stored IDE number, as an IDE passes it (not a path that starts with /D).
bool IsIdeParameter(const std::string& arg);

// The IDE number given by --ide, else the one selected at start-up among the installed IDEs
// (registry VERSION, overridden by the "/D" parameter).
int SelectedIdeNumber(int ideNumber, const std::string& ideParameter);
