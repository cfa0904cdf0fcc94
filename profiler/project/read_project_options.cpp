// ReadProjectOptions: the option file of the IDE's kind, read for the chosen configuration and
// platform, composed into the outputs the run and the main window use.
#include <strings.h>

#include "formats/profile_ini.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "project/bdsproj_reader.h"
#include "project/dproj_reader.h"
#include "project/ide_install.h"
#include "project/ide_table.h"
#include "project/library_path.h"
#include "project/option_file_lines.h"
#include "project/path_list.h"
#include "project/project_options.h"
#include "project/switch_table.h"
#include "common/settings.h"

namespace project {

namespace {

// Passed as the section of each .dproj option read through ReadOption, ReadInt and ReadBool below.
constexpr const char* kDprojSection = "PropertyGroup Condition";

// The letter must lie in 'A' to 'Y'; the 25-element array is indexed without a range check.
void SetSwitch(ProjectOptions& o, char letter, std::uint8_t state)
{
    o.switchState[static_cast<unsigned>(letter - 'A')] = state;
}

// What the three option file forms have in common, over one loaded file.
class OptionSource {
public:
    // Keeps references to lines and dproj, so both must outlive this object. Only a .dof is parsed
    // here, as an ini document; if it is missing or unreadable the document stays empty and
    // lookups return their defaults, which is how ReadProjectOptions notices that there is nothing
    // to read.
    OptionSource(const ProjectOptions& o, const OptionFileLines& lines, DprojReader& dproj)
        : kind_(o.optionFileKind), lines_(lines), dproj_(dproj)
    {
        if (kind_ == OptionFileKind::Dof) {
            std::string bytes;
            if (platform::FileExists(o.optionFilePath) && platform::ReadWholeFile(o.optionFilePath, bytes))
                ini_ = platform::IniDocument::Parse(bytes);
        }
    }

    // The [Directories] value of a .dof or .bdsproj; the option of a .dproj.
    std::string Directory(const char* dofName, const char* bdsName, const char* dprojName, int configKind,
                          const std::string& userConfig)
    {
        // configKind and userConfig matter only for a .dproj; the other two forms hold a single
        // set of values.
        switch (kind_) {
        case OptionFileKind::Dof: return ini_.ReadString("Directories", dofName, "");
        case OptionFileKind::Bdsproj: return ReadBdsValue(lines_, "Directories", bdsName);
        case OptionFileKind::Dproj: break;
        case OptionFileKind::Lpi:
        case OptionFileKind::None: return {}; // read by ReadLazarusProjectOptions
        }
        return dproj_.ReadOption(kDprojSection, dprojName, configKind, userConfig);
    }

