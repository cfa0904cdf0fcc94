// ReadLazarusProjectOptions: a Lazarus .lpi composed into the outputs the run, the main window
// and `profiler options --fpc` use.
#include "formats/profile_ini.h"
#include "platform/ascii_text.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "project/lazarus_project.h"
#include "project/path_list.h"
#include "project/project_options.h"
#include "common/settings.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace project {

namespace {

// The symbols Free Pascal defines itself for a target and mode, as far as the instrumenter's
// conditional compilation needs them.
std::string FreePascalSymbols(const std::string& cpu, const std::string& os, const std::string& mode)
{
    // An empty os, cpu or mode leaves out its own symbols. For x86_64, linux and ObjFPC the result
    // is "FPC UNIX LINUX CPUX86_64 CPUAMD64 CPU64 ENDIAN_LITTLE FPC_OBJFPC".
    std::string s = "FPC";
    const std::string upperOS = platform::AsciiUpperCase(os);
    if (upperOS == "LINUX" || upperOS == "FREEBSD" || upperOS == "DARWIN" || upperOS == "NETBSD" ||
        upperOS == "OPENBSD" || upperOS == "SOLARIS" || upperOS == "ANDROID")
        s += " UNIX";
    if (upperOS == "WIN32" || upperOS == "WIN64")
        s += " WINDOWS MSWINDOWS";
    if (!upperOS.empty())
        s += " " + upperOS;
    const std::string upperCPU = platform::AsciiUpperCase(cpu);
    if (!upperCPU.empty())
        s += " CPU" + upperCPU;
    if (upperCPU == "X86_64")
        s += " CPUAMD64";
    // A CPU not named here, an empty one included, counts as 32-bit.
    const bool bits64 = upperCPU == "X86_64" || upperCPU == "AARCH64" || upperCPU == "POWERPC64";
    s += bits64 ? " CPU64" : " CPU32";
    s += " ENDIAN_LITTLE";
    if (!mode.empty())
        s += " FPC_" + platform::AsciiUpperCase(mode);
    return s;
}

std::string SlashesForward(std::string s)
{
    for (char& c : s) {
        if (c == '\\')
            c = '/';
    }
    return s;
}

std::string WithoutExe(const std::string& name)
{
    const std::size_t n = name.size();
    // The name must be longer than the extension, so a file called just ".exe" keeps its name and
    // does not become empty.
    if (n > 4 && platform::AsciiUpperCase(name.substr(n - 4)) == ".EXE")
        return name.substr(0, n - 4);
    return name;
}

// Empty lists are skipped so that no stray semicolon appears. The pointers are used during the
// call only.
std::string JoinLists(std::initializer_list<const std::string*> lists)
{
    std::string out;
    for (const std::string* l : lists) {
        if (l->empty())
            continue;
        if (!out.empty())
            out += ';';
        out += *l;
    }
    return out;
}

} // namespace

namespace {

// The configuration a build mode is chosen by: Debug and Release by their names, any other mode
// as a user configuration of its name.
void TakeBuildMode(ProjectOptions& o, const std::string& name)
{
    o.buildMode = name;
    const std::string upper = platform::AsciiUpperCase(name);
    o.config = upper == "DEBUG" ? BuildConfig::Debug : upper == "RELEASE" ? BuildConfig::Release : BuildConfig::User;
    // Cleared for Debug and Release, so a name copied from the input does not survive beside them.
    o.userConfig = o.config == BuildConfig::User ? name : std::string();
}

// The build mode the project is read for (the one asked for, else the active one) and its
// compiler options; fpc's defaults for a program without project file.
LazarusCompilerOptions ChooseBuildMode(ProjectOptions& o, const ProjectOptionsInput& in, const LazarusProject& lazarus)
{
    LazarusCompilerOptions options;
    if (lazarus.read) {
        o.hasOptionFile = true;
        std::string wanted;
        if (in.config) {
            wanted = *in.config == BuildConfig::Debug     ? "Debug"
                     : *in.config == BuildConfig::Release ? "Release"
                                                          : in.userConfig;
        }
        const LazarusBuildMode* mode = wanted.empty() ? lazarus.Mode(lazarus.activeMode) : lazarus.Mode(wanted);
        if (!mode) {
            // Only a mode the user named can be unknown; Debug and Release fall back silently.
            o.warnings.unknownUserConfig = in.config == BuildConfig::User;
            mode = lazarus.Mode(lazarus.activeMode);
        }
        if (!o.warnings.unknownUserConfig)
            TakeBuildMode(o, mode->name);
        else
            o.buildMode = mode->name;
        for (const LazarusBuildMode& m : lazarus.modes)
            o.buildModes.push_back(m.name);
        options = mode->options;
    } else if (o.optionFileKind == OptionFileKind::Lpi) {
        o.warnings.noOptionFile = true;
    } else {
        // A program without project file: fpc's defaults, no Lazarus switches.
        options.cStyleOperators = options.allowLabel = options.ansiStrings = options.cppInline = false;
    }
    return options;
}

// The unit directories of the packages the project requires.
std::string PackageDirectories(const LazarusProject& lazarus)
{
    std::string packageDirs;
    for (const std::string& package : lazarus.requiredPackages) {
        for (const std::string& dir : PackageUnitDirectories(package))
            packageDirs += (packageDirs.empty() ? "" : ";") + dir;
    }
    return packageDirs;
}

// The .lpi's texts with their macros replaced; the macros nobody knows are collected.
class MacroExpansion {
public:
    MacroExpansion(const LazarusMacros& macros, const std::string& projectDir)
        : macros_(macros), projectDir_(projectDir)
    {
    }

