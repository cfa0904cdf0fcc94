// What the compiler will see for a project: conditional symbols, switches, search path and output
// directory, read from the project's option file (.dof, .bdsproj or .dproj) for the chosen IDE,
// build configuration and platform. Plain data in and out; nothing here shows a window.
#pragma once

#include "project/runtime_target.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace project {

enum class BuildConfig { Debug = 0, Release = 1, User = 2 };
enum class TargetPlatform { Win32, Win64 };
// None: a Free Pascal program (.lpr, .pas, .pp) without a project or option file beside it.
enum class OptionFileKind { Dof, Bdsproj, Dproj, Lpi, None };

// The IDE number used when none is given and none is installed ("Delphi 3.0").
constexpr int kDefaultIdeNumber = 1;

struct ProjectOptionsInput {
    // The project's program file as named by the user (.dpr, .lpr, .pas, ...); relative paths are
    // taken against the current directory. Empty: no project selected.
    std::string projectPath;
    int ideNumber = kDefaultIdeNumber; // 1..21 (6 is unused)
    // Unset: taken from a .dproj when it names one (IDE 10+ for the configuration, 13+ for the
    // platform), otherwise Debug / Win32.
    std::optional<BuildConfig> config;
    std::string userConfig; // name of the user configuration when config is User
    std::optional<TargetPlatform> platform;
};

// The main window's warning labels, as data.
struct ProjectWarnings {
    bool noProjectSelected = false; // "No project selected ! !"
    bool noOptionFile = false;      // the kind's missing-file text, e.g. "Project has no DOF-file, compile !"
    bool noExeDir = false;          // "Exe output directory does not exist !!!"
    bool noProfileSymbol = false;   // "Please define the symbol PROFILE !" / "After that save the project !"
    bool unknownUserConfig = false; // "Unknown user configuration !"

    bool Any() const { return noProjectSelected || noOptionFile || noExeDir || noProfileSymbol; }
};

struct ProjectOptions {
    // Project identity.
    std::string projectDir;      // absolute, no trailing separator; empty when no project
    std::string projectName;     // program file name without extension
    std::string projectFilePath; // the program file itself
    OptionFileKind optionFileKind = OptionFileKind::Dof;
    std::string optionFilePath; // beside the program file, by base name; may not exist

    // IDE and choices the options were read with.
    int ideNumber = kDefaultIdeNumber;
    std::string ideRootDir; // empty when the IDE is not installed
    std::string ideEnvKey;  // the IDE's environment-variable registry key, or empty
    std::string ideMacro;   // "$(DELPHI)" or "$(BDS)"
    BuildConfig config = BuildConfig::Debug;
    std::string userConfig;
    TargetPlatform platform = TargetPlatform::Win32;
    bool secondClassLibrary = false; // FrameworkType other than VCL (IDE 13+)

    // Outputs.
    bool hasOptionFile = false;
    std::string definedSymbols;                 // blank-separated: project symbols, then platform and version symbols
    std::array<std::uint8_t, 25> switchState{}; // index letter - 'A'; 0 off, 1 on, 2 not evaluated
    std::string activeSwitches;                 // "A+ C+ D+ ..."
    std::string projectSearchPath;              // ";"-separated absolute directories, project directory first
    std::string userLibraryPath;                // user part of the IDE's library path
    std::string outputDir;                      // as the option file states it, made absolute
    std::string exeDir;                         // outputDir with environment macros expanded
    std::string profileIniPath;                 // exeDir + "/profile.ini" (PlaceTesteeFiles)
    std::string resultFilePath;                 // exeDir + "/" + projectName + ".txt"
    std::string swoFilePath;                    // exeDir + "/" + projectName + ".swo"
    std::string userConfigToken;                // "$(Cfg_3" for a found user configuration, else empty

    // How Free Pascal builds the project (`profiler options --fpc`): read from a Lazarus .lpi, or
    // derived from the Delphi option file. Paths are absolute, lists ';'-separated.
    std::string projectSymbols;               // the option file's own symbols, blank-separated
    std::string unitPath;                     // -Fu entries (project directory not included)
    std::string packageUnitPath;              // -Fu entries of the packages a Lazarus project requires
    std::string includePath;                  // -Fi entries
    std::string libraryPath;                  // -Fl entries
    std::string unitOutputDir;                // -FU, "" for the compiler's default
    std::string targetFilePath;               // -o, "" for the compiler's default
    std::string syntaxMode;                   // -M value ("ObjFPC", "Delphi", ...), "" for none
    std::vector<std::string> compilerOptions; // further options: Lazarus's -S switches and symbols
    // The runtime the program is built for: a Lazarus build mode's Windows TargetOS gets the
    // Windows DLLs (--target of the runs), anything else the host's libraries.
    RuntimeTarget runtimeTarget = RuntimeTarget::Host;
    // (LCL), then the option file's own as written
    std::string buildMode;               // the Lazarus build mode read
    bool usesLcl = false;                // the Lazarus project requires the LCL
    std::vector<std::string> buildModes; // every build mode of the .lpi

