// The settings access layer over the platform's INI files and registry store.
#include "shell/settings.h"

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/registry_store.h"

#include <climits>
#include <utility>
#include <vector>

namespace shell {
namespace {

// Function-local statics: nothing runs before main.
struct Paths {
    std::string cfi;
    // Tells a path set to "" from one never set; the other paths treat empty as unset.
    bool cfiSet = false;
    std::string profileIni;
    std::string optionFile;
    std::string registry;
};

// The one set of paths that all functions here share, created at the first call. The read and
// write functions look their path up on each call, so a changed path takes effect at once.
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
    // Empty text or a lone sign has no digits. Past this point the text is not empty, so text[0]
    // below exists.
    if (i == text.size())
        return 0;
    long long n = 0;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return 0;
        n = n * 10 + (text[k] - '0');
        // Checked after each digit, so n is at most INT_MAX before the next multiplication and
        // cannot overflow a long long. The limit applies before the sign: "-2147483647" is read,
        // "-2147483648" gives 0.
        if (n > INT_MAX)
            return 0; // out of range is not a number either
    }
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
    const std::string dir = platform::ExecutableDirectory();
    // Without a known program directory the bare name is used, which resolves against the current
    // directory.
    return dir.empty() ? std::string("profiler.cfi") : dir + "/profiler.cfi";
}

void SetProfileIniPath(const std::string& path) { State().profileIni = path; }
std::string ProfileIniPath() { return State().profileIni; }
void SetProjectOptionFilePath(const std::string& path) { State().optionFile = path; }
std::string ProjectOptionFilePath() { return State().optionFile; }
void SetRegistryPath(const std::string& path) { State().registry = path; }

std::string RegistryPath()
{
    // An empty path means the default store, so setting "" undoes an earlier override.
    return State().registry.empty() ? platform::DefaultRegistryPath() : State().registry;
}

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

std::string ReadProfileIniString(const std::string& name, const std::string& defaultValue)
{
    // Until a project has set the path there is no file to ask, so reads give the default and
    // writes report failure.
    if (ProfileIniPath().empty())
        return defaultValue;
    return platform::IniReadString(ProfileIniPath(), kProfilerSection, name, defaultValue);
}

int ReadProfileIniInt(const std::string& name, int defaultValue)
{
    if (ProfileIniPath().empty())
        return defaultValue;
    return platform::IniReadInt(ProfileIniPath(), kProfilerSection, name, defaultValue);
}

bool WriteProfileIniString(const std::string& name, const std::string& value)
{
    if (ProfileIniPath().empty())
        return false;
    return platform::IniWriteString(ProfileIniPath(), kProfilerSection, name, value);
}

bool ProfileIniExists()
{
    return !ProfileIniPath().empty() && platform::FileExists(ProfileIniPath());
}

std::string ReadRegString(const std::string& name, const std::string& defaultValue)
{
    std::string value;
    // A failed read and a stored empty string both end in the default, so callers cannot tell them
    // apart.
    if (!platform::RegistryStore(RegistryPath()).ReadValue(kTempografKey, name, value) ||
        value.empty())
        return defaultValue;
    return value;
}

int ReadRegInt(const std::string& name, int defaultValue)
{
    // The default travels as text through the same parser. With a default of 5, a missing value
    // becomes "5" and then 5, while a stored "abc" gives 0 and not 5.
    return RegistryNumber(ReadRegString(name, std::to_string(defaultValue)));
}

bool WriteRegString(const std::string& name, const std::string& value)
{
    return platform::RegistryStore(RegistryPath()).WriteValue(kTempografKey, name, value);
}

