#include "installer/running_programs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/named_mutex.h"

namespace setup {
namespace {

// The HOME a process runs with ("" when it cannot be read).
std::string HomeOf(const std::string& pid)
{
    std::string environ;
    if (!platform::ReadWholeFile("/proc/" + pid + "/environ", environ))
        return {};
    for (size_t at = 0; at < environ.size();) {
        const size_t end = environ.find('\0', at);
        const std::string entry = environ.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (entry.rfind("HOME=", 0) == 0)
            return entry.substr(5);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return {};
}

// A Lazarus IDE of this user with this home, whose configuration setup writes to, among the
// processes (its program is lazarus, started as lazarus-ide or through startlazarus).
bool LazarusRuns()
{
    const std::string home = platform::HomeDirectory();
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    while (const dirent* e = ::readdir(proc)) {
        const std::string pid = e->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        struct stat st {};
        if (::stat(("/proc/" + pid).c_str(), &st) != 0 || st.st_uid != ::getuid())
            continue;
        std::string comm;
        if (!platform::ReadWholeFile("/proc/" + pid + "/comm", comm))
            continue;
        while (!comm.empty() && comm.back() == '\n')
            comm.pop_back();
        if ((comm == "lazarus" || comm == "lazarus-ide") && HomeOf(pid) == home) {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

} // namespace

RunningPrograms FindRunningPrograms()
{
    RunningPrograms r;
    r.profiler = platform::NamedMutex::Exists("Tempograf");
    r.lazarus = LazarusRuns();
    return r;
}

} // namespace setup
