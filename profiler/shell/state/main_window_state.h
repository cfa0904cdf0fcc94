// The main window's state and rules without a window: the option boxes (checked, enabled), the
// IDE and the project read for it, the fields and warnings, captions that follow the options, and
// what each event does to them and to the settings stores. The Qt window only binds widgets here.
#pragma once

#include "instrumenter/instrumentation_run.h"
#include "project/ide_install.h"
#include "project/project_options.h"
#include "common/option_table.h"

#include <string>
#include <vector>

namespace shell {

enum class MainTab { Profiling = 0, PostMortem = 1, Clean = 2, View = 3, Info = 4 };

// The notices a click can bring up.
enum class OptionNotice { None, Library, MultipleProjects, Packages };

// One warning label: on (black) or greyed out.
struct WarningLabel {
    const char* control; // NoSelect, NoDof1, NoExeDir, NoPro1, NoPro3, UnknownLab
    std::string text;
    std::string hint;
    bool on = false;
};

class MainWindowState {
public:
    // Start-up: the IDE list and selection, the stored preferences, then the project (a program
    // file, or "" to restore the last one from the registry).
    void StartUp(std::vector<project::IdeListEntry> ides, int ideNumber, const std::string& programFile);

    // Events.
    OptionNotice OptionClicked(common::Option option, bool on);
    void ActivationClicked(int value);
    void ClassLibraryClicked(int index);
    void IdeChanged(std::size_t index);
    // The platform: the options read again, the build configuration kept as chosen.
    void PlatformChanged(project::TargetPlatform platform);
    // The build configuration or the user configuration's name (on leaving the field). With User
    // and no name nothing is read. True when the directory-change warning is due: the testee was
    // instrumented and its directories moved (once per program run).
    bool BuildConfigChanged(project::BuildConfig config, const std::string& userConfig);
    // A Lazarus build mode chosen from the .lpi's list: Debug and Release by name, any other as a
    // user configuration of its name (same rules as BuildConfigChanged).
    bool BuildModeChosen(const std::string& mode);
    void TabChanged(MainTab tab);
    void ProjectChosen(const std::string& programFile);
    void ResultFileChosen(const std::string& resultFile);
    void ExclusionsSaved(const std::string& text);
    void Reread(); // the application was activated again: a "Save all" in the IDE shows at once
    // Before a run: a Lazarus project's target and unit output directories are made, as Lazarus
    // does before it compiles (the run writes proflst.asc and profile.ini there).
    void PrepareRun();
    // After a run: whether the IDE-start notice is due (a profiling run without warnings, unless
    // silenced).
    bool RunFinished(instrumenter::RunMode mode, const instrumenter::RunReport& report);
    void SilenceIdeStartNotice();
    // The last run logged warnings (a remote run then ends the profiler with exit code 1).
    bool LastRunHadHeaderWarning() const { return lastRunWarnings_; }
    bool SaveOnClose(const common::ClosePreferences& preferences) const;

    // Queries.
    const common::OptionValues& Options() const { return options_; }
    bool Checked(common::Option option) const { return common::Get(options_, option); }
    bool Enabled(common::Option option) const;
    const std::vector<project::IdeListEntry>& Ides() const { return ides_; }
    // A Lazarus project or a Free Pascal program: the IDE box, the class library, the build modes
    // and the notices show what is true for it instead of Delphi's.
    bool FreePascal() const { return project::IsFreePascalProject(project_); }
    // A main-window text in the current language as this project shows it (common/replaced_texts.h).
    std::string ProjectText(const char* key, const char* english) const;
    std::vector<std::string> IdeBoxTexts() const; // the IDE list, or the Lazarus / "Free Pascal" alone
    bool IdeBoxEnabled() const;
    std::size_t IdeBoxIndex() const { return FreePascal() ? 0 : ideIndex_; }
    std::string FirstLibraryName() const; // "VCL", or "LCL" / "RTL" for Free Pascal
    const std::vector<std::string>& BuildModes() const { return project_.buildModes; } // .lpi's
    bool BuildConfigEnabled() const; // Debug / Release / User, or the build modes
    bool PlatformShown() const { return IdeNumber() >= 13 && !FreePascal(); }
    std::size_t IdeIndex() const { return ideIndex_; }
    int IdeNumber() const;
    const project::ProjectOptions& Project() const { return project_; }
    bool HasProject() const { return !project_.projectName.empty(); }
    MainTab Tab() const { return tab_; }
    bool StartedUp() const { return startedUp_; }

    std::string InstrumentCaption() const;          // "Instrument" / "Instrument and select activ. meth."
    std::string ActivationCaption(int value) const; // follows "No Online operation window"
    bool EventsEnabled() const;                     // "Select activating methods only"
    bool RunsEnabled() const { return HasProject(); }
    bool ViewEnabled() const;                // "Load and View": the result file exists
    std::string ProjectFieldText() const;    // program file, or the result file on View results
    std::string ProjectLabel() const;        // "Project:" / "Results:"
    std::string SelectButtonCaption() const; // "Select project" / "Select results"
    std::string ResultFile() const { return resultFile_; }
    bool ProjectFieldsShown() const; // symbols, switches, output directory
    bool SearchPathShown() const { return TabKind() != 3; }
    bool LibraryPathEnabled() const { return options_.libraryPath && TabKind() != 3; }
    std::string SecondLibraryName() const; // "- - -", "CLX", "FMX"
    bool SecondLibraryEnabled() const;
    std::vector<WarningLabel> Warnings() const;
    bool AnyWarning() const;

    // The runtime a run copies beside the testee: a Delphi XE2+ project's platform chooses the
    // Windows DLLs, any other project keeps its own target (a Lazarus build mode's TargetOS).
    project::RuntimeTarget RunRuntimeTarget() const;
    // Why an instrumentation run cannot start, in the program's language: the runtime files of
    // that target are missing from programDir. "" when it can.
    std::string MissingRuntime(const std::string& programDir) const;
    // The input of a run as the buttons start it.
    instrumenter::RunInput MakeRunInput(instrumenter::RunMode mode, const std::string& programDir) const;

private:
    int TabKind() const;
    void ReadProject(bool fromFile);
    void RestoreFromProfileIni();
    void WriteClassLibrary();

    std::vector<project::IdeListEntry> ides_;
    std::size_t ideIndex_ = 0;
    common::OptionValues options_;
    project::ProjectOptions project_;
    std::string programFile_;
    std::string resultFile_;
    MainTab tab_ = MainTab::Profiling;
    int lastKind_ = 1;
    bool startedUp_ = false;
    bool libraryPathRemembered_ = false;
    bool multipleRemembered_ = false;
    bool lastRunWarnings_ = false;
    bool directoryChangeWarned_ = false;
    std::string freePascalIde_; // what the IDE box shows for a Free Pascal project
};

} // namespace shell