    std::string Text(const std::string& raw)
    {
        return ExpandLazarusMacros(raw, macros_, [this](const std::string& name) {
            if (std::find(unknown_.begin(), unknown_.end(), name) == unknown_.end())
                unknown_.push_back(name);
        });
    }
    // A path list, normalized and resolved against the project directory.
    std::string Paths(const std::string& raw)
    {
        const std::string list = NormalizePathList(SlashesForward(Text(raw)));
        return list.empty() ? list : ResolvePathList(list, projectDir_);
    }
    LazarusMacros& Macros() { return macros_; }
    const std::vector<std::string>& Unknown() const { return unknown_; }

private:
    LazarusMacros macros_;
    std::string projectDir_;
    std::vector<std::string> unknown_;
};

// The directories: unit output, units, includes, libraries, the packages' units. Returns the
// other sources' path.
std::string TakeDirectories(ProjectOptions& o, const LazarusCompilerOptions& options, const std::string& packageDirs,
                            MacroExpansion& expand)
{
    o.unitOutputDir = expand.Paths(options.unitOutputDir);
    expand.Macros().projOutDir = o.unitOutputDir.empty() ? o.projectDir : o.unitOutputDir;
    o.unitPath = expand.Paths(options.otherUnitFiles);
    o.includePath = expand.Paths(options.includeFiles);
    o.libraryPath = expand.Paths(options.libraries);
    std::string sourcePath = expand.Paths(options.srcPath);
    // Packages' units are found, not instrumented: they stay out of the search path.
    std::vector<std::string> packagePath;
    for (const std::string& dir : PathListEntries(packageDirs)) {
        const std::string resolved = expand.Paths(dir);
        if (!resolved.empty() && std::find(packagePath.begin(), packagePath.end(), resolved) == packagePath.end())
            packagePath.push_back(resolved);
    }
    for (const std::string& dir : packagePath)
        o.packageUnitPath += (o.packageUnitPath.empty() ? "" : ";") + dir;
    return sourcePath;
}

// Lazarus passes its syntax switches, for an LCL program the LCL symbols, and the custom options
// as written (defines among them). Returns the project's own symbols.
std::string TakeCompilerOptions(ProjectOptions& o, const LazarusCompilerOptions& options, const LazarusProject& lazarus,
                                MacroExpansion& expand)
{
    std::string syntax;
    if (options.cStyleOperators)
        syntax += 'c';
    if (options.allowLabel)
        syntax += 'g';
    if (options.ansiStrings)
        syntax += 'h';
    if (options.cppInline)
        syntax += 'i';
    if (!syntax.empty())
        o.compilerOptions.push_back("-S" + syntax);
    std::string symbols;
    for (const std::string& package : lazarus.requiredPackages) {
        const std::string upper = platform::AsciiUpperCase(package);
        if (upper == "LCL" || upper == "LCLBASE") {
            symbols = "LCL LCLgtk2";
            o.usesLcl = true;
            o.compilerOptions.push_back("-dLCL");
            o.compilerOptions.push_back("-dLCLgtk2");
            break;
        }
    }
    for (std::string& arg : SplitCompilerOptions(expand.Text(options.customOptions))) {
        if (arg.size() > 2 && arg.compare(0, 2, "-d") == 0)
            symbols += (symbols.empty() ? "" : " ") + arg.substr(2);
        o.compilerOptions.push_back(std::move(arg));
    }
    return symbols;
}

// The target file (the program's name in the project directory by default) and its directory.
void TakeTarget(ProjectOptions& o, const LazarusCompilerOptions& options, MacroExpansion& expand)
{
    std::string target = SlashesForward(expand.Text(options.targetFile));
    if (target.empty())
        target = o.projectName;
    target = MakeAbsolute(target, o.projectDir);
    ResolveRelative(target, o.projectDir);
    o.targetFilePath = target;
    o.outputDir = platform::DirectoryOf(target);
    o.exeDir = o.outputDir;
    o.warnings.noExeDir = !platform::DirectoryExists(o.exeDir);
}

} // namespace

