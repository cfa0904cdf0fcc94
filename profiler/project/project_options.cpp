/*
 * Works out from the path of a program file where its project lies and which option file belongs
 * to it, fills in default options, and turns warning flags into texts. DefaultProjectOptions runs
 * SetProject first, because the steps after it build on the directory, name and IDE number set
 * there. PlaceTesteeFiles puts its paths under exeDir, which must be set before the call. Option
 * files are only looked for here; their content is not read.
 */
#include "project/project_options.h"

#include <filesystem>
#include <system_error>

#include "common/replaced_texts.h"
#include "formats/result_files.h"
#include "platform/ascii_text.h"
#include "platform/file_system.h"
#include "project/ide_table.h"

namespace project {

namespace fs = std::filesystem;

// Names the letters that ApplyDefaultSwitches sets to 1; a change to one needs the same change in
// the other.
const char* const kDefaultActiveSwitches = "A+ C+ D+ H+ I+ J+ O+ P+ V+ X+";

namespace {

// Option files are named after the program file: an exact match first, then one that differs
// only in case; the exact name when there is none.
std::string FindBesideByName(const std::string& dir, const std::string& fileName)
{
    const std::string found = platform::FindPathCaseInsensitive(dir, fileName);
    return found.empty() ? dir + "/" + fileName : found;
}

// A lone "/" is kept, so a program in the root directory still has a non-empty projectDir.
std::string StripTrailingSeparators(std::string s)
{
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

} // namespace

// The path fields are cleared before the early return, so an empty projectPath leaves nothing of
// an earlier project behind. An empty projectDir is how DefaultProjectOptions recognises that no
// project is selected.
void SetProject(ProjectOptions& out, const std::string& projectPath, int ideNumber)
{
    out.ideNumber = ideNumber;
    out.optionFileKind = OptionFileKindFor(ideNumber);
    out.ideMacro = IdeMacroFor(ideNumber);
    out.projectDir.clear();
    out.projectName.clear();
    out.projectFilePath.clear();
    out.optionFilePath.clear();
    if (projectPath.empty())
        return;
    std::error_code ec;
    fs::path file = fs::absolute(fs::path(projectPath), ec);
    if (ec)
        file = fs::path(projectPath);
    // Works on the text alone, without the disk: "/a/b/../c.dpr" becomes "/a/c.dpr".
    file = file.lexically_normal();
    out.projectFilePath = file.string();
    out.projectDir = StripTrailingSeparators(file.parent_path().string());
    out.projectName = file.stem().string();
    if (out.projectName.empty())
        out.projectName = file.filename().string();
    out.optionFilePath = FindBesideByName(out.projectDir, out.projectName + OptionFileExtension(out.optionFileKind));
    // A Lazarus project file beside the program is its option file, whatever the IDE; a program
    // that is not a .dpr and has no option file at all is built with fpc's own defaults.
    const std::string lpi = platform::FindPathCaseInsensitive(out.projectDir, out.projectName + ".lpi");
    if (!lpi.empty()) {
        out.optionFileKind = OptionFileKind::Lpi;
        out.optionFilePath = lpi;
    } else if (platform::AsciiUpperCase(file.extension().string()) != ".DPR" &&
               !platform::FileExists(out.optionFilePath)) {
        // A .dpr does not get here: it keeps its kind and the expected path even when the file is
        // missing, so that MissingOptionFileText can name the right kind.
        out.optionFileKind = OptionFileKind::None;
        out.optionFilePath.clear();
    }
}

// The order of the extensions decides when several files share the name: with both app.dpr and
// app.pas in dir, app.dpr is returned.
std::string FindProgramFile(const std::string& dir, const std::string& name)
{
    for (const char* ext : {".dpr", ".lpr", ".pas", ".pp"}) {
        std::string found = platform::FindPathCaseInsensitive(dir, name + ext);
        if (!found.empty() && platform::FileExists(found))
            return found;
    }
    return {};
}

// None counts as well, because SetProject gives it to programs that are not a .dpr and have no
// option file.
bool IsFreePascalProject(const ProjectOptions& options)
{
    return options.optionFileKind == OptionFileKind::Lpi || options.optionFileKind == OptionFileKind::None;
}

void PlaceTesteeFiles(ProjectOptions& o, const std::string& programName)
{
    o.profileIniPath = o.exeDir + "/" + formats::kProfileIniName;
    o.resultFilePath = o.exeDir + "/" + programName + formats::kResultExtension;
    o.swoFilePath = o.exeDir + "/" + programName + formats::kDeactivationExtension;
}

// The index is the letter's distance from 'A', so 'E' sets element 4. Letters in neither list stay
// 0.
void ApplyDefaultSwitches(ProjectOptions& o)
{
    o.switchState.fill(0);
    for (char c : {'E', 'F', 'K', 'N'})
        o.switchState[static_cast<unsigned>(c - 'A')] = 2;
    for (char c : {'A', 'C', 'D', 'H', 'I', 'J', 'O', 'P', 'V', 'X'})
        o.switchState[static_cast<unsigned>(c - 'A')] = 1;
    o.activeSwitches = kDefaultActiveSwitches;
}

ProjectOptions DefaultProjectOptions(const ProjectOptionsInput& in)
{
    ProjectOptions o;
    SetProject(o, in.projectPath, in.ideNumber);
    o.config = in.config.value_or(BuildConfig::Debug);
    o.userConfig = in.userConfig;
    // Below ideNumber 13 a platform given in the input is ignored and Win32 is used.
    o.platform = in.ideNumber >= 13 ? in.platform.value_or(TargetPlatform::Win32) : TargetPlatform::Win32;
    // Without a project the symbols, switches and paths stay as ProjectOptions initialises them;
    // only the project, configuration and platform fields have been filled.
    if (o.projectDir.empty()) {
        o.warnings.noProjectSelected = true;
        return o;
    }
    o.definedSymbols = PlatformVersionSymbols(o.ideNumber, o.platform);
    ApplyDefaultSwitches(o);
    o.hasOptionFile = false;
    o.projectSearchPath = o.projectDir;
    o.outputDir = o.projectDir;
    o.exeDir = o.projectDir;
    PlaceTesteeFiles(o, o.projectName);
    // Both flags are set without a look at the disk, since these defaults describe a project from
    // which no option file has been read.
    o.warnings.noOptionFile = true;
    o.warnings.noProfileSymbol = true;
    return o;
}

const char* MissingOptionFileText(OptionFileKind kind)
{
    switch (kind) {
    case OptionFileKind::Dof: return "Project has no DOF-file, compile !";
    case OptionFileKind::Bdsproj: return "Project has no bdsproj-file, compile !";
    case OptionFileKind::Dproj: return "Project has no dproj-file, compile !";
    case OptionFileKind::Lpi: return "Project has no lpi-file, compile !";
    case OptionFileKind::None: break; // fpc needs none
    }
    return "Project has no DOF-file, compile !";
}

// The texts come in the fixed order of the tests below, and several flags can be set at once. The
// second string is empty where there is nothing to add.
std::vector<WarningText> WarningTexts(const ProjectOptions& o)
{
    static const char* const kCreatedByCompilation = "Will be created by compilation !";
    std::vector<WarningText> texts;
    const ProjectWarnings& w = o.warnings;
    if (w.noProjectSelected)
        texts.push_back({"No project selected ! !", ""});
    if (w.noOptionFile)
        texts.push_back({MissingOptionFileText(o.optionFileKind), kCreatedByCompilation});
    if (w.noExeDir)
        texts.push_back({common::ProjectKey("MainForm", "NoExeDir", "Exe output directory does not exist !!!",
                                            IsFreePascalProject(o))
                             .english,
                         kCreatedByCompilation});
    // This flag yields two entries, so the length of the result is not the number of flags set.
    if (w.noProfileSymbol) {
        texts.push_back({"Please define the symbol PROFILE !", ""});
        texts.push_back({"After that save the project !", ""});
    }
    if (w.unknownUserConfig)
        texts.push_back({"Unknown user configuration !", ""});
    return texts;
}

} // namespace project
