#include "cli/project_arguments.h"

#include "project/ide_install.h"
#include "project/ide_table.h"

bool TakeProjectOption(cli::ArgumentReader& r, project::ProjectOptionsInput& in, int& ideNumber)
{
    if (!r.Valued("ide") && !r.Valued("config") && !r.Valued("platform"))
        return false;
    const std::optional<std::string> value = r.NonEmptyValue();
    if (!value)
        return true;
    if (r.Name() == "ide") {
        long n = 0;
        if (!cli::ParseWhole(*value, -1000000, 1000000, n) || !project::FindIde(int(n)))
            r.Fail("unknown IDE number '" + *value + "'");
        else
            ideNumber = int(n);
    } else if (r.Name() == "config") {
        if (*value == "Debug") {
            in.config = project::BuildConfig::Debug;
        } else if (*value == "Release") {
            in.config = project::BuildConfig::Release;
        } else {
            in.config = project::BuildConfig::User;
            in.userConfig = *value;
        }
    } else if (*value == "32") {
        in.platform = project::TargetPlatform::Win32;
    } else if (*value == "64") {
        in.platform = project::TargetPlatform::Win64;
    } else {
        r.Fail("--platform must be 32 or 64");
    }
    return true;
}

bool IsIdeParameter(const std::string& arg)
{
    return arg.size() > 2 && arg.compare(0, 2, "/D") == 0 && arg.find('/', 1) == std::string::npos;
}

int SelectedIdeNumber(int ideNumber, const std::string& ideParameter)
{
    return ideNumber != 0 ? ideNumber : project::SelectStartupIde(project::BuildIdeList(), ideParameter);
}
