/*
 * Turns the options of a project into the argument vector for one compiler run, and that vector
 * into a single shell line. The two steps stay apart: FpcBuildArguments does no quoting, so a path
 * with spaces remains one element, and ShellCommandLine alone adds the quotes. Options that are
 * empty are left out instead of being passed as bare switches.
 */
#include "project/fpc_command.h"

#include "project/path_list.h"

namespace project {

namespace {

// skip is compared as exact text, so another spelling of the same directory is still added. With
// the default empty skip only empty entries are dropped.
void AddPerEntry(std::vector<std::string>& args, const char* option, const std::string& list,
                 const std::string& skip = {})
{
    for (const std::string& e : PathListEntries(list)) {
        if (e != skip)
            args.push_back(option + e);
    }
}

void AddSymbols(std::vector<std::string>& args, const std::string& symbols)
{
    std::size_t start = 0;
    while (start < symbols.size()) {
        std::size_t end = symbols.find(' ', start);
        if (end == std::string::npos)
            end = symbols.size();
        // Runs of spaces give empty pieces, which are dropped: "A  B" yields -dA and -dB, not a
        // bare -d.
        if (end > start)
            args.push_back("-d" + symbols.substr(start, end - start));
        start = end + 1;
    }
}

bool IsPlain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-+=/.,:@%").find(c) != std::string_view::npos;
}

} // namespace

std::vector<std::string> FpcBuildArguments(const ProjectOptions& o, const std::string& runtimeDir, RuntimeTarget target,
                                           const std::string& crossDir)
{
    std::vector<std::string> args{"fpc"};
    if (target == RuntimeTarget::Win32) {
        args.push_back("-Xp" + crossDir + "/bin");
        args.push_back("-Pi386");
    }
    if (target != RuntimeTarget::Host) {
        args.push_back(std::string("-T") + RuntimeTargetName(target));
        args.push_back("-n");
        args.push_back("@" + crossDir + "/fpc.cfg");
    }
    args.push_back("-dPROFILE");
    const bool lazarus = IsFreePascalProject(o);
    const std::string mode = lazarus ? o.syntaxMode : std::string("Delphi");
    if (!mode.empty())
        args.push_back("-M" + mode);
    // A Free Pascal project's defines already stand among o.compilerOptions as -d arguments, so
    // adding projectSymbols here would pass them twice.
    if (!lazarus)
        AddSymbols(args, o.projectSymbols);
    // The project directory is searched by the compiler anyway.
    AddPerEntry(args, "-Fu", lazarus ? o.unitPath : o.projectSearchPath, o.projectDir);
    AddPerEntry(args, "-Fu", o.packageUnitPath);
    AddPerEntry(args, "-Fi", o.includePath);
    AddPerEntry(args, "-Fl", o.libraryPath);
    if (!runtimeDir.empty() && runtimeDir != o.projectDir)
        args.push_back("-Fu" + runtimeDir);
    if (!o.unitOutputDir.empty())
        args.push_back("-FU" + o.unitOutputDir);
    if (!o.exeDir.empty() && o.exeDir != o.projectDir)
        args.push_back("-FE" + o.exeDir);
    if (!o.targetFilePath.empty())
        args.push_back("-o" + o.targetFilePath);
    for (const std::string& option : o.compilerOptions)
        args.push_back(option);
    args.push_back(o.projectFilePath);
    return args;
}

std::string ShellCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& a : arguments) {
        if (!line.empty())
            line += ' ';
        // An empty argument counts as not plain and becomes '', since the shell would otherwise
        // drop it.
        bool plain = !a.empty();
        for (char c : a)
            plain = plain && IsPlain(c);
        if (plain) {
            line += a;
            continue;
        }
        line += '\'';
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and reopens it: it's becomes 'it'\''s'.
        for (char c : a) {
            if (c == '\'')
                line += "'\\''";
            else
                line += c;
        }
        line += '\'';
    }
    return line;
}

} // namespace project