void ReadLazarusProjectOptions(ProjectOptions& o, const ProjectOptionsInput& in)
{
    const bool lpi = o.optionFileKind == OptionFileKind::Lpi;
    const LazarusProject lazarus = lpi ? ReadLazarusProject(o.optionFilePath) : LazarusProject{};
    o.config = in.config.value_or(BuildConfig::Debug);
    o.userConfig = in.userConfig;
    o.globalExclude = common::ReadRegString("GLOBALEX", "");
    ApplyDefaultSwitches(o);
    const LazarusCompilerOptions options = ChooseBuildMode(o, in, lazarus);

    LazarusMacros macros;
    macros.targetCPU = options.targetCPU.empty() ? HostTargetCPU() : options.targetCPU;
    macros.targetOS = options.targetOS.empty() ? HostTargetOS() : options.targetOS;
    o.runtimeTarget = RuntimeTargetOfOs(options.targetOS);
    macros.projPath = o.projectDir;
    macros.buildMode = o.buildMode;
    const std::string packageDirs = PackageDirectories(lazarus);
    if (platform::FindNoCase(options.unitOutputDir + options.otherUnitFiles + options.includeFiles + options.srcPath +
                                 options.libraries + options.targetFile + options.customOptions + packageDirs,
                             "$(LAZARUSDIR)") != std::string::npos)
        macros.lazarusDir = FindLazarusDirectory();
    MacroExpansion expand(macros, o.projectDir);

    const std::string sourcePath = TakeDirectories(o, options, packageDirs, expand);
    o.syntaxMode = !lpi || !options.syntaxMode.empty() ? options.syntaxMode : std::string("ObjFPC");
    const std::string symbols = TakeCompilerOptions(o, options, lazarus, expand);
    o.projectSymbols = symbols;
    const std::string fpcSymbols = FreePascalSymbols(macros.targetCPU, macros.targetOS, o.syntaxMode);
    o.definedSymbols = symbols.empty() ? fpcSymbols : symbols + " " + fpcSymbols;

    const std::string dirs = JoinLists({&o.projectDir, &o.unitPath, &o.includePath, &sourcePath});
    o.projectSearchPath = NormalizePathList(dirs);
    TakeTarget(o, options, expand);

    const std::string base = WithoutExe(platform::FileNameOf(o.targetFilePath));
    PlaceTesteeFiles(o, base);
    o.excludeText = platform::IniReadString(o.profileIniPath, formats::ini::kSection, formats::ini::kExclude, "");
    // The fpc line that `profiler options --fpc` prints defines PROFILE; nothing to ask for.
    o.warnings.noProfileSymbol = false;
    for (const std::string& name : expand.Unknown()) {
        o.logLines.push_back("*** Lazarus macro not known: " + name);
        o.logLines.emplace_back(" ");
        ++o.warningCount;
    }
}

bool CreateLazarusOutputDirectories(ProjectOptions& o)
{
    // Other kinds of project report success without touching the disk.
    if (o.optionFileKind != OptionFileKind::Lpi)
        return true;
    bool ok = true;
    for (const std::string* dir : {&o.exeDir, &o.unitOutputDir}) {
        std::error_code ec;
        // create_directories returns false when it creates nothing, hence the check for an
        // existing directory first. It stands left of &&, so a failure with exeDir does not keep
        // unitOutputDir from being tried. With ec, file system errors come back as false and are
        // not thrown.
        if (!dir->empty() && !platform::DirectoryExists(*dir))
            ok = std::filesystem::create_directories(*dir, ec) && ok;
    }
    // Computed again, because the value set by ReadLazarusProjectOptions dates from before the
    // directories were created.
    o.warnings.noExeDir = !platform::DirectoryExists(o.exeDir);
    return ok;
}

} // namespace project
