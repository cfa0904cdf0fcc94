// The main window's options in one table: each option's control, registry value, profile.ini key,
// command-line flag, default, the runs that read it and its dependencies on other options. The
// command line, the main window and the settings stores all read this table; OptionValues is the
// one set of values they pass around (a run reads it, the stores load and save it).
#pragma once

#include "common/settings.h"
#include "formats/profile_ini.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace common {

enum class ClassLibrary { Vcl = 0, Clx = 1, Fmx = 2 };

// Which runs read an option.
enum RunKinds : unsigned { kProfileRun = 1, kPostMortemRun = 2, kCleanRun = 4, kEveryRun = 7 };

// The option values of the main window (its Profiling, PM Review and Clean tabs).
struct OptionValues {
    bool threads = false; // "Testee contains threads"
    bool mainThreadOnly = false;
    bool localRoutines = true;
    bool unitSections = true; // "Initialization and Finalization" (always on in post-mortem runs)
    bool callGraph = true;
    bool callingContexts = false; // every call path with its figures, for flame graphs
    bool minimax = false;
    bool deactivate = false;
    bool deactivateAndDelete = false;
    bool inherited = false;
    bool assembler = false;
    bool permitOptimization = false;
    bool keepFileTimes = false;
    bool libraryPath = false;
    bool severalPrograms = false;
    bool packages = false;
    bool packagesEnabled = true; // the Packages box is enabled for the IDE
    bool writeProtected = false;
    bool onTop = false;
    bool noOnlineWindow = false;
    bool backup = false;
    bool trace = false; // post-mortem trace lines
    int activation = 1; // 1 at program start, 0 by API call, 2 by selected methods
    ClassLibrary library = ClassLibrary::Vcl;
    // Clean tab.
    bool deleteResults = false;
    bool deleteSystemFiles = false;
    bool deleteHistory = false;
    std::string language = "ENGLISH";

    int Rtlib() const { return library == ClassLibrary::Vcl ? 0 : 1; } // RTLIB: 0 VCL, 1 the second
};

// The check-box options, in the table's order.
enum class Option {
    Threads,
    MainThreadOnly,
    LocalRoutines,
    UnitSections,
    CallGraph,
    CallingContexts,
    Minimax,
    Deactivate,
    DeactivateAndDelete,
    Inherited,
    Assembler,
    PermitOptimization,
    KeepFileTimes,
    LibraryPath,
    SeveralPrograms,
    Packages,
    WriteProtected,
    OnTop,
    NoOnlineWindow,
    Backup,
    Trace,
    DeleteResults,
    DeleteHistory,
    DeleteSystemFiles,
};
inline constexpr std::size_t kOptionCount = std::size_t(Option::DeleteSystemFiles) + 1;

// "No option" in the dependency fields.
inline constexpr int kNone = -1;

struct OptionSpec {
    Option id;
    const char* control;              // the main window's check box (object name and language key)
    std::array<const char*, 2> twins; // boxes on other tabs that mirror it (nullptr-padded)
    const char* caption;              // English caption
    const char* registry;             // registry value, or nullptr
    bool savedOnClose;                // written to the registry when the main window closes
    const char* ini;                  // profile.ini key, or nullptr
    bool iniWrittenOnClick;           // a click writes the key when profile.ini exists
    const char* flag;                 // command-line flag (also as --no-FLAG)
    bool defaultOn;                   // registry default and the window's initial state
    unsigned runs;                    // RunKinds that read it
    bool OptionValues::*member;
    // Dependencies.
    std::array<int, 3> turnsOff; // options turned off when this one turns on (Option or kNone)
    int offWithIt;               // option turned off when this one turns off
    int enabledWhile;            // the box is enabled only while this option is on
    int disabledWhile;           // the box is disabled while this option is on
    bool flagInverted;           // the flag names the opposite of the box ("--online-window")
    const char* help;            // command-line help
};

