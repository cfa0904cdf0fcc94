// The profiler's start-up command line: a project or result path, the IDE's "/D" + stored IDE
// number and a mode switch ("/VIEW", "/CLEAN", "/PROFILE"), as an IDE's Tools menu passes them.
// Only the last two parameters can be switches; an unquoted path with blanks is rejoined.
#pragma once

#include <string>
#include <vector>

namespace shell {

struct CommandLine {
    std::string projectPath;  // parameters 1..n after the switches, joined with one blank
    std::string ideParameter; // "/D..." upper-cased, or ""
    std::string modeSwitch;   // "/VIEW", "/CLEAN", "/PROFILE", or ""
    int kind = 1;             // 1 no IDE parameter, 2 IDE parameter, 3 IDE parameter and a mode switch
};

// args are the parameters without the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

enum class StartMode { None = 0, Profile = 1, Clean = 2, View = 3 };

// The project the command line names, when kind > 1 and its program file exists.
struct StartupProject {
    bool taken = false;       // a program file was found
    std::string programFile;  // the project's program file
    std::string testedFile;   // the file looked for (for the message when it is missing)
    StartMode mode = StartMode::None;
};

// The program file is the named file itself when it exists (.dpr, .lpr, .pas, ...); for a result
// file (".txt") or a path without extension it is the .dpr or .lpr of that base name in the same
// directory. Relative paths are taken against currentDir.
StartupProject TakeStartupProject(const CommandLine& line, const std::string& currentDir);

} // namespace shell