    // Exclusions: the project's EXCLUDE text from profile.ini and the user-wide GLOBALEX.
    std::string excludeText;
    std::string globalExclude;

    ProjectWarnings warnings;
    // Log lines produced while reading (undefined environment macros: "*** Environment variable
    // not defined: NAME" followed by " "), and the number of warnings they count.
    std::vector<std::string> logLines;
    int warningCount = 0;

    std::uint8_t Switch(char letter) const { return switchState[static_cast<unsigned>(letter - 'A')]; }
};

// The switches an IDE assumes when a project has no option file: "A+ C+ D+ H+ I+ J+ O+ P+ V+ X+".
extern const char* const kDefaultActiveSwitches;

// The switches of kDefaultActiveSwitches on, E F K N not evaluated, every other one off.
void ApplyDefaultSwitches(ProjectOptions& o);
// The files beside the testee in exeDir: profile.ini, and the result file and deactivation list
// named after the program (`programName` without directory and ".exe").
void PlaceTesteeFiles(ProjectOptions& o, const std::string& programName);

// Splits a program file path into ProjectDir (absolute, against the current directory) and
// ProjectName, and derives the option file path for the IDE number. Fills only the identity fields.
void SetProject(ProjectOptions& out, const std::string& projectPath, int ideNumber);

// The program file of the project NAME in dir: NAME.dpr, .lpr, .pas or .pp, in this order, each
// matched exactly first, then without regard to case; "" when there is none.
std::string FindProgramFile(const std::string& dir, const std::string& name);

// Whether the project is built with Free Pascal's own options: a Lazarus project (.lpi beside) or
// a program without project file. Delphi projects (.dpr) are read with the IDE's option file.
bool IsFreePascalProject(const ProjectOptions& options);

// A project read as if it had no option file: project directory = search path = output directory,
// the IDE's default switches, platform and version symbols only. No registry or file access besides
// resolving the project path.
ProjectOptions DefaultProjectOptions(const ProjectOptionsInput& in);

// Reads a Lazarus .lpi (o.optionFileKind is Lpi) for the build mode the input names (Debug,
// Release or a user configuration's name; unset: the active mode). Called by ReadProjectOptions.
void ReadLazarusProjectOptions(ProjectOptions& o, const ProjectOptionsInput& in);
// Lazarus creates the target's directory and the unit output directory before it compiles; an
// instrumentation run of a Lazarus project does the same (proflst.asc and profile.ini go there
// before the first build). False when one could not be created.
bool CreateLazarusOutputDirectories(ProjectOptions& o);

// Reads the option file for the IDE, configuration and platform and composes every output. Missing,
// empty or unreadable option files give the defaults above with the matching warning set. Also
// reads the user part of the library path, EXCLUDE from profile.ini and GLOBALEX from the registry.
// Writes nothing.
ProjectOptions ReadProjectOptions(const ProjectOptionsInput& in);

// A project or IDE was chosen: the option file of the IDE's kind is read with the configuration
// and platform the .dproj names (the input's choices are ignored).
ProjectOptions SelectProjectOptionFile(const ProjectOptionsInput& in);

// Points the settings access layer at the project: profile.ini in the testee's directory and,
// for a .dof, the option file behind ReadProjString.
void ApplyToSettings(const ProjectOptions& options);

// Writes TEST=TEST to the project's profile.ini (every reading of a project's options does so in
// the main window, which creates the file when its directory exists). False when it could not.
bool MarkProfileIni(const ProjectOptions& options);

// The kind-specific missing-file warning text.
const char* MissingOptionFileText(OptionFileKind kind);

// A warning label's text and its hint (empty when it has none).
struct WarningText {
    std::string text;
    std::string hint;
};

// The warnings that are on, in the main window's order.
std::vector<WarningText> WarningTexts(const ProjectOptions& options);

} // namespace project
