#include "installer/running_programs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_system.h"
#include "platform/named_mutex.h"

namespace setup {
namespace {

// A Lazarus IDE of this user among the processes (its program is lazarus, started as lazarus-ide
// or through startlazarus).
bool LazarusRuns()
{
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
        if (comm == "lazarus" || comm == "lazarus-ide") {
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