std::string ReadProjString(const std::string& section, const std::string& name,
                           const std::string& defaultValue)
{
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

// Without a profile.ini path each write fails, so the result is false.
bool WriteProfileIniAtRunEnd(const RunOptions& o, bool succeeded, unsigned runStamp)
{
    bool ok = true;
    auto put = [&](const char* name, const std::string& value) {
        // The write comes before "&& ok" so that it still runs after an earlier failure. Swapped,
        // the first failure would short-circuit all later writes.
        ok = WriteProfileIniString(name, value) && ok;
    };
    auto flag = [](bool b) { return std::string(b ? "1" : "0"); };

    // The default "-1" makes a missing key look like a reset one, so both coordinates are written
    // in either case. Any other stored value is a position to keep, and neither key is touched.
    if (ReadProfileIniString("SCREEN-X", "-1") == "-1") {
        put("SCREEN-X", "-1");
        put("SCREEN-Y", "-1");
    }
    // A post-mortem run writes just these three options and forces INHERITED to 0. The other
    // options in the file keep the values of the last profiling run.
    if (o.postMortem) {
        put("PMR", "1");
        put("THREADS", flag(o.threads));
        put("INHERITED", "0");
    } else {
        put("PMR", "0");
        put("INHERITED", flag(o.inherited));
        put("LIBPATH", flag(o.libPath));
        put("MULTIDLL", flag(o.multiDll));
        put("AUTOSTART", std::to_string(o.autoStart));
        put("THREADS", flag(o.threads));
        // A dependent option is written as 1 only when its precondition holds too: mainThreadOnly
        // set without threads gives "0". PACKAGES follows the same pattern.
        put("MAINTHREADONLY", flag(o.mainThreadOnly && o.threads));
        put("MINIMAX", flag(o.minimax));
        put("DEACTIVATE", flag(o.deactivate));
        put("DEACTANDDEL", flag(o.deactAndDel));
        put("ONTOP", flag(o.onTop));
        put("BACKUP", flag(o.backup));
        put("CALLGRAPH", flag(o.callGraph));
        put("RTLIB", std::to_string(o.rtlib));
        put("PACKAGES", flag(o.packagesEnabled && o.packages));
        put("LANGUAGE", o.language);
        put("EXCLUDE", o.exclude);
    }
    // Checked after the options are written, so a file those writes created counts as existing.
    // After a failed run an earlier PROFDATE stays as it was.
    if (succeeded && ProfileIniExists())
        put("PROFDATE", std::to_string(runStamp));
    return ok;
}

bool SaveSettingsOnClose(const CloseSettings& c)
{
    auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    // A vector of pairs rather than a map, because the order of the entries is the order handed to
    // the store. Unlike at run end, MAINTHREADONLY is stored as it is, even when THREADS is off.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"VERSION", std::to_string(c.version)},
        {"AUTO", std::to_string(c.autoStart)},
        {"ASSEMBLER", flag(c.assembler)},
        {"KEEPTIME", flag(c.keepTime)},
        {"THREADS", flag(c.threads)},
        {"MAINTHREADONLY", flag(c.mainThreadOnly)},
        {"DEACTIVATE", flag(c.deactivate)},
        {"DEACTANDDEL", flag(c.deactAndDel)},
        {"INHERITED", flag(c.inherited)},
        {"LIBPATH", flag(c.libPath)},
        {"MULTIDLL", flag(c.multiDll)},
        {"MINIMAX", flag(c.minimax)},
        {"INITIALIZATION", flag(c.initialization)},
        {"LOCAL", flag(c.local)},
        {"ONTOP", flag(c.onTop)},
        {"NOONOPWIN", flag(c.noOnOpWin)},
        {"CALLGRAPH", flag(c.callGraph)},
        {"WRPROTECT", flag(c.wrProtect)},
        {"RTLIB", std::to_string(c.rtlib)},
        {"BCONFIG", std::to_string(c.bconfig)},
        {"CACHEWARNING", flag(c.cacheWarning)},
        {"VIEWTIME", flag(c.viewTime)},
        {"HINTS", flag(c.hints)},
        {"VIEWLEFT", std::to_string(c.viewLeft)},
        {"VIEWTOP", std::to_string(c.viewTop)},
        {"VIEWWIDTH", std::to_string(c.viewWidth)},
        {"VIEWHEIGHT", std::to_string(c.viewHeight)},
    };
    // All values go in one call, so the store is not rewritten for each of them.
    return platform::RegistryStore(RegistryPath()).WriteValues(kTempografKey, values);
}

} // namespace shell
