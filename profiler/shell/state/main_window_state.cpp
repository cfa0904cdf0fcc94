/*
 * Holds the main window's state and answers its controls: the IDE list, the options, the project
 * read from programFile_ and the result file to view. StartUp has to run first; it loads the
 * options from the registry and reads the given or last project. Later handlers change one piece
 * and, where the project depends on it, call ReadProject, which replaces project_ and lets the
 * project's profile INI override options. startedUp_ holds back notices and some INI writes until
 * StartUp is done. Captions, labels and warnings are computed from this state on request.
 */
#include "shell/state/main_window_state.h"

#include "formats/profile_ini.h"
#include "formats/result_files.h"
#include "platform/ascii_text.h"
#include "platform/file_system.h"
#include "project/directory_change.h"
#include "project/ide_table.h"
#include "project/lazarus_project.h"
#include "project/runtime_choice.h"
#include "common/language.h"
#include "common/replaced_texts.h"
#include "common/settings.h"
#include "instrumenter/run_input.h"

namespace shell {
using namespace common; // the options, settings and texts this window state is built on

void MainWindowState::StartUp(std::vector<project::IdeListEntry> ides, int ideNumber, const std::string& programFile)
{
    ides_ = std::move(ides);
    // At least one entry must exist, because ideIndex_ is used to index ides_.
    if (ides_.empty())
        ides_.push_back({"Delphi 3.0", project::kDefaultIdeNumber});
    ideIndex_ = 0;
    // An unknown number leaves the first entry chosen; of several entries with the same number the
    // last wins.
    for (std::size_t i = 0; i < ides_.size(); ++i) {
        if (ides_[i].number == ideNumber)
            ideIndex_ = i;
    }
    LoadOptionsFromRegistry(options_);
    const int n = IdeNumber();
    options_.packagesEnabled = project::PackagesAvailable(n);
    if (n == 4 || n == 5 || n > 12)
        options_.library = ClassLibraryFromIndex(ReadRegInt(kClassLibraryKey, 0), project::SecondClassLibrary(n));
    // The remembered states start from the stored options, so an option that was already on does
    // not bring up its notice again.
    libraryPathRemembered_ = options_.libraryPath;
    multipleRemembered_ = options_.severalPrograms;

    std::string file = programFile;
    if (file.empty()) {
        // The last project, when its directory and program file still exist.
        const std::string dir = ReadRegString("PATH", "???");
        const std::string name = ReadRegString("PROJECT", "???");
        if (dir != "???" && name != "???" && platform::DirectoryExists(dir))
            file = project::FindProgramFile(dir, name);
    }
    programFile_ = file;
    // The project file decides on configuration and platform first; the stored configuration is
    // compared with that result below.
    ReadProject(true);
    // The build configuration as stored (Delphi 2009 and later; a user configuration keeps the
    // name the project file gave, the only one there is).
    const int stored = ReadRegInt("BCONFIG", 1);
    if (HasProject() && !FreePascal() && n >= 10 && (stored == 0 || stored == 1) && int(project_.config) != stored) {
        project_.config = project::BuildConfig(stored);
        project_.userConfig.clear();
        // Must be false, or the configuration just set would not be passed on. With 0 stored and 1
        // from the file, the project is read again for 0.
        ReadProject(false);
    }
    if (HasProject()) {
        WriteRegString("PATH", project_.projectDir);
        WriteRegString("PROJECT", project_.projectName);
    }
    // Set last, so that both reads above still count as start-up and let resultFile_ follow the
    // project.
    startedUp_ = true;
}

int MainWindowState::IdeNumber() const { return ides_.empty() ? project::kDefaultIdeNumber : ides_[ideIndex_].number; }

// Reads programFile_ again and replaces project_ as a whole. With fromFile false the
// configuration, its user name and the platform chosen in the window are handed on; with true they
// are left out and the project is read afresh.
void MainWindowState::ReadProject(bool fromFile)
{
    project::ProjectOptionsInput in;
    in.projectPath = programFile_;
    in.ideNumber = IdeNumber();
    if (!fromFile) {
        in.config = project_.config;
        in.userConfig = project_.userConfig;
        in.platform = project_.platform;
    }
    project_ = programFile_.empty() ? project::DefaultProjectOptions(in) : project::ReadProjectOptions(in);
    // Without a program file only the "no project" warning remains. The INI path is cleared with
    // it, so a former project's INI is not left set; options_ and resultFile_ keep their values.
    if (programFile_.empty()) {
        project_ = project::ProjectOptions{};
        project_.warnings.noProjectSelected = true;
        SetProfileIniPath("");
        return;
    }
    project::ApplyToSettings(project_);
    project::MarkProfileIni(project_);
    if (FreePascal())
        freePascalIde_ = project::FreePascalIdeText(project_);
    // After start-up a result file chosen by the user survives each new read; ProjectChosen
    // therefore sets the project's own path itself.
    if (resultFile_.empty() || !startedUp_)
        resultFile_ = project_.resultFilePath;
    RestoreFromProfileIni();
    // LCL and Free Pascal's own programs use the interface unit of the first entry.
    if (FreePascal())
        options_.library = ClassLibrary::Vcl;
}

// Lets the project's INI override the options that came from the registry. Without an INI the
// options stay as they are and only the exclusion text is emptied.
void MainWindowState::RestoreFromProfileIni()
{
    if (!ProfileIniExists()) {
        project_.excludeText.clear();
        return;
    }
    // A restore never shows the two notices: their remembered state follows first.
    RestoreOptionsFromProfileIni(options_);
    libraryPathRemembered_ = options_.libraryPath;
    multipleRemembered_ = options_.severalPrograms;
    const int n = IdeNumber();
    // From IDE number 13 on, the INI's class library is not read and the current one stays.
    if (n < 13) {
        // A missing entry keeps the present library, while a number other than 0 or 1 counts as 0,
        // the first library.
        int rtlib = ReadProfileIniInt(kClassLibraryKey, options_.Rtlib());
        if (rtlib != 0 && rtlib != 1)
            rtlib = 0;
        options_.library = ClassLibraryFromIndex(rtlib, project::SecondClassLibrary(n));
    }
}

bool MainWindowState::Enabled(Option option) const { return OptionEnabled(options_, option); }

// SetOption may change further options along with the clicked one, so each option it reports is
// written to the INI. The result names the notice the window has to show, if there is one.
OptionNotice MainWindowState::OptionClicked(Option option, bool on)
{
    const std::vector<Option> changed = SetOption(options_, option, on);
    OptionNotice notice = OptionNotice::None;
    // These seven are written only after start-up, so filling the window's boxes does not put them
    // into the project's INI.
    auto startUpOnly = [](Option o) {
        return o == Option::LocalRoutines || o == Option::WriteProtected || o == Option::Assembler ||
               o == Option::UnitSections || o == Option::KeepFileTimes || o == Option::LibraryPath ||
               o == Option::SeveralPrograms;
    };
    for (Option o : changed) {
        if (startUpOnly(o) && !startedUp_)
            continue;
        WriteOptionToProfileIni(options_, o);
    }
    // The notice comes only when the option goes from off to on: a second "on" is silent, while
    // off and on again shows it anew. The remembered state follows every click, during start-up
    // too.
    if (option == Option::LibraryPath) {
        if (startedUp_ && on && !libraryPathRemembered_)
            notice = OptionNotice::Library;
        libraryPathRemembered_ = on;
    } else if (option == Option::SeveralPrograms) {
        if (startedUp_ && on && !multipleRemembered_)
            notice = OptionNotice::MultipleProjects;
        multipleRemembered_ = on;
    } else if (option == Option::Packages && on && IdeNumber() == 8) {
        // This notice has no memory: it comes with each switching on under IDE number 8.
        notice = OptionNotice::Packages;
    }
    return notice;
}

// Without a profile INI the choice lives in options_ only.
void MainWindowState::ActivationClicked(int value)
{
    options_.activation = value;
    if (ProfileIniExists())
        WriteProfileIniString(kActivationIni, std::to_string(value));
}

void MainWindowState::ClassLibraryClicked(int index)
{
    options_.library = ClassLibraryFromIndex(index, project::SecondClassLibrary(IdeNumber()));
    WriteClassLibrary();
}

void MainWindowState::WriteClassLibrary()
{
    if (ProfileIniExists())
        WriteProfileIniString(kClassLibraryKey, std::to_string(options_.Rtlib()));
}

// "- - -" also serves as the mark for "no second library": SecondLibraryEnabled compares with
// exactly this text.
std::string MainWindowState::SecondLibraryName() const
{
    return FreePascal() ? std::string("- - -") : std::string(project::SecondClassLibrary(IdeNumber()));
}

std::string MainWindowState::FirstLibraryName() const
{
    if (!FreePascal())
        return "VCL";
    return project_.usesLcl ? "LCL" : "RTL";
}

std::vector<std::string> MainWindowState::IdeBoxTexts() const
{
    if (FreePascal())
        return {freePascalIde_};
    std::vector<std::string> texts;
    for (const project::IdeListEntry& e : ides_)
        texts.push_back(e.text);
    return texts;
}

// A Free Pascal project shows its one fixed text, so there is nothing to choose.
bool MainWindowState::IdeBoxEnabled() const { return !FreePascal() && ides_.size() > 1 && tab_ != MainTab::View; }

bool MainWindowState::BuildConfigEnabled() const
{
    return FreePascal() ? !project_.buildModes.empty() : IdeNumber() >= 10;
}

// "Debug" and "Release" are recognised in any case and passed on without a user name; another mode
// keeps its spelling as a user configuration.
bool MainWindowState::BuildModeChosen(const std::string& mode)
{
    const std::string upper = platform::AsciiUpperCase(mode);
    if (upper == "DEBUG")
        return BuildConfigChanged(project::BuildConfig::Debug, "");
    if (upper == "RELEASE")
        return BuildConfigChanged(project::BuildConfig::Release, "");
    return BuildConfigChanged(project::BuildConfig::User, mode);
}
bool MainWindowState::SecondLibraryEnabled() const { return SecondLibraryName() != std::string("- - -"); }

void MainWindowState::IdeChanged(std::size_t index)
{
    if (index >= ides_.size())
        return;
    ideIndex_ = index;
    const int n = IdeNumber();
    options_.packagesEnabled = project::PackagesAvailable(n);
    // The library's index is carried over, not its name: whoever had the second library gets the
    // new IDE's second one.
    options_.library = ClassLibraryFromIndex(options_.Rtlib(), project::SecondClassLibrary(n));
    // Both writes must come before ReadProject, which restores options from the INI and would
    // otherwise bring back the library stored for the IDE before.
    WriteClassLibrary();
    WriteOptionToProfileIni(options_, Option::Packages);
    // A new IDE drops the configuration and platform chosen in the window.
    ReadProject(true);
}

void MainWindowState::PlatformChanged(project::TargetPlatform platform)
{
    project_.platform = platform;
    // Without a project the platform is only noted in project_.
    if (!programFile_.empty())
        ReadProject(false);
}

// Returns true when the window should warn that the new configuration changes the directory
// settings. directoryChangeWarned_ keeps it to the first such change; later ones return false.
bool MainWindowState::BuildConfigChanged(project::BuildConfig config, const std::string& userConfig)
{
    // A copy is needed, because ReadProject replaces project_ before the two are compared.
    const project::ProjectOptions before = project_;
    project_.config = config;
    project_.userConfig = userConfig;
    // A user configuration without a name is noted but not read.
    if (programFile_.empty() || (config == project::BuildConfig::User && userConfig.empty()))
        return false;
    ReadProject(false);
    if (directoryChangeWarned_ || !project::DirectorySettingsChanged(before, project_))
        return false;
    directoryChangeWarned_ = true;
    return true;
}

// Groups the tabs by what they work on: 1 profiling, 2 cleaning, 3 viewing. The Info tab has no
// kind of its own and keeps the last one, so labels and warnings do not change there.
int MainWindowState::TabKind() const
{
    switch (tab_) {
    case MainTab::Profiling:
    case MainTab::PostMortem: return 1;
    case MainTab::Clean: return 2;
    case MainTab::View: return 3;
    case MainTab::Info: break;
    }
    return lastKind_;
}

void MainWindowState::TabChanged(MainTab tab)
{
    // tab_ has to be set before TabKind is asked.
    tab_ = tab;
    const int kind = TabKind();
    // Going from Profiling to PostMortem, or to Info and back, keeps the kind and reads nothing.
    if (kind == lastKind_)
        return;
    lastKind_ = kind;
    // Viewing needs only the result file; entering another kind reads the project again, as its
    // files may have changed meanwhile.
    if (kind != 3 && startedUp_ && !programFile_.empty())
        ReadProject(false);
}

void MainWindowState::ProjectChosen(const std::string& programFile)
{
    programFile_ = programFile;
    ReadProject(true);
    // ReadProject keeps a result file set earlier, so without this line the former project's
    // results would stay in the field.
    resultFile_ = project_.resultFilePath;
    if (HasProject()) {
        WriteRegString("PATH", project_.projectDir);
        WriteRegString("PROJECT", project_.projectName);
    }
}

void MainWindowState::ResultFileChosen(const std::string& resultFile) { resultFile_ = resultFile; }

void MainWindowState::ExclusionsSaved(const std::string& text)
{
    project_.excludeText = text;
    // Written at once, because the next ReadProject replaces project_ and the text in it.
    if (!project_.profileIniPath.empty())
        WriteProfileIniString(formats::ini::kExclude, text);
}

void MainWindowState::Reread()
{
    // The choices made in the window are kept; only the files are read again.
    if (!programFile_.empty())
        ReadProject(false);
}

void MainWindowState::PrepareRun()
{
    // Concerns Lazarus projects whose output directory is missing. Once it is created, the
    // settings and the INI mark are set again, in the same order as in ReadProject.
    if (project_.optionFileKind == project::OptionFileKind::Lpi && project_.warnings.noExeDir) {
        project::CreateLazarusOutputDirectories(project_);
        project::ApplyToSettings(project_);
        project::MarkProfileIni(project_);
    }
}

// Call it after each run. Returns true when the notice about starting the IDE is due: after a
// profiling run that reached its end without errors, unless SilenceIdeStartNotice has stored 1.
bool MainWindowState::RunFinished(instrumenter::RunMode mode, const instrumenter::RunReport& report)
{
    lastRunWarnings_ = report.errors > 0;
    // A run in these two modes is followed by a new read, so the warnings show the state the run
    // left.
    if (mode == instrumenter::RunMode::Profiling || mode == instrumenter::RunMode::PostMortem)
        ReadProject(false);
    return mode == instrumenter::RunMode::Profiling && !report.endedEarly && report.errors == 0 &&
           ReadRegInt("IDEWARN", 0) != 1;
}

void MainWindowState::SilenceIdeStartNotice() { WriteRegString("IDEWARN", "1"); }

bool MainWindowState::SaveOnClose(const ClosePreferences& preferences) const
{
    ClosePreferences p = preferences;
    // The caller's version and bconfig are overwritten. The stored version is the IDE number plus
    // 2, so 10 is saved as 12.
    p.version = IdeNumber() + 2;
    // Only a configuration the window offered is the user's choice; otherwise the stored one stays.
    p.bconfig = HasProject() && !FreePascal() && IdeNumber() >= 10 ? int(project_.config) : ReadRegInt("BCONFIG", 1);
    return SaveSettingsOnClose(options_, p);
}

std::string MainWindowState::InstrumentCaption() const
{
    return options_.activation == 2 ? LangText("PreparePro2", "Instrument and select activ. meth.")
                                    : LangText("PreparePro", "Instrument");
}

// The values are 0 for the API call, 1 for program start and 2 for selected methods. With the
// online window switched off, the texts for 0 and 1 leave it out.
std::string MainWindowState::ActivationCaption(int value) const
{
    if (value == 1)
        return options_.noOnlineWindow ? LangText("AutoBut2", "At program start")
                                       : LangText("AutoBut", "At program start and by online operation window");
    if (value == 0)
        return options_.noOnlineWindow ? LangText("APIBut2", "By API-call")
                                       : LangText("APIBut", "By API-call and online operation window");
    return LangText("EventBut", "By invoking selected methods");
}

bool MainWindowState::EventsEnabled() const
{
    // The empty tests matter: without an output directory the path below would begin at the file
    // system's root.
    return options_.activation == 2 && !project_.projectDir.empty() && !project_.exeDir.empty() &&
           platform::FileExists(project_.exeDir + "/" + formats::kProcedureListName);
}

bool MainWindowState::ViewEnabled() const { return !resultFile_.empty() && platform::FileExists(resultFile_); }

// View tabs show the result file, the others the project file; label and button caption follow the
// same TabKind test and must stay in step with it.
std::string MainWindowState::ProjectFieldText() const
{
    return TabKind() == 3 ? resultFile_ : project_.projectFilePath;
}

std::string MainWindowState::ProjectLabel() const
{
    return TabKind() == 3 ? LangText("LabPath2", "Results:") : LangText("LabPath", "Project:");
}

std::string MainWindowState::SelectButtonCaption() const
{
    return TabKind() == 3 ? LangText("SelButton2", "Select results") : LangText("SelButton", "Select project");
}

bool MainWindowState::ProjectFieldsShown() const { return TabKind() == 1; }

std::string MainWindowState::ProjectText(const char* key, const char* english) const
{
    const common::KeyedLine k = common::ProjectKey("MainForm", key, english, FreePascal());
    return LangText(k.key, k.english);
}

// Returns all six labels each time, with the flag on telling which to show, so the window can also
// hide those no longer due. The control stays "NoDof1" while its text depends on the option file:
// a .dproj project gets the "NoDproj" text.
std::vector<WarningLabel> MainWindowState::Warnings() const
{
    const project::ProjectWarnings& w = project_.warnings;
    const bool view = TabKind() == 3;
    const std::string created = LangText("NoExeDir2", "Will be created by compilation !");
    std::vector<WarningLabel> labels = {
        {"NoSelect", LangText("NoSelect", "No project selected ! !"), "", w.noProjectSelected},
        {"NoDof1",
         LangText(project_.optionFileKind == project::OptionFileKind::Dproj     ? "NoDproj"
                  : project_.optionFileKind == project::OptionFileKind::Bdsproj ? "NoBdspr"
                  : project_.optionFileKind == project::OptionFileKind::Lpi     ? "NoLpi"
                                                                                : "NoDof1",
                  project::MissingOptionFileText(project_.optionFileKind)),
         created, !w.noProjectSelected && w.noOptionFile},
        {"NoExeDir", ProjectText("NoExeDir", "Exe output directory does not exist !!!"), created, w.noExeDir},
        {"NoPro1", LangText("NoPro1", "Please define the symbol PROFILE !"), "",
         !w.noProjectSelected && w.noProfileSymbol},
        {"NoPro3", LangText("NoPro3", "After that save the project !"), "", !w.noProjectSelected && w.noProfileSymbol},
        {"UnknownLab", LangText("UnknownLab", "Unknown user configuration !"), "", w.unknownUserConfig},
    };
    // A result can be viewed without a sound project, so the labels are all turned off there.
    if (view) {
        for (WarningLabel& l : labels)
            l.on = false;
    }
    return labels;
}

bool MainWindowState::AnyWarning() const
{
    for (const WarningLabel& l : Warnings()) {
        // NoPro3 only continues NoPro1 and is on together with it; an unknown user configuration
        // alone does not count. On the View tab the answer is false.
        if (l.on && std::string(l.control) != "NoPro3" && std::string(l.control) != "UnknownLab")
            return true;
    }
    return false;
}

// Worked out anew from project_ on each call. MissingRuntime and MakeRunInput both use it, so the
// check before a run and the run itself concern the same target.
project::RuntimeTarget MainWindowState::RunRuntimeTarget() const
{
    return project::ChooseRuntimeTarget(project_, std::nullopt).target;
}

std::string MainWindowState::MissingRuntime(const std::string& programDir) const
{
    return project::MissingRuntimeText(programDir, RunRuntimeTarget());
}

instrumenter::RunInput MainWindowState::MakeRunInput(instrumenter::RunMode mode, const std::string& programDir) const
{
    // The target is set in a copy, so project_ stays as it was read.
    project::ProjectOptions project = project_;
    project.runtimeTarget = RunRuntimeTarget();
    // The namespace is needed: the bare name would find this member instead.
    return instrumenter::MakeRunInput(mode, project, options_, programDir);
}

} // namespace shell
