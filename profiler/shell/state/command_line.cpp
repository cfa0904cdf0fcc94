/*
 * Turns the start-up parameters into a project path, an IDE parameter and a mode switch, then
 * decides which program file to open and in which mode. ParseCommandLine sorts the parameters;
 * TakeStartupProject and WithAbsoluteProjectPath work on its result and share NamesProject, so
 * both agree on whether a project is meant. Only TakeStartupProject looks at the disk, and nothing
 * is kept between calls.
 */
#include "shell/state/command_line.h"

#include "platform/ascii_text.h"
#include "platform/file_system.h"
#include "project/project_options.h"

namespace shell {
namespace {

bool IsModeSwitch(const std::string& upper) { return upper == "/VIEW" || upper == "/CLEAN" || upper == "/PROFILE"; }
bool IsIdeSwitch(const std::string& upper) { return upper.size() >= 2 && upper.compare(0, 2, "/D") == 0; }

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine c;
    std::size_t n = args.size();
    // i counts from 1, so classify(n) looks at the last parameter still left. Of two switches of
    // one sort the earlier wins: "/VIEW /CLEAN" ends as "/VIEW".
    auto classify = [&](std::size_t i) {
        const std::string s = platform::AsciiUpperCase(args[i - 1]);
        if (IsModeSwitch(s)) {
            c.modeSwitch = s;
            return true;
        }
        if (IsIdeSwitch(s)) {
            c.ideParameter = s;
            return true;
        }
        return false;
    };
    // The first parameter is never tested, so a lone "/VIEW" becomes the path. {"/p/my",
    // "app.dpr", "/D5", "/VIEW"} loses "/VIEW" here and "/D5" below; n = 2 leaves "/p/my app.dpr"
    // and kind 3.
    if (n > 2 && classify(n))
        --n;
    if (n > 1 && classify(n))
        --n;
    for (std::size_t i = 0; i < n; ++i)
        c.projectPath += (i ? " " : "") + args[i];
    c.pathParameters = n;
    if (!c.ideParameter.empty())
        c.kind = c.modeSwitch.empty() ? 2 : 3;
    return c;
}

namespace {

// Whether the command line names a project: an IDE parameter gives the path before it; without
// one only a path alone does (a lone "/D" parameter is the IDE, not a path).
bool NamesProject(const CommandLine& line)
{
    if (line.projectPath.empty())
        return false;
    if (line.kind >= 2)
        return true;
    // "/D5" alone is an IDE parameter; "/Data/app.lpr" is a path.
    const bool loneIdeParameter = IsIdeSwitch(platform::AsciiUpperCase(line.projectPath)) &&
                                  line.projectPath.find('/', 1) == std::string::npos;
    return line.modeSwitch.empty() && !loneIdeParameter;
}

std::string Absolute(const std::string& path, const std::string& currentDir)
{
    return path[0] == '/' ? path : currentDir + "/" + path;
}

} // namespace

StartupProject TakeStartupProject(const CommandLine& line, const std::string& currentDir)
{
    StartupProject p;
    if (!NamesProject(line))
        return p;
    p.named = true;
    const std::string path = Absolute(line.projectPath, currentDir);
    // An absolute path has at least one slash, so rfind finds one; for "/app.dpr" dir is empty and
    // dir + "/" + name is still right.
    const std::size_t slash = path.rfind('/');
    const std::string dir = path.substr(0, slash);
    const std::string file = path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    const std::string name = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : platform::AsciiUpperCase(file.substr(dot));
    // A path ending in "/" or a file such as ".lpr" has no base name: named stays true, taken
    // false.
    if (name.empty())
        return p;
    if (ext.empty() || ext == ".TXT" || ext == ".EXE" || ext == ".LPI") {
        // A result file, an executable or a program's name stand for the program file beside.
        p.testedFile = project::FindProgramFile(dir, name);
        // Nothing was found, so this name only serves the message; the existence test below then
        // resets the mode.
        if (p.testedFile.empty())
            p.testedFile = dir + "/" + name + ".dpr";
        // The file's sort alone picks the mode here; a mode switch counts only in the branch
        // below, and only with an IDE parameter (kind 3).
        p.mode = ext.empty() ? StartMode::Clean : ext == ".TXT" ? StartMode::View : StartMode::None;
    } else {
        p.testedFile = path;
        p.mode = StartMode::Profile;
        if (line.kind == 3)
            p.mode = line.modeSwitch == "/VIEW"    ? StartMode::View
                     : line.modeSwitch == "/CLEAN" ? StartMode::Clean
                                                   : StartMode::Profile;
    }
    if (!platform::FileExists(p.testedFile)) {
        p.mode = StartMode::None;
        return p;
    }
    p.taken = true;
    p.programFile = p.testedFile;
    return p;
}

std::vector<std::string> WithAbsoluteProjectPath(const std::vector<std::string>& args, const std::string& currentDir)
{
    const CommandLine line = ParseCommandLine(args);
    if (!NamesProject(line) || line.projectPath[0] == '/')
        return args;
    // A path split at blanks becomes one parameter: {"my", "app.dpr", "/D5"} from "/w" gives
    // {"/w/my app.dpr", "/D5"}, which parses to the same switches.
    std::vector<std::string> out{Absolute(line.projectPath, currentDir)};
    // The switches stay behind the path, as they came.
    out.insert(out.end(), args.begin() + std::ptrdiff_t(line.pathParameters), args.end());
    return out;
}

} // namespace shell
