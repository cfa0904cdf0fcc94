// Lazarus project files: NAME.lpi beside a program file is its option file. It holds the
// compiler options of the default build mode and of every further build mode (each complete in
// itself); the active mode is named in the .lpi or, usually, in the session file NAME.lps, which
// is only ever read.
#pragma once

#include "project/project_options.h"

#include <functional>
#include <string>
#include <vector>

namespace project {

// One build mode's compiler options as written (paths with Lazarus macros, ';'-separated).
struct LazarusCompilerOptions {
    std::string targetFile;     // Target/Filename; "" means the program file's name beside it
    std::string unitOutputDir;  // SearchPaths/UnitOutputDirectory
    std::string otherUnitFiles; // SearchPaths/OtherUnitFiles
    std::string includeFiles;   // SearchPaths/IncludeFiles
    std::string srcPath;        // SearchPaths/SrcPath (sources the IDE knows, not passed to fpc)
    std::string libraries;      // SearchPaths/Libraries
    std::string customOptions;  // Other/CustomOptions, e.g. "-dDEBUGLOG -Sa"
    std::string syntaxMode;     // Parsing/SyntaxOptions/SyntaxMode; "" is Lazarus's default ObjFPC
    std::string targetOS;       // CodeGeneration/TargetOS; "" is the host's
    std::string targetCPU;      // CodeGeneration/TargetCPU
    // Parsing/SyntaxOptions switches Lazarus passes as -Sc, -Sg, -Sh and -Si (on unless the file
    // says False).
    bool cStyleOperators = true;
    bool allowLabel = true;
    bool ansiStrings = true;
    bool cppInline = true;
};

struct LazarusBuildMode {
    std::string name;
    bool isDefault = false;
    LazarusCompilerOptions options;
};

struct LazarusProject {
    bool read = false;                         // the .lpi exists and parsed
    std::vector<LazarusBuildMode> modes;       // file order; at least one when read
    std::string activeMode;                    // the mode used when none is asked for
    std::vector<std::string> requiredPackages; // RequiredPackages, e.g. "LCL"

    const LazarusBuildMode* Mode(const std::string& name) const; // case-insensitive; null when unknown
};

// Reads NAME.lpi and, for the active build mode, NAME.lps beside it.
LazarusProject ReadLazarusProject(const std::string& lpiPath);
// The same over texts (lpsText may be empty).
LazarusProject ParseLazarusProject(const std::string& lpiText, const std::string& lpsText);

// Values of the macros Lazarus users write in paths.
struct LazarusMacros {
    std::string targetCPU;  // "x86_64"
    std::string targetOS;   // "linux"
    std::string projPath;   // project directory
    std::string projOutDir; // unit output directory, expanded
    std::string lazarusDir; // "" when it cannot be known
    std::string buildMode;  // name of the build mode
};
// Replaces $(TargetCPU), $(TargetOS), $(ProjPath), $(ProjOutDir), $(LazarusDir), $(BuildMode),
// $(LCLWidgetType) and $Env(NAME) (names without regard to case); any other macro, or one without
// a value, stays as written and is told to `unknown`.
std::string ExpandLazarusMacros(const std::string& text, const LazarusMacros& macros,
                                const std::function<void(const std::string&)>& unknown);

// Unit directories of a Lazarus package the distribution installs compiled (LCL, LCLBase,
// LazUtils, FCL), with macros; empty for any other package.
std::vector<std::string> PackageUnitDirectories(const std::string& package);

// The host's Free Pascal target names ("x86_64", "linux").
std::string HostTargetCPU();
std::string HostTargetOS();
// The Lazarus directory: LazarusDirectory of ~/.lazarus/environmentoptions.xml, else the
// distribution's /usr/lib/lazarus/default, else "".
std::string FindLazarusDirectory();

// The Lazarus version installed in lazarusDir ("2.2.6"), from its ide/version.inc; "" when unknown.
std::string LazarusVersion(const std::string& lazarusDir);
// What the IDE box shows for a Free Pascal project: "Lazarus 2.2.6" (the Lazarus found; "Lazarus"
// when none is) for a Lazarus project, "Free Pascal" for a program without project file.
std::string FreePascalIdeText(const ProjectOptions& options);

// Splits CustomOptions into compiler arguments: blanks and line breaks separate, double or single
// quotes group.
std::vector<std::string> SplitCompilerOptions(const std::string& text);

} // namespace project
