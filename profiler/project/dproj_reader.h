// Values of a .dproj file (MSBuild, Delphi 2007 and later), read line by line: property groups
// opened by a line holding "<PropertyGroup Condition=...", options as <DCC_Name>value</DCC_Name>.
// A build configuration's value may extend the base configuration's ("DEBUG;$(DCC_Define)").
#pragma once

#include <string>

#include "project/option_file_lines.h"

namespace project {

// Lookup kinds: 0 Debug, 1 Release, 2 user configuration after its first lookup, 3 first lookup of
// a user configuration (finds its "$(Cfg_n" token), 4 plain.
enum DprojKind { kDprojDebug = 0, kDprojRelease = 1, kDprojUser = 2, kDprojUserFirst = 3, kDprojPlain = 4 };

struct DprojValue {
    std::string value;
    bool inherits = false; // the value ended in "$(DCC_...)": it extends the base value
};

class DprojReader {
public:
    explicit DprojReader(const OptionFileLines& file) : file_(file) {}

    // The first non-empty value of tag inside a group opened by a line containing "<" + section
    // (and condition, case-insensitive, when not empty). A tag without '<' means <DCC_tag>.
    DprojValue ReadValue(const std::string& section, const std::string& tag, const std::string& condition, int kind);
    // The option for a configuration, composed from the base, configuration and platform groups.
    std::string ReadOption(const std::string& section, const std::string& name, int configKind,
                           const std::string& userConfig);
    int ReadInt(const std::string& section, const std::string& name, int configKind, const std::string& userConfig,
                int defaultValue);
    // "TRUE" 1, "FALSE" 0 (any case), anything else the default.
    int ReadBool(const std::string& section, const std::string& name, int configKind, const std::string& userConfig,
                 int defaultValue);
    // The value of tag in the first property group that has it.
    std::string ReadFirst(const std::string& tag);

    // Replaces $(Config) and $(Platform) in a path that holds "$(": by the active configuration
    // and platform when they are set, otherwise by the project's defaults (the configuration the
    // file names, left alone when it names none; the platform it names, else "Win32").
    std::string ExpandConfigMacros(const std::string& path);

    // The configuration and platform the testee is built with; empty: the file's defaults.
    void SetActiveConfiguration(const std::string& config, const std::string& platform)
    {
        activeConfig_ = config;
        activePlatform_ = platform;
    }

    // "$(Cfg_n" of the user configuration found by the last first lookup; empty when none.
    const std::string& UserConfigToken() const { return userConfigToken_; }

private:
    const OptionFileLines& file_;
    std::string userConfigToken_;
    std::string activeConfig_;
    std::string activePlatform_;
};

} // namespace project
