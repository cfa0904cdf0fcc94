// "profiler options PROJECT": what the main window's read-only fields and warnings would show for
// a project, so that a user can see what a run will use.
#include <cstdio>
#include <optional>
#include <string>

#include "cli/args/argument_reader.h"
#include "cli/project_arguments.h"
#include "common/replaced_texts.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "project/fpc_command.h"
#include "project/ide_table.h"
#include "project/lazarus_project.h"
#include "project/project_options.h"
#include "project/runtime_choice.h"
#include "project/runtime_target.h"

namespace {

const char* const kUsage =
    "usage: profiler options PROJECT [--ide N] [--config Debug|Release|NAME] [--platform 32|64] [/DN]\n"
    "                        [--fpc [--target win64|win32]]\n"
    "\n"
    "Reads the project's option file (.dof, .bdsproj or .dproj beside the program file) the way\n"
    "the selected IDE writes it and prints the defined symbols, activated switches, output\n"
    "directory, search path, user part of the library path, excluded directories and warnings.\n"
    "A Lazarus project file (NAME.lpi beside the program file) is the option file whatever the\n"
    "IDE: its build mode's search paths, defines, unit output directory and target are shown.\n"
    "\n"
    "  --fpc          print only the fpc command line that builds the instrumented project as\n"
    "                 its option file describes it (run it with eval, or paste it)\n"
    "  --target T     with --fpc: the line cross-compiles for Windows, win64 or win32, with the\n"
    "                 Free Pascal units of the build tree's cross/T (see README); default: the\n"
    "                 platform of a Delphi XE2+ project (IDE 13 and above), the Windows\n"
    "                 TargetOS of a Lazarus build mode, else none\n"
    "  --ide N        IDE number 1..21 (Delphi 3.0 = 1 ... Delphi 10.1 = 21); default: the IDE\n"
    "                 selected at start-up (registry VERSION or /DN among the installed IDEs)\n"
    "  /DN            the IDE in its stored form (IDE number + 2), as an IDE passes it\n"
    "  --config C     Debug, Release or the name of a user configuration (IDE 10 and above)\n"
    "                 or of a Lazarus build mode; default: the configuration the .dproj names,\n"
    "                 the active build mode of the .lpi\n"
    "  --platform P   32 or 64 (IDE 13 and above); default: the platform the .dproj names. Such\n"
    "                 a project is a Windows program: its runtime is win32 or win64\n";

// The label is padded to 30 columns so that the values line up. A longer label is not cut; it only
// pushes its value to the right.
void Field(const char* label, const std::string& value) { std::printf("%-30s %s\n", label, value.c_str()); }

// Gives the fixed name of a configuration. PrintProjectFields calls it for Debug and Release only,
// since for User it prints the name the user gave.
const char* ConfigName(project::BuildConfig c)
{
    switch (c) {
    case project::BuildConfig::Debug: return "Debug";
    case project::BuildConfig::Release: return "Release";
    case project::BuildConfig::User: return "User";
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler can warn when a new enumerator is not handled.
    return "Debug";
}

// The fpc line that builds the project for the target, with the project's log on stderr.
int PrintFpcLine(const project::ProjectOptions& o, project::RuntimeTarget cross)
{
    const std::string programDir = platform::ExecutableDirectory();
    const std::string crossDir = project::CrossUnitsDirectory(programDir, cross);
    // Only a cross build needs the units of the build tree, so Host passes without the check. The
    // test comes before the first output: on failure stdout stays empty and a script that
    // evaluates it runs nothing.
    if (cross != project::RuntimeTarget::Host && !platform::FileExists(crossDir + "/fpc.cfg")) {
        std::fprintf(stderr, "profiler options: the Free Pascal units for %s are not built: no %s/fpc.cfg\n",
                     project::RuntimeTargetName(cross), crossDir.c_str());
        return 1;
    }
    const auto args = project::FpcBuildArguments(o, programDir, cross, crossDir);
    // The command is the only thing written to stdout; everything else goes to stderr, so that
    // eval "$(profiler options ... --fpc)" sees just this line.
    std::printf("%s\n", project::ShellCommandLine(args).c_str());
    for (const std::string& line : o.logLines) {
        // Log lines that consist of one blank are spacers and are dropped here; PrintProjectFields
        // prints the log with them.
        if (line != " ")
            std::fprintf(stderr, "%s\n", line.c_str());
    }
    return 0;
}

// The options as the main window shows them, then the warnings and the log.
void PrintProjectFields(const project::ProjectOptions& o, const project::IdeInfo* ide, project::RuntimeTarget target)
{
    Field("Project:", o.projectFilePath);
    // Decides most of the choices below: which IDE line, which configuration line, the labels of
    // the two directory fields and whether the Free Pascal block appears.
    const bool lazarus = project::IsFreePascalProject(o);
    if (o.optionFileKind == project::OptionFileKind::Lpi) {
        // The .lpi decides whatever IDE number was chosen: name the Lazarus its macros refer to.
        const std::string dir = project::FindLazarusDirectory();
        Field("IDE:", "Lazarus" + (dir.empty() ? std::string(" - not installed") : " in " + dir));
    } else if (lazarus) {
        Field("IDE:", "Free Pascal");
    } else {
        // The IDE may be unknown, then "?" stands for its name while the number is still printed.
        // With number 21 and an empty root directory the line ends in "(21) - not installed".
        Field("IDE:", std::string(ide ? ide->listText : "?") + " (" + std::to_string(o.ideNumber) + ")" +
                          (o.ideRootDir.empty() ? " - not installed" : " in " + o.ideRootDir));
    }
    // Three outcomes: a Free Pascal project without an option file path says that fpc's defaults
    // hold; otherwise the path is shown, with "(not used)" behind it when the options were not
    // taken from that file.
    Field("Option file:", lazarus && o.optionFilePath.empty()
                              ? std::string("none (fpc's defaults)")
                              : o.optionFilePath + (o.hasOptionFile ? "" : " (not used)"));
    // With the modes Debug and Release and Release chosen, the line reads "Release (of Debug,
    // Release)". A Free Pascal project without an option file gets neither this line nor the
    // configuration line below.
    if (lazarus && o.hasOptionFile) {
        std::string modes;
        for (const std::string& m : o.buildModes)
            modes += (modes.empty() ? "" : ", ") + m;
        // The separator goes in front of each mode but the first, so the list needs no trimming at
        // its end.
        Field("Build mode:", o.buildMode + " (of " + modes + ")");
    } else if (!lazarus && o.ideNumber >= 10)
        Field("Build configuration:", o.config == project::BuildConfig::User ? std::string("User: ") + o.userConfig
                                                                             : std::string(ConfigName(o.config)));
    // Platform and class library are shown from IDE number 13 on, the same limit the usage text
    // gives for --platform; for older IDEs the lines are left out instead of showing a default.
    if (!lazarus && o.ideNumber >= 13) {
        Field("Windows:", o.platform == project::TargetPlatform::Win64 ? "64" : "32");
        Field("Class library:", o.secondClassLibrary ? project::SecondClassLibrary(o.ideNumber) : "VCL");
    }
    Field("Defined compiler symbols:", o.definedSymbols);
    Field("Activated compiler switches:", o.activeSwitches);
    // The window's labels, as it shows them for this project.
    auto label = [&](const char* key, const char* english) {
        // Takes the label that ProjectKey selects for this kind of project, and of it the English
        // text, so the output of this command stays the same whatever language is configured.
        return common::ProjectKey("MainForm", key, english, lazarus).english;
    };
    Field(label("ExeLabel", "EXE-/DLL-output directory:"), o.outputDir);
    // The directory of the program is printed only when it differs from the output directory. The
    // texts are compared, not the directories, so two spellings of one path count as different.
    if (o.exeDir != o.outputDir)
        Field("Testee directory:", o.exeDir);
    Field(label("PathLabel", "DPR-dir.+units search path:"), o.projectSearchPath);
    if (lazarus) {
        Field("Unit search path (-Fu):", o.unitPath);
        Field("Include search path (-Fi):", o.includePath);
        if (!o.libraryPath.empty())
            Field("Library path (-Fl):", o.libraryPath);
        Field("Unit output directory (-FU):", o.unitOutputDir);
        Field("Target file:", o.targetFilePath);
        Field("Syntax mode (-M):", o.syntaxMode);
        // Joined with single blanks for reading only, without quoting. The line meant to be run
        // comes from PrintFpcLine, which uses ShellCommandLine.
        std::string custom;
        for (const std::string& c : o.compilerOptions)
            custom += (custom.empty() ? "" : " ") + c;
        Field("Custom options:", custom);
    }
    Field("User part of library path:", o.userLibraryPath);
    Field("Excluded directories :", o.excludeText);
    Field("Global exclusions:", o.globalExclude);
    Field("Result file:", o.resultFilePath);
    // Both forms name the first runtime file of the target, so RuntimeFileNames must give at least
    // one name for every target, Host included.
    Field("Runtime:", target == project::RuntimeTarget::Host
                          ? std::string("this machine's (") + project::RuntimeFileNames(target).front() + ")"
                          : std::string(project::RuntimeTargetName(target)) + " (" +
                                project::RuntimeFileNames(target).front() + ")");
    const auto warnings = project::WarningTexts(o);
    // The headings of the warnings and of the log appear only when there is something below them.
    if (!warnings.empty()) {
        std::puts("Warnings :");
        for (const project::WarningText& w : warnings) {
            // A hint, where there is one, follows its warning in brackets on the same line.
            if (w.hint.empty())
                std::printf("  %s\n", w.text.c_str());
            else
                std::printf("  %s  (%s)\n", w.text.c_str(), w.hint.c_str());
        }
    }
    if (!o.logLines.empty()) {
        std::puts("Log:");
        for (const std::string& line : o.logLines)
            std::printf("  %s\n", line.c_str());
    }
}

} // namespace

// Collects the arguments, checks them as a whole, reads the project's options once and settles the
// runtime target; only then does it choose between the fpc line and the field listing, so both
// show the same options and the same target.
int RunOptionsCommand(int argc, char** argv)
{
    ProjectArguments given;
    // A reference into `given`: what TakeProjectArgument stores there is seen through `in`, and
    // the IDE number set below through `in` is part of `given` as well.
    project::ProjectOptionsInput& in = given.in;
    bool fpcCommand = false;
    // Stays empty unless --target was given, which lets ChooseRuntimeTarget tell an explicit wish
    // from the project's own platform.
    std::optional<project::RuntimeTarget> target;
    cli::ArgumentReader r(argc, argv);
    while (r.Next()) {
        if (r.Help()) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (r.Flag("fpc")) {
            fpcCommand = true;
        } else if (r.Valued("target")) {
            const std::optional<std::string> v = r.Value("--target must be win64 or win32");
            // Has no value until ParseRuntimeTarget succeeds, so it is read only in the branch
            // where the parse went well.
            project::RuntimeTarget chosen;
            if (v && !project::ParseRuntimeTarget(*v, chosen))
                r.Fail("--target must be win64 or win32");
            else if (v)
                target = chosen;
        } else if (!TakeProjectArgument(r, given)) {
            // The command's own options were tried first, then those shared by the project
            // commands; an argument that neither takes ends up here.
            r.Fail("unknown option '" + r.Arg() + "'");
        }
    }
    if (r.Failed())
        return cli::UsageError("options", r.Error(), kUsage);
    if (in.projectPath.empty())
        return cli::UsageError("options", "no project given", kUsage);
    // Can be checked only after the loop, because --fpc may follow --target on the command line.
    if (target && !fpcCommand)
        return cli::UsageError("options", "--target goes with --fpc", kUsage);
    // A missing project is a failure of the run with exit code 1, not a usage error, so the usage
    // text is not printed.
    if (!platform::FileExists(in.projectPath)) {
        std::fprintf(stderr, "Tempograf: File does not exist: %s\n", in.projectPath.c_str());
        return 1;
    }

    // Must be settled before ReadProjectOptions, which gets the IDE number as part of its input.
    in.ideNumber = SelectedIdeNumber(given);
    const project::ProjectOptions o = project::ReadProjectOptions(in);
    // Looked up by the number in the result, not the one passed in, so that the name printed
    // belongs to the options shown. It may be null; PrintProjectFields copes with that.
    const project::IdeInfo* ide = project::FindIde(o.ideNumber);
    // The runtime a run copies: the program is built for the same target (a Delphi XE2+ project's
    // platform, a Lazarus build mode's Windows TargetOS, --target).
    const project::RuntimeChoice runtime = project::ChooseRuntimeTarget(o, target);
    // Checked ahead of both kinds of output, so a conflict between --target and the project prints
    // neither a command nor a listing.
    if (!runtime.conflict.empty())
        return cli::UsageError("options", runtime.conflict, kUsage);
    if (fpcCommand)
        return PrintFpcLine(o, runtime.target);
    PrintProjectFields(o, ide, runtime.target);
    return 0;
}
