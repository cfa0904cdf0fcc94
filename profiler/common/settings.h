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

#include "platform/ini_file.h"

#include <string>

namespace common {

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

// One project's profile.ini [PROFILER], by its path ("" = none: reads give the defaults, writes
// fail). A run carries its own, so the window may read another project meanwhile.
struct ProfileIniFile {
    std::string path;

    std::string Read(const std::string& name, const std::string& defaultValue) const;
    int ReadInt(const std::string& name, int defaultValue) const;
    bool Write(const std::string& name, const std::string& value) const; // creates the file
    // Several keys with one rewrite of the file, in the order given.
    bool Write(const platform::IniValues& values) const;
    bool Exists() const;
};

// The profile.ini of the project the window shows (ProfileIniPath); writing creates the file
// when its directory exists.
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
std::string ReadProjString(const std::string& section, const std::string& name, const std::string& defaultValue);
int ReadProjInt(const std::string& section, const std::string& name, int defaultValue);

// The option values themselves, their keys and their reading and writing: option_table.h.

} // namespace common