    // Meant for .dof and .bdsproj. A .dproj would end up in the .bdsproj lookup, so its switches
    // are read through DprojReader instead.
    int CompilerInt(char letter, int defaultValue) const
    {
        const std::string name(1, letter);
        if (kind_ == OptionFileKind::Dof)
            return ini_.ReadInt("Compiler", name, defaultValue);
        return ReadBdsInt(lines_, "Compiler", name, defaultValue);
    }

private:
    OptionFileKind kind_;
    const OptionFileLines& lines_;
    DprojReader& dproj_;
    platform::IniDocument ini_;
};

// The configuration, platform and class library a .dproj names as its defaults.
void TakeConfigurationFromFile(ProjectOptions& o, const ProjectOptionsInput& in, DprojReader& dproj)
{
    // A configuration chosen by the caller wins over the file. Names are compared exactly, so a
    // file naming "Staging" gives BuildConfig::User with userConfig "Staging", while a missing
    // name counts as Debug.
    if (o.ideNumber >= 10 && !in.config) {
        std::string config = dproj.ReadFirst("<Configuration Condition");
        if (config.empty())
            config = dproj.ReadFirst("<Config Condition");
        if (config.empty() || config == "Debug") {
            o.config = BuildConfig::Debug;
        } else if (config == "Release") {
            o.config = BuildConfig::Release;
        } else {
            o.config = BuildConfig::User;
            o.userConfig = config;
        }
    }
    if (o.ideNumber >= 13) {
        if (!in.platform)
            o.platform = dproj.ReadFirst("<Platform Condition") == "Win64" ? TargetPlatform::Win64
                                                                           : TargetPlatform::Win32;
        // Taken from the file even when the caller chose the platform. A missing FrameworkType
        // counts as VCL.
        const std::string framework = dproj.ReadFirst("<FrameworkType");
        o.secondClassLibrary = !framework.empty() && framework != "VCL";
    }
}

// Option files separate symbols with ';' while definedSymbols is blank-separated: "A;B" becomes "A
// B".
std::string ReplaceSemicolons(std::string s)
{
    for (char& c : s) {
        if (c == ';')
            c = ' ';
    }
    return s;
}

// The IDE's registry data: its root, environment key and the user part of its library path.
IdeDirs ReadIdeData(ProjectOptions& o, DprojReader& dproj)
{
    const IdeInfo* ide = FindIde(o.ideNumber);
    if (ide) {
        o.ideRootDir = FindIdeRoot(ide->version, ide->group);
        o.ideEnvKey = ide->envKey ? ide->envKey : "";
    }
    IdeDirs ideDirs{o.ideNumber, o.ideMacro, o.ideRootDir};
    if (ide)
        o.userLibraryPath =
            ComputeUserLibraryPath(ReadIdeLibraryPath(ide->version, ide->group), ideDirs, dproj, o.projectDir);
    return ideDirs;
}

// The configuration an option file is read for (Delphi 2007 projects: always Debug).
struct ConfigurationRead {
    bool usable = false;     // the option file gives the options
    int configKind = 0;      // kDprojDebug, kDprojRelease, kDprojUser...
    std::string dprojDefine; // a .dproj's symbols for it
};

ConfigurationRead FindConfiguration(ProjectOptions& o, const OptionFileLines& lines, DprojReader& dproj,
                                    OptionSource& source)
{
    ConfigurationRead c;
    if (o.ideNumber >= 10)
        c.configKind = o.config == BuildConfig::Release ? kDprojRelease
                       : o.config == BuildConfig::User  ? kDprojUserFirst
                                                        : kDprojDebug;
    switch (o.optionFileKind) {
    case OptionFileKind::Dof: c.usable = source.CompilerInt('A', 9) != 9; break;
    case OptionFileKind::Bdsproj: c.usable = source.CompilerInt('A', 9) != 9; break;
    case OptionFileKind::Dproj:
        if (c.configKind == kDprojUserFirst && o.userConfig.empty()) {
            // No name to look for: the configuration cannot be found.
            o.warnings.unknownUserConfig = true;
            break;
        }
        c.dprojDefine = dproj.ReadOption(kDprojSection, "Define", c.configKind, o.userConfig);
        c.usable = !c.dprojDefine.empty() || lines.exists;
        if (c.configKind == kDprojUserFirst) {
            c.configKind = kDprojUser;
            o.userConfigToken = dproj.UserConfigToken();
            if (o.userConfigToken.empty()) {
                c.usable = false;
                o.warnings.unknownUserConfig = true;
            }
        }
        break;
    case OptionFileKind::Lpi:
    case OptionFileKind::None: break; // read by ReadLazarusProjectOptions
    }
    return c;
}

// A path with the IDE's and the environment's macros replaced; an undefined one is logged.
std::string ExpandMacros(ProjectOptions& o, const std::string& path)
{
    MacroSources sources;
    sources.ideVariable = IdeVariableReader(o.ideEnvKey);
    sources.undefined = [&o](const std::string& name) {
        o.logLines.push_back("*** Environment variable not defined: " + name);
        o.logLines.emplace_back(" ");
        ++o.warningCount;
    };
    return ExpandEnvMacros(path, sources);
}

// Without a usable option file: the compiler's default switches, everything in the project
// directory.
void TakeDefaults(ProjectOptions& o, const OptionFileLines& lines)
{
    o.hasOptionFile = false;
    for (char c : {'A', 'C', 'D', 'H', 'I', 'J', 'O', 'P', 'V', 'X'})
        SetSwitch(o, c, 1);
    o.activeSwitches = kDefaultActiveSwitches;
    o.projectSearchPath = NormalizePathList(o.projectDir);
    o.outputDir = o.projectSearchPath;
    o.exeDir = o.projectSearchPath;
    // A .dproj that exists but lacks the user configuration is not a missing file.
    o.warnings.noOptionFile = o.optionFileKind != OptionFileKind::Dproj || !lines.exists;
}

// The switches A..Y the option file sets (those fixed before are kept).
void ReadSwitches(ProjectOptions& o, OptionSource& source, DprojReader& dproj, int configKind)
{
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
        if (o.Switch(letter) == 2)
            continue;
        int value = 0;
        if (o.optionFileKind == OptionFileKind::Dproj) {
            const CompilerSwitch* row = FindSwitchByLetter(letter);
            if (row && row->dprojName) {
                value = letter == 'A'
                            ? dproj.ReadInt(kDprojSection, row->dprojName, configKind, o.userConfig, 0)
                            : dproj.ReadBool(kDprojSection, row->dprojName, configKind, o.userConfig, row->defaultValue);
            }
        } else {
            value = source.CompilerInt(letter, 0);
        }
        // From Delphi 4 on, A holds the alignment in bytes: 1 (packed) means off.
        const bool on = (letter == 'A' && o.ideNumber > 3) ? value >= 2 : value > 0;
        SetSwitch(o, letter, on ? 1 : 0);
        if (on)
            o.activeSwitches += std::string(1, letter) + "+ ";
    }
}

// What a usable option file gives: symbols, switches, search path and output directory.
void TakeOptionFile(ProjectOptions& o, OptionSource& source, DprojReader& dproj, const ConfigurationRead& c,
                    const std::string& platformSymbols, const IdeDirs& ideDirs)
{
    o.hasOptionFile = true;
    std::string symbols = o.optionFileKind == OptionFileKind::Dproj
                              ? c.dprojDefine
                              : source.Directory("Conditionals", "Conditionals", "Define", c.configKind, o.userConfig);
    symbols = ReplaceSemicolons(symbols);
    o.projectSymbols = symbols;
    if (!symbols.empty())
        o.definedSymbols = symbols + " " + platformSymbols;
    ReadSwitches(o, source, dproj, c.configKind);
    o.projectSearchPath =
        CleanSearchPath(source.Directory("SearchPath", "SearchPath", "UnitSearchPath", c.configKind, o.userConfig),
                        ideDirs, dproj, o.projectDir);
    o.outputDir = ComposeOutputDir(source.Directory("OutPutDir", "OutputDir", "ExeOutput", c.configKind, o.userConfig),
                                   dproj, o.projectDir);
    o.exeDir = ExpandMacros(o, o.outputDir);
    o.warnings.noExeDir = !platform::DirectoryExists(o.exeDir);
}

} // namespace

