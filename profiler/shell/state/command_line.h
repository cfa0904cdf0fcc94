// The profiler's start-up command line: a project or result path, the IDE's "/D" + stored IDE
// number and a mode switch ("/VIEW", "/CLEAN", "/PROFILE"), as an IDE's Tools menu passes them.
// Only the last two parameters can be switches; an unquoted path with blanks is rejoined.
#pragma once

#include <string>
#include <vector>

namespace shell {

struct CommandLine {
    std::string projectPath;        // parameters 1..n after the switches, joined with one blank
    std::string ideParameter;       // "/D..." upper-cased, or ""
    std::string modeSwitch;         // "/VIEW", "/CLEAN", "/PROFILE", or ""
    int kind = 1;                   // 1 no IDE parameter, 2 IDE parameter, 3 IDE parameter and a mode switch
    std::size_t pathParameters = 0; // how many leading parameters make up projectPath
};

// args are the parameters without the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

enum class StartMode { None = 0, Profile = 1, Clean = 2, View = 3 };

// The project the command line names: with an IDE parameter, or as a path alone (no switch at
// all), as Lazarus's Tools entry passes it. A mode switch without IDE parameter names none.
struct StartupProject {
    bool named = false;      // the command line names a project (missing or not)
    bool taken = false;      // a program file was found
    std::string programFile; // the project's program file
    std::string testedFile;  // the file looked for (for the message when it is missing)
    StartMode mode = StartMode::None;
};

// The program file is the named file itself when it exists (.dpr, .lpr, .pas, ...); for a result
// file (".txt"), an executable (".exe"), a Lazarus project file (".lpi") or a path without
// extension (a program's name) it is the program file of that base name in the same directory
// (.dpr, .lpr, .pas, .pp). Relative paths are taken against currentDir.
StartupProject TakeStartupProject(const CommandLine& line, const std::string& currentDir);

// A second start's parameters as the running profiler needs them: a relative project path made
// absolute against the sender's currentDir (the running one has a directory of its own).
std::vector<std::string> WithAbsoluteProjectPath(const std::vector<std::string>& args, const std::string& currentDir);

} // namespace shell
