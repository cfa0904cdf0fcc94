// The settings access layer over the platform's INI files and registry store.
#include "common/settings.h"

#include "formats/profile_ini.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/registry_store.h"

#include <climits>

namespace common {
namespace {

// Function-local statics: nothing runs before main.
struct Paths {
    // Meaningful once cfiSet is true; until then CfgPath works out the default place itself.
    std::string cfi;
    // A flag of its own, because an empty cfi is a value like any other here: after SetCfgPath("")
    // CfgPath returns "" and not the default place.
    bool cfiSet = false;
    std::string profileIni;
    std::string optionFile;
    // Empty stands for the default store, so this path needs no flag beside it.
    std::string registry;
};

// The one instance behind all the path setters and getters below. It is built at the first call
// and handed out by reference, so a setter changes what later reads and writes use. Its members
// have no lock of their own.
Paths& State()
{
    static Paths paths;
    return paths;
}

// A registry number: the whole text a decimal integer with an optional sign, else 0.
int RegistryNumber(const std::string& text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    // Covers the empty text and a sign without digits: "" and "-" both give 0.
    if (i == text.size())
        return 0;
    long long n = 0;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return 0;
        n = n * 10 + (text[k] - '0');
        // Tested after each digit, so n stays far below the limit of long long however long the
        // text is. "2147483648" ends here with 0, while "2147483647" passes.
        if (n > INT_MAX)
            return 0; // out of range is not a number either
    }
    // text[0] exists, since an empty text has returned above. "-12" gives -12; "+12" and "12" give
    // 12.
    return int(text[0] == '-' ? -n : n);
}

} // namespace

void SetCfgPath(const std::string& path)
{
    State().cfi = path;
    State().cfiSet = true;
}

std::string CfgPath()
{
    if (State().cfiSet)
        return State().cfi;
    // Worked out anew at each call as long as no path was set. When the program's directory is
    // unknown, the bare name is left, which is relative to the current directory.
    const std::string dir = platform::ExecutableDirectory();
    return dir.empty() ? std::string("profiler.cfi") : dir + "/profiler.cfi";
}

void SetProfileIniPath(const std::string& path) { State().profileIni = path; }
std::string ProfileIniPath() { return State().profileIni; }
void SetProjectOptionFilePath(const std::string& path) { State().optionFile = path; }
std::string ProjectOptionFilePath() { return State().optionFile; }
void SetRegistryPath(const std::string& path) { State().registry = path; }

// Setting "" therefore goes back to the default store, unlike SetCfgPath, where "" is kept as the
// path.
std::string RegistryPath() { return State().registry.empty() ? platform::DefaultRegistryPath() : State().registry; }

std::string ReadCfgString(const std::string& name, const std::string& defaultValue)
{
    return platform::IniReadString(CfgPath(), kProfilerSection, name, defaultValue);
}

int ReadCfgInt(const std::string& name, int defaultValue)
{
    return platform::IniReadInt(CfgPath(), kProfilerSection, name, defaultValue);
}

bool WriteCfgString(const std::string& name, const std::string& value)
{
    return platform::IniWriteString(CfgPath(), kProfilerSection, name, value);
}

std::string ProfileIniFile::Read(const std::string& name, const std::string& defaultValue) const
{
    return path.empty() ? defaultValue : platform::IniReadString(path, formats::ini::kSection, name, defaultValue);
}

int ProfileIniFile::ReadInt(const std::string& name, int defaultValue) const
{
    return path.empty() ? defaultValue : platform::IniReadInt(path, formats::ini::kSection, name, defaultValue);
}

bool ProfileIniFile::Write(const std::string& name, const std::string& value) const
{
    // Passes a list of one pair on, so that the test for an empty path stands in one place for
    // both forms of Write.
    return Write(platform::IniValues{{name, value}});
}

bool ProfileIniFile::Write(const platform::IniValues& values) const
{
    // The path is tested first: without one no file is touched and the result is false.
    return !path.empty() && platform::IniWriteStrings(path, formats::ini::kSection, values);
}

bool ProfileIniFile::Exists() const { return !path.empty() && platform::FileExists(path); }

std::string ReadProfileIniString(const std::string& name, const std::string& defaultValue)
{
    // The object is made from the path valid at this moment. A caller that must stay with one
    // project while the window changes to another keeps its own ProfileIniFile instead.
    return ProfileIniFile{ProfileIniPath()}.Read(name, defaultValue);
}

int ReadProfileIniInt(const std::string& name, int defaultValue)
{
    return ProfileIniFile{ProfileIniPath()}.ReadInt(name, defaultValue);
}

bool WriteProfileIniString(const std::string& name, const std::string& value)
{
    return ProfileIniFile{ProfileIniPath()}.Write(name, value);
}

bool ProfileIniExists() { return ProfileIniFile{ProfileIniPath()}.Exists(); }

std::string ReadRegString(const std::string& name, const std::string& defaultValue)
{
    std::string value;
    // A value that is present but empty counts as missing, so an empty text can not be told from
    // an absent one by reading.
    if (!platform::RegistryStore(RegistryPath()).ReadValue(kTempografKey, name, value) || value.empty())
        return defaultValue;
    return value;
}

int ReadRegInt(const std::string& name, int defaultValue)
{
    // The default makes the trip through text as well: with a missing value and the default -5,
    // ReadRegString returns "-5" and RegistryNumber turns it back into -5. A stored "12px" is
    // found, so it gives 0 and not the default.
    return RegistryNumber(ReadRegString(name, std::to_string(defaultValue)));
}

bool WriteRegString(const std::string& name, const std::string& value)
{
    return platform::RegistryStore(RegistryPath()).WriteValue(kTempografKey, name, value);
}

std::string ReadProjString(const std::string& section, const std::string& name, const std::string& defaultValue)
{
    // Without an option file the default is returned before the INI layer is asked.
    if (ProjectOptionFilePath().empty())
        return defaultValue;
    return platform::IniReadString(ProjectOptionFilePath(), section, name, defaultValue);
}

int ReadProjInt(const std::string& section, const std::string& name, int defaultValue)
{
    if (ProjectOptionFilePath().empty())
        return defaultValue;
    return platform::IniReadInt(ProjectOptionFilePath(), section, name, defaultValue);
}

} // namespace common
