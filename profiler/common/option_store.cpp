// The options in the settings stores: registry at start-up and on close, profile.ini when a
// project is read, on a click and at the end of a run. Keys and defaults come from the table.
#include "common/option_table.h"

#include "platform/registry_store.h"
#include "common/settings.h"

#include <string>
#include <utility>
#include <vector>

namespace common {
namespace {

// Both stores hold a switch as the text "1" or "0". The loaders below read it back as a number and
// take any nonzero value as on.
std::string Flag(bool on) { return on ? "1" : "0"; }

} // namespace

// Overwrites just the members whose table row names a registry value. Packages, Backup, Trace and
// the Clean tab's options have none, so they keep what the caller passed in, as do
// packagesEnabled, library and language.
void LoadOptionsFromRegistry(OptionValues& values)
{
    for (const OptionSpec& s : OptionTable()) {
        if (s.registry)
            values.*s.member = ReadRegInt(s.registry, s.defaultOn ? 1 : 0) != 0;
    }
    values.activation = ReadRegInt(kActivationRegistry, 1);
    // A stored number outside 0..2 falls back to 1, start with the program: 5 becomes 1. Otherwise
    // SaveSettingsOnClose would write the bad number back.
    if (values.activation < 0 || values.activation > 2)
        values.activation = 1;
    // The loop sets members directly and skips the dependency rules of SetOption, so stored values
    // may have call graphs and deactivation on together. This has to follow the loop, once all the
    // members involved are loaded.
    SyncCallGraph(values);
}

void RestoreOptionsFromProfileIni(OptionValues& values)
{
    if (!ProfileIniExists())
        return;
    for (const OptionSpec& s : OptionTable()) {
        if (s.ini)
            values.*s.member = ReadProfileIniInt(s.ini, values.*s.member ? 1 : 0) != 0;
    }
    values.activation = ReadProfileIniInt(kActivationIni, values.activation);
    if (values.activation < 0 || values.activation > 2)
        values.activation = 1;
    SyncCallGraph(values);
}

// On false, value is left as it was, so callers must test the result before using it.
bool OptionIniValue(const OptionValues& values, Option option, std::pair<std::string, std::string>& value)
{
    const OptionSpec& s = Spec(option);
    if (!s.ini || !s.iniWrittenOnClick)
        return false;
    const bool on = values.*s.member;
    // Packages counts as on only if its box is enabled too: ticked with packagesEnabled false
    // gives "0", the same rule as at the end of a run.
    value = {s.ini, Flag(option == Option::Packages ? on && values.packagesEnabled : on)};
    return true;
}

bool WriteOptionToProfileIni(const ProfileIniFile& ini, const OptionValues& values, Option option)
{
    std::pair<std::string, std::string> value;
    // The test for the file keeps a click from creating profile.ini. False therefore means no key,
    // no file or a failed write.
    if (!OptionIniValue(values, option, value) || !ini.Exists())
        return false;
    // Writes this one key. Options that SetOption turned off along with it each need their own
    // call.
    return ini.Write(value.first, value.second);
}

bool WriteOptionToProfileIni(const OptionValues& values, Option option)
{
    return WriteOptionToProfileIni(ProfileIniFile{ProfileIniPath()}, values, option);
}

// Builds the list without writing anything; ini is read for SCREEN-X alone. The order of the put
// calls is the order of the keys.
platform::IniValues ProfileIniAtRunEnd(const ProfileIniFile& ini, const OptionValues& o, bool postMortem,
                                       const std::string& exclude, bool succeeded, unsigned runStamp)
{
    namespace key = formats::ini;
    platform::IniValues values;
    auto put = [&](const char* name, const std::string& value) { values.emplace_back(name, value); };

    // The default "-1" makes a missing key look like a reset one. Any other SCREEN-X leaves both
    // coordinates out of the list.
    if (ini.Read(key::kScreenX, "-1") == "-1") {
        put(key::kScreenX, "-1");
        put(key::kScreenY, "-1");
    }
    if (postMortem) {
        put(key::kPostMortem, "1");
        put(key::kThreads, Flag(o.threads));
        // A fixed "0": the state of o.inherited plays no part in a post-mortem run.
        put(key::kInherited, "0");
        // The excluded directories live in profile.ini: a post-mortem run keeps them too.
        put(key::kExclude, exclude);
    } else {
        put(key::kPostMortem, "0");
        put(key::kInherited, Flag(o.inherited));
        put(key::kLibraryPath, Flag(o.libraryPath));
        put(key::kSeveralPrograms, Flag(o.severalPrograms));
        put(kActivationIni, std::to_string(o.activation));
        put(key::kThreads, Flag(o.threads));
        // Turning threads off leaves mainThreadOnly as it was and merely disables its box, so the
        // two are combined here: mainThreadOnly on with threads off writes "0".
        put(key::kMainThreadOnly, Flag(o.mainThreadOnly && o.threads));
        put(key::kMinMax, Flag(o.minimax));
        put(key::kDeactivate, Flag(o.deactivate));
        put(key::kDeactivateAndDelete, Flag(o.deactivateAndDelete));
        put(key::kOnTop, Flag(o.onTop));
        put(key::kBackup, Flag(o.backup));
        put(key::kCallGraph, Flag(o.callGraph));
        put(key::kCallingContexts, Flag(o.callingContexts));
        put(kClassLibraryKey, std::to_string(o.Rtlib()));
        put(key::kPackages, Flag(o.packagesEnabled && o.packages));
        put(key::kLanguage, o.language);
        put(key::kExclude, exclude);
    }
    // The keys above create the file when it is missing: it exists for PROFDATE.
    if (succeeded)
        put(key::kProfDate, std::to_string(runStamp));
    return values;
}

bool WriteProfileIniAtRunEnd(const ProfileIniFile& ini, const OptionValues& o, bool postMortem,
                             const std::string& exclude, bool succeeded, unsigned runStamp)
{
    return ini.Write(ProfileIniAtRunEnd(ini, o, postMortem, exclude, succeeded, runStamp));
}

// Each name in kOrder is looked up in the option table, then in others; a name found in neither is
// skipped without notice. A new option with savedOnClose set must also be added to kOrder, or it
// is not saved.
bool SaveSettingsOnClose(const OptionValues& v, const ClosePreferences& c)
{
    // The close order of the registry values; options come from the table by registry name.
    static const char* const kOrder[] = {
        "VERSION",      "AUTO",      "ASSEMBLER", "KEEPTIME",     "THREADS",   "MAINTHREADONLY", "DEACTIVATE",
        "DEACTANDDEL",  "INHERITED", "LIBPATH",   "MULTIDLL",     "MINIMAX",   "INITIALIZATION", "LOCAL",
        "ONTOP",        "NOONOPWIN", "CALLGRAPH", "CALLCONTEXTS", "WRPROTECT", "RTLIB",          "BCONFIG",
        "CACHEWARNING", "VIEWTIME",  "HINTS",     "VIEWLEFT",     "VIEWTOP",   "VIEWWIDTH",      "VIEWHEIGHT",
    };
    // The values that have no row in the option table. A key must match its name in kOrder letter
    // for letter to be written.
    const std::vector<std::pair<std::string, std::string>> others = {
        {"VERSION", std::to_string(c.version)},
        {kActivationRegistry, std::to_string(v.activation)},
        {kClassLibraryKey, std::to_string(v.Rtlib())},
        {"BCONFIG", std::to_string(c.bconfig)},
        {"CACHEWARNING", Flag(c.cacheWarning)},
        {"VIEWTIME", Flag(c.viewTime)},
        {"HINTS", Flag(c.hints)},
        {"VIEWLEFT", std::to_string(c.viewLeft)},
        {"VIEWTOP", std::to_string(c.viewTop)},
        {"VIEWWIDTH", std::to_string(c.viewWidth)},
        {"VIEWHEIGHT", std::to_string(c.viewHeight)},
    };
    std::vector<std::pair<std::string, std::string>> values;
    for (const char* name : kOrder) {
        const std::string key = name;
        for (const OptionSpec& s : OptionTable()) {
            // The null test has to come first, because comparing a std::string with a null pointer
            // is undefined.
            if (s.registry && s.savedOnClose && key == s.registry)
                values.emplace_back(key, Flag(v.*s.member));
        }
        for (const auto& o : others) {
            if (o.first == key)
                values.push_back(o);
        }
    }
    return platform::RegistryStore(RegistryPath()).WriteValues(kTempografKey, values);
}

} // namespace common
