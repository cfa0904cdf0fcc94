// The profiler's settings stores and their access layer:
//  - profiler.cfi beside the program, section [PROFILER] (language, look, pause);
//  - profile.ini in the testee's output directory, section [PROFILER] (one project's options,
//    read by the runtime);
//  - the per-user registry key HKEY_CURRENT_USER\Software\Tempograf (preferences, last project,
//    window positions) in the registry store file;
//  - the project's option file when it is an INI file (.dof).
// All strings are UTF-8. Flags are "1"/"0", numbers decimal text. Missing files, keys and values
// give the defaults silently.
#pragma once

#include <string>

namespace shell {

inline constexpr const char* kProfilerSection = "PROFILER";
inline constexpr const char* kTempografKey = "HKEY_CURRENT_USER\\Software\\Tempograf";

// Store locations. The cfi path defaults to the program directory + "/profiler.cfi"; the
// profile.ini path is set whenever a project's options are read (empty = none yet); the option
// file path is the project's .dof; the registry file defaults to the store's own rule.
void SetCfgPath(const std::string& path);
std::string CfgPath();
void SetProfileIniPath(const std::string& path);
std::string ProfileIniPath();
void SetProjectOptionFilePath(const std::string& path);
std::string ProjectOptionFilePath();
void SetRegistryPath(const std::string& path); // "" = the default store
std::string RegistryPath();

// profiler.cfi [PROFILER]
std::string ReadCfgString(const std::string& name, const std::string& defaultValue);
int ReadCfgInt(const std::string& name, int defaultValue);
bool WriteCfgString(const std::string& name, const std::string& value);

// profile.ini [PROFILER]; writing creates the file when its directory exists.
std::string ReadProfileIniString(const std::string& name, const std::string& defaultValue);
int ReadProfileIniInt(const std::string& name, int defaultValue);
bool WriteProfileIniString(const std::string& name, const std::string& value);
bool ProfileIniExists();

// Registry key \Software\Tempograf. ReadRegString gives the default when the key or value is
// missing or empty. ReadRegInt: missing or empty gives the default, a value that is not a decimal
// integer (optional sign) reads as 0. WriteRegString creates the key when missing.
std::string ReadRegString(const std::string& name, const std::string& defaultValue);
int ReadRegInt(const std::string& name, int defaultValue);
bool WriteRegString(const std::string& name, const std::string& value);

// The project's INI-style option file.
std::string ReadProjString(const std::string& section, const std::string& name,
                           const std::string& defaultValue);
int ReadProjInt(const std::string& section, const std::string& name, int defaultValue);

// The main window's option states that an instrumentation run writes to profile.ini.
struct RunOptions {
    bool postMortem = false;       // a post-mortem run, else a profiling run
    bool threads = false;          // "Testee contains threads"
    bool mainThreadOnly = false;   // "Main thread only" (written as 1 only together with threads)
    bool inherited = false;
    bool libPath = false;
    bool multiDll = false;
    int autoStart = 1;             // 1 at program start, 0 by API call, 2 by selected methods
    bool minimax = false;
    bool deactivate = false;
    bool deactAndDel = false;
    bool onTop = false;
    bool backup = false;
    bool callGraph = true;
    int rtlib = 0;                 // 0 VCL, 1 the IDE's second class library
    bool packagesEnabled = false;  // the Packages box is enabled ...
    bool packages = false;         // ... and checked
    std::string language;          // GetLanguage()
    std::string exclude;           // the excluded-directories text
};

// Writes profile.ini at the end of a run: SCREEN-X/SCREEN-Y reset to "-1" when SCREEN-X is
// missing or "-1"; the run's options in their fixed order; PROFDATE = runStamp after a
// successful run when profile.ini exists. False when a write failed.
bool WriteProfileIniAtRunEnd(const RunOptions& options, bool succeeded, unsigned runStamp);

// The user's preferences that the main window stores in the registry when it closes.
struct CloseSettings {
    int version = 3;             // IDE number + 2
    int autoStart = 1;           // AUTO: as AUTOSTART
    bool assembler = false;
    bool keepTime = false;
    bool threads = false;
    bool mainThreadOnly = false;
    bool deactivate = false;
    bool deactAndDel = false;
    bool inherited = false;
    bool libPath = false;
    bool multiDll = false;
    bool minimax = false;
    bool initialization = true;
    bool local = true;
    bool onTop = false;
    bool noOnOpWin = false;
    bool callGraph = true;
    bool wrProtect = false;
    int rtlib = 0;
    int bconfig = 1;             // 0 Debug, 1 Release, 2 User
    bool cacheWarning = false;   // the cache notice is not shown again
    bool viewTime = true;
    bool hints = true;
    int viewLeft = 0, viewTop = 0, viewWidth = 814, viewHeight = 523;
};

// Writes the close-time values in their fixed order (VERSION, AUTO, ASSEMBLER, ... VIEWHEIGHT)
// in one rewrite of the registry store. False when the store could not be written.
bool SaveSettingsOnClose(const CloseSettings& settings);

} // namespace shell