ProjectOptions ReadProjectOptions(const ProjectOptionsInput& in)
{
    ProjectOptions o;
    SetProject(o, in.projectPath, in.ideNumber);
    o.config = in.ideNumber >= 10 ? in.config.value_or(BuildConfig::Debug) : BuildConfig::Debug;
    o.userConfig = in.userConfig;
    o.platform = in.ideNumber >= 13 ? in.platform.value_or(TargetPlatform::Win32) : TargetPlatform::Win32;
    o.globalExclude = common::ReadRegString("GLOBALEX", "");
    if (o.projectDir.empty()) {
        o.warnings.noProjectSelected = true;
        return o;
    }
    if (IsFreePascalProject(o)) {
        ReadLazarusProjectOptions(o, in);
        return o;
    }

    const OptionFileLines lines = o.optionFileKind == OptionFileKind::Dof ? OptionFileLines{}
                                                                          : OptionFileLines::Load(o.optionFilePath);
    DprojReader dproj(lines);
    OptionSource source(o, lines, dproj);
    if (o.optionFileKind == OptionFileKind::Dproj) {
        TakeConfigurationFromFile(o, in, dproj);
        // Paths name the directories of the configuration and platform the testee is built with.
        if (o.ideNumber >= 10)
            dproj.SetActiveConfiguration(o.config == BuildConfig::Debug     ? "Debug"
                                         : o.config == BuildConfig::Release ? "Release"
                                                                            : o.userConfig,
                                         o.ideNumber >= 13 ? (o.platform == TargetPlatform::Win64 ? "Win64" : "Win32")
                                                           : "");
    }
    // The symbols are built after the platform is known.
    const IdeDirs ideDirs = ReadIdeData(o, dproj);
    const std::string platformSymbols = PlatformVersionSymbols(o.ideNumber, o.platform);
    o.definedSymbols = platformSymbols;
    o.switchState.fill(0);
    for (char c : {'E', 'F', 'K', 'N'})
        SetSwitch(o, c, 2);

    const ConfigurationRead configuration = FindConfiguration(o, lines, dproj, source);
    if (!configuration.usable)
        TakeDefaults(o, lines);
    else
        TakeOptionFile(o, source, dproj, configuration, platformSymbols, ideDirs);

    PlaceTesteeFiles(o, o.projectName);
    o.excludeText = platform::IniReadString(o.profileIniPath, formats::ini::kSection, formats::ini::kExclude, "");
    o.warnings.noProfileSymbol = !o.hasOptionFile || FindNoCase(o.definedSymbols, "PROFILE") == std::string::npos;
    return o;
}

ProjectOptions SelectProjectOptionFile(const ProjectOptionsInput& in)
{
    // Works on a copy, leaving the caller's choices untouched. With config and platform unset,
    // TakeConfigurationFromFile fills them from a .dproj; the other Delphi kinds end up with Debug
    // and Win32.
    ProjectOptionsInput fromFile = in;
    fromFile.config.reset();
    fromFile.userConfig.clear();
    fromFile.platform.reset();
    return ReadProjectOptions(fromFile);
}

void ApplyToSettings(const ProjectOptions& options)
{
    common::SetProfileIniPath(options.profileIniPath);
    common::SetProjectOptionFilePath(options.optionFileKind == OptionFileKind::Dof ? options.optionFilePath : "");
}

bool MarkProfileIni(const ProjectOptions& options)
{
    if (options.profileIniPath.empty())
        return false;
    return platform::IniWriteString(options.profileIniPath, formats::ini::kSection, formats::ini::kMark, "TEST");
}

} // namespace project