const std::array<OptionSpec, kOptionCount>& OptionTable();
const OptionSpec& Spec(Option option);
const OptionSpec* FindOptionByFlag(const std::string& flag);
const OptionSpec* FindOptionByControl(const std::string& controlOrTwin);

bool Get(const OptionValues& values, Option option);

// Sets an option as a click on its box does and applies the table's dependencies. Returns the
// options whose value changed, the clicked one first.
std::vector<Option> SetOption(OptionValues& values, Option option, bool on);

// Whether the option's box is enabled under the other options' states (the IDE-dependent
// Packages box reads packagesEnabled).
bool OptionEnabled(const OptionValues& values, Option option);

// The activation choices: profile.ini AUTOSTART / registry AUTO values and their flag words.
struct ActivationSpec {
    int value;
    const char* word;    // --activation WORD
    const char* control; // the radio button
};
const std::array<ActivationSpec, 3>& ActivationTable();
inline constexpr const char* kActivationRegistry = "AUTO";
inline constexpr const char* kActivationIni = formats::ini::kAutostart;
inline constexpr const char* kClassLibraryKey = formats::ini::kClassLibrary; // registry and profile.ini

// The class library for an RTLIB index under the IDE's second library ("CLX", "FMX", other).
ClassLibrary ClassLibraryFromIndex(int rtlib, const std::string& secondLibrary);
// "vcl", "clx" or "fmx" in any case; false for anything else.
bool ParseClassLibrary(const std::string& word, ClassLibrary& library);

// Call graphs exclude deactivation and inherited counting: the stored states of those two count
// only while call graphs are off.
void SyncCallGraph(OptionValues& values);

// Start-up: every option with a registry value from the registry (its table default when
// missing), and AUTO. RTLIB is left to the caller (it depends on the IDE).
void LoadOptionsFromRegistry(OptionValues& values);

// A project was read and its profile.ini exists: every option with a profile.ini key, each with
// its current state as default, then AUTOSTART; call graphs then exclude their two opposites.
void RestoreOptionsFromProfileIni(OptionValues& values);

// The key a click on the option writes when profile.ini exists (the box's own state), or false
// when the option has no key.
bool WriteOptionToProfileIni(const OptionValues& values, Option option);
// The same into a given project's profile.ini (a run writes its own).
bool WriteOptionToProfileIni(const ProfileIniFile& ini, const OptionValues& values, Option option);
// The key and value such a click writes; false when the option has no key.
bool OptionIniValue(const OptionValues& values, Option option, std::pair<std::string, std::string>& value);

// Writes profile.ini at the end of a run, in one rewrite: SCREEN-X/SCREEN-Y reset to "-1" when
// SCREEN-X is missing or "-1"; the run's options in their fixed order; PROFDATE = runStamp after
// a successful run. False when the write failed.
bool WriteProfileIniAtRunEnd(const ProfileIniFile& ini, const OptionValues& values, bool postMortem,
                             const std::string& exclude, bool succeeded, unsigned runStamp);
// The keys and values that writes, in their order (SCREEN-X is read from ini).
platform::IniValues ProfileIniAtRunEnd(const ProfileIniFile& ini, const OptionValues& values, bool postMortem,
                                       const std::string& exclude, bool succeeded, unsigned runStamp);

// What the main window saves in the registry when it closes besides the options.
struct ClosePreferences {
    int version = 3;           // IDE number + 2
    int bconfig = 1;           // 0 Debug, 1 Release, 2 User
    bool cacheWarning = false; // the cache notice is not shown again
    bool viewTime = true;
    bool hints = true;
    int viewLeft = 0, viewTop = 0, viewWidth = 814, viewHeight = 523;
};

// Writes the close-time values in their fixed order (VERSION, AUTO, ASSEMBLER, ... VIEWHEIGHT)
// in one rewrite of the registry store. False when the store could not be written.
bool SaveSettingsOnClose(const OptionValues& values, const ClosePreferences& preferences);

} // namespace common
