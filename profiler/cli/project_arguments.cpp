/*
 * Sorts a command's arguments into project path, IDE choice, build configuration and platform, one
 * reader position per call. A true result means the argument was taken, even if it was faulty; the
 * fault is recorded in the reader, so callers have to check that after their loop. The IDE is
 * resolved separately, once all arguments are in.
 */
#include "cli/project_arguments.h"

#include "project/ide_install.h"
#include "project/ide_table.h"

namespace {

// --ide N, --config C, --platform P.
bool TakeProjectOption(cli::ArgumentReader& r, project::ProjectOptionsInput& in, int& ideNumber)
{
    if (!r.Valued("ide") && !r.Valued("config") && !r.Valued("platform"))
        return false;
    const std::optional<std::string> value = r.NonEmptyValue();
    if (!value)
        return true;
    if (r.Name() == "ide") {
        long n = 0;
        // The range check comes before the conversion to int, so an oversized number cannot wrap
        // round to a valid IDE.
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
            // Names are compared exactly, so "Staging" and also "debug" become user
            // configurations.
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

} // namespace

bool TakeProjectArgument(cli::ArgumentReader& r, ProjectArguments& a)
{
    if (IsIdeParameter(r.Arg()))
        a.ideParameter = r.Arg();
    else if (r.IsOption())
        return TakeProjectOption(r, a.in, a.ideNumber);
    else if (!a.in.projectPath.empty())
        r.Fail("more than one project given");
    else
        a.in.projectPath = r.Arg();
    return true;
}

bool IsIdeParameter(const std::string& arg)
{
    // "/D7" passes; "/D" alone is too short, and "/Dev/app.dpr" has a second slash and so counts
    // as a path.
    return arg.size() > 2 && arg.compare(0, 2, "/D") == 0 && arg.find('/', 1) == std::string::npos;
}

int SelectedIdeNumber(const ProjectArguments& a)
{
    return a.ideNumber != 0 ? a.ideNumber : project::SelectStartupIde(project::BuildIdeList(), a.ideParameter);
}
