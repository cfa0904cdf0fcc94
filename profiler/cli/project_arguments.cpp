/*
 * Turns option names and values into fields of a ProjectOptionsInput and a separate IDE number,
 * and reports bad values as text instead of printing them. A caller first asks whether a name
 * belongs here, then hands over its value. Once all arguments are read, the IDE number is settled,
 * with 0 standing for "none given".
 */
#include "cli/project_arguments.h"

#include <cstdlib>
#include <cstring>

#include "project/ide_install.h"
#include "project/ide_table.h"

namespace {

bool ParseInt(const char* text, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Refuses empty text and trailing characters, as in "12x". On overflow strtol returns the
    // limit of long, which the range test also refuses, so the cast below cannot lose digits.
    if (!*text || *end || v < -1000000 || v > 1000000)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

bool IsProjectOption(const std::string& name)
{
    return name == "ide" || name == "config" || name == "platform";
}

std::string TakeProjectOption(const std::string& name, const char* value, project::ProjectOptionsInput& in,
                              int& ideNumber)
{
    if (!value || !*value)
        return "--" + name + " needs a value";
    if (name == "ide") {
        // ParseInt stores the number before FindIde looks it up, so after an error ideNumber may
        // hold an unknown one.
        if (!ParseInt(value, ideNumber) || !project::FindIde(ideNumber))
            return std::string("unknown IDE number '") + value + "'";
    } else if (name == "config") {
        if (std::strcmp(value, "Debug") == 0) {
            in.config = project::BuildConfig::Debug;
        } else if (std::strcmp(value, "Release") == 0) {
            in.config = project::BuildConfig::Release;
        } else {
            // Any other name is accepted as a user configuration. The comparison is
            // case-sensitive, so "debug" lands here too.
            in.config = project::BuildConfig::User;
            in.userConfig = value;
        }
    } else if (name == "platform") {
        if (std::strcmp(value, "32") == 0)
            in.platform = project::TargetPlatform::Win32;
        else if (std::strcmp(value, "64") == 0)
            in.platform = project::TargetPlatform::Win64;
        else
            return "--platform must be 32 or 64";
    } else {
        return "unknown option '--" + name + "'";
    }
    return {};
}

bool IsIdeParameter(const std::string& arg)
{
    // The search starts after the leading slash: "/D12" has no second one and passes,
    // "/Data/a.dpr" has one and is taken for a path.
    return arg.size() > 2 && arg.compare(0, 2, "/D") == 0 && arg.find('/', 1) == std::string::npos;
}

int SelectedIdeNumber(int ideNumber, const std::string& ideParameter)
{
    return ideNumber != 0 ? ideNumber : project::SelectStartupIde(project::BuildIdeList(), ideParameter);
}
