#include "shell/state/command_line.h"

#include "platform/ascii_text.h"
#include "platform/file_system.h"

namespace shell {
namespace {

bool IsModeSwitch(const std::string& upper) { return upper == "/VIEW" || upper == "/CLEAN" || upper == "/PROFILE"; }
bool IsIdeSwitch(const std::string& upper) { return upper.size() >= 2 && upper.compare(0, 2, "/D") == 0; }

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine c;
    std::size_t n = args.size();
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
    if (n > 2 && classify(n))
        --n;
    if (n > 1 && classify(n))
        --n;
    for (std::size_t i = 0; i < n; ++i)
        c.projectPath += (i ? " " : "") + args[i];
    if (!c.ideParameter.empty())
        c.kind = c.modeSwitch.empty() ? 2 : 3;
    return c;
}

StartupProject TakeStartupProject(const CommandLine& line, const std::string& currentDir)
{
    StartupProject p;
    if (line.kind < 2 || line.projectPath.empty())
        return p;
    std::string path = line.projectPath;
    if (path[0] != '/')
        path = currentDir + "/" + path;
    const std::size_t slash = path.rfind('/');
    const std::string dir = path.substr(0, slash);
    const std::string file = path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    const std::string name = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : platform::AsciiUpperCase(file.substr(dot));
    if (name.empty())
        return p;
    if (ext.empty() || ext == ".TXT") {
        p.testedFile = dir + "/" + name + ".dpr";
        for (const char* e : {".dpr", ".lpr", ".DPR", ".LPR"}) {
            if (platform::FileExists(dir + "/" + name + e)) {
                p.testedFile = dir + "/" + name + e;
                break;
            }
        }
        p.mode = ext.empty() ? StartMode::Clean : StartMode::View;
    } else {
        p.testedFile = path;
        p.mode = StartMode::Profile;
        if (line.kind == 3)
            p.mode = line.modeSwitch == "/VIEW" ? StartMode::View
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

} // namespace shell
