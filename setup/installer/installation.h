// Installation and removal, the same for the install page and "setup install/uninstall".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "installer/lazarus_config.h"
#include "installer/notice_texts.h"
#include "installer/setup_ide_table.h"
#include "installer/setup_run.h"

namespace platform {
class RegistryStore;
}

namespace setup {

// One IDE row as the install page shows it at start.
struct DetectedIde {
    const SetupIde* ide;
    bool enabled; // installed (root directory exists) and, from Delphi 2007 on, its link file here
    bool visible; // rows from Delphi XE2 on are shown only when detected ... except as said
};
std::vector<DetectedIde> DetectIdes(const platform::RegistryStore& store, const std::string& setupDir);

// The Lazarus configuration directories to register with: the given one, else ~/.lazarus, when
// it holds an environmentoptions.xml, or when Lazarus is installed (the installation then makes
// the configuration as Lazarus's first start would).
std::vector<std::string> FindLazarusConfigs(const std::string& given);
// The Lazarus program in PATH (lazarus-ide, startlazarus, lazarus), "" when none.
std::string FindLazarusProgram();

struct InstallOptions {
    std::string installDir;
    std::string exampleDir;
    std::string setupDir;       // the running program's directory, trailing '/'
    std::vector<int> ides;      // checked IDE numbers
    bool delphiOffered = false; // some Delphi box was enabled: with nothing checked, no install
    bool examples = true;
    bool toolsMenu = true;
    bool desktopEntry = true; // the Start-menu box
    bool classicColours = false;
    bool german = false;
    std::vector<std::string> lazarusConfigs; // registered as an external tool there
    std::string lazarusProgram;              // written as the editor link's default when registered
    std::string editorCommand;               // written as the editor link's command when not empty
    std::string lazarusSecondaryConfig = kLazarusSecondaryConfig; // a missing configuration's defaults
};

struct InstallResult {
    bool finished = false;  // "Installation finished" (false: aborted)
    bool errorFlag = false; // "Errors occured." on the completion form
    std::string status;     // the page's status line (EditGoingOn)
    std::vector<Notice> notices;
};

// Asks the same-directory question; return true to go on.
using ConfirmFunction = std::function<bool(const std::string& question)>;
// Shows the start note (a profiler or Lazarus runs); return true to go on. None: go on.
using StartNoteFunction = std::function<bool(const FormText& note)>;

// While a profiler or Lazarus runs, the start note is shown before anything is written.
InstallResult Install(platform::RegistryStore& store, InstallOptions options,
                      const std::function<void(const std::string&)>& say, const ConfirmFunction& confirm,
                      const StartNoteFunction& startNote = {});

struct UninstallResult {
    bool done = false;
    std::string message;
};

// Undoes every record of installDir/CREATE.LOG, deletes it, the profiler's settings key, the
// setup program there and the directory when empty. Records naming files or directories outside
// installDir are never acted on (logged as kept).
// A Lazarus configuration setup made goes too when Lazarus has not run since (it still is what
// lazarusSecondaryConfig's defaults made).
UninstallResult Uninstall(platform::RegistryStore& store, const std::string& installDir,
                          const std::function<void(const std::string&)>& say,
                          const std::string& lazarusSecondaryConfig = kLazarusSecondaryConfig);

bool HasCreateLog(const std::string& dir);

} // namespace setup
