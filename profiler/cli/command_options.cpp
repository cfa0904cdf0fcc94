// "profiler options PROJECT": what the main window's read-only fields and warnings would show for
// a project, so that a user can see what a run will use.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_system.h"
#include "project/ide_install.h"
#include "project/ide_table.h"
#include "project/project_options.h"

namespace {

const char* const kUsage =
    "usage: profiler options PROJECT [--ide N] [--config Debug|Release|NAME] [--platform 32|64] [/DN]\n"
    "\n"
    "Reads the project's option file (.dof, .bdsproj or .dproj beside the program file) the way\n"
    "the selected IDE writes it and prints the defined symbols, activated switches, output\n"
    "directory, search path, user part of the library path, excluded directories and warnings.\n"
    "\n"
    "  --ide N        IDE number 1..21 (Delphi 3.0 = 1 ... Delphi 10.1 = 21); default: the IDE\n"
    "                 selected at start-up (registry VERSION or /DN among the installed IDEs)\n"
    "  /DN            the IDE in its stored form (IDE number + 2), as an IDE passes it\n"
    "  --config C     Debug, Release or the name of a user configuration (IDE 10 and above);\n"
    "                 default: the configuration the .dproj names\n"
    "  --platform P   32 or 64 (IDE 13 and above); default: the platform the .dproj names\n";

bool ParseInt(const char* text, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < -1000000 || v > 1000000)
        return false;
    value = static_cast<int>(v);
    return true;
}

void Field(const char* label, const std::string& value)
{
    std::printf("%-30s %s\n", label, value.c_str());
}

const char* ConfigName(project::BuildConfig c)
{
    switch (c) {
    case project::BuildConfig::Debug: return "Debug";
    case project::BuildConfig::Release: return "Release";
    case project::BuildConfig::User: return "User";
    }
    return "Debug";
}

} // namespace

int RunOptionsCommand(int argc, char** argv)
{
    project::ProjectOptionsInput in;
    int ideNumber = 0;
    std::string ideParameter;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "profiler options: %s needs a value\n%s", name, kUsage);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--ide") {
            const char* v = value("--ide");
            if (!v)
                return 2;
            if (!ParseInt(v, ideNumber) || !project::FindIde(ideNumber)) {
                std::fprintf(stderr, "profiler options: unknown IDE number '%s'\n%s", v, kUsage);
                return 2;
            }
        } else if (a == "--config") {
            const char* v = value("--config");
            if (!v)
                return 2;
            if (std::strcmp(v, "Debug") == 0) {
                in.config = project::BuildConfig::Debug;
            } else if (std::strcmp(v, "Release") == 0) {
                in.config = project::BuildConfig::Release;
            } else if (*v) {
                in.config = project::BuildConfig::User;
                in.userConfig = v;
            } else {
                std::fprintf(stderr, "profiler options: empty configuration name\n%s", kUsage);
                return 2;
            }
        } else if (a == "--platform") {
            const char* v = value("--platform");
            if (!v)
                return 2;
            if (std::strcmp(v, "32") == 0) {
                in.platform = project::TargetPlatform::Win32;
            } else if (std::strcmp(v, "64") == 0) {
                in.platform = project::TargetPlatform::Win64;
            } else {
                std::fprintf(stderr, "profiler options: platform must be 32 or 64\n%s", kUsage);
                return 2;
            }
        } else if (a.size() > 2 && a.compare(0, 2, "/D") == 0 && a.find('/', 1) == std::string::npos) {
            ideParameter = a;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "profiler options: unknown option '%s'\n%s", a.c_str(), kUsage);
            return 2;
        } else if (in.projectPath.empty()) {
            in.projectPath = a;
        } else {
            std::fprintf(stderr, "profiler options: more than one project given\n%s", kUsage);
            return 2;
        }
    }
    if (in.projectPath.empty()) {
        std::fprintf(stderr, "profiler options: no project given\n%s", kUsage);
        return 2;
    }
    if (!platform::FileExists(in.projectPath)) {
        std::fprintf(stderr, "Tempograf: File does not exist: %s\n", in.projectPath.c_str());
        return 1;
    }

    if (ideNumber == 0)
        ideNumber = project::SelectStartupIde(project::BuildIdeList(), ideParameter);
    in.ideNumber = ideNumber;
    const project::ProjectOptions o = project::ReadProjectOptions(in);
    const project::IdeInfo* ide = project::FindIde(o.ideNumber);

    Field("Project:", o.projectFilePath);
    Field("IDE:", std::string(ide ? ide->listText : "?") + " (" + std::to_string(o.ideNumber) + ")" +
                      (o.ideRootDir.empty() ? " - not installed" : " in " + o.ideRootDir));
    Field("Option file:", o.optionFilePath + (o.hasOptionFile ? "" : " (not used)"));
    if (o.ideNumber >= 10)
        Field("Build configuration:", o.config == project::BuildConfig::User
                                          ? std::string("User: ") + o.userConfig
                                          : std::string(ConfigName(o.config)));
    if (o.ideNumber >= 13) {
        Field("Windows:", o.platform == project::TargetPlatform::Win64 ? "64" : "32");
        Field("Class library:", o.secondClassLibrary ? project::SecondClassLibrary(o.ideNumber) : "VCL");
    }
    Field("Defined compiler symbols:", o.definedSymbols);
    Field("Activated compiler switches:", o.activeSwitches);
    Field("EXE-/DLL-output directory:", o.outputDir);
    if (o.exeDir != o.outputDir)
        Field("Testee directory:", o.exeDir);
    Field("DPR-dir.+units search path:", o.projectSearchPath);
    Field("User part of library path:", o.userLibraryPath);
    Field("Excluded directories :", o.excludeText);
    Field("Global exclusions:", o.globalExclude);
    Field("Result file:", o.resultFilePath);
    const auto warnings = project::WarningTexts(o);
    if (!warnings.empty()) {
        std::puts("Warnings :");
        for (const project::WarningText& w : warnings) {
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
    return 0;
}
