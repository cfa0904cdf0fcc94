// Online control: start, stop, write and clear on behalf of a thread that does not measure
// (Steuerlib's serving thread, or the online window). The program's threads are never locked
// out for it, neither in single-thread mode (no lock there) nor in multi-thread mode (their exit
// tests activation before the lock): a command that changes what the measuring threads work on
// first switches measurement off, waits until no other thread can still be inside an entry or
// exit, does its work, and switches measurement back on. The entry and exit paths pay nothing.
#include "chronolib/exports.h"
#include "chronolib/paths.h"
#include "chronolib/state.h"

#include "platform/clock.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace chrono {
namespace {

struct Watched {
    pid_t tid;
    clockid_t clock;
    int64_t startNs;
};

// The processor-time clock of another thread of this process (as pthread_getcpuclockid makes
// it, from the kernel thread id).
clockid_t ThreadCpuClock(pid_t tid)
{
    return clockid_t((~unsigned(tid)) << 3) | 6;
}

int64_t CpuNs(clockid_t clock)
{
    timespec ts{};
    if (::clock_gettime(clock, &ts) != 0)
        return -1;
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Not running and not waiting for a processor: blocked in the kernel, which the entry and exit
// paths never are.
bool IsBlocked(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(tid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true; // ended
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return true;
    buffer[n] = 0;
    const char* paren = std::strrchr(buffer, ')');
    return paren && paren[1] == ' ' && paren[2] != 'R';
}

// After measurement was switched off, a thread may still be inside an entry or exit that began
// before. It has left it once it has run another tenth of a millisecond (an entry or exit takes
// well under a microsecond) or when it is blocked. Gives up after two seconds.
void WaitUntilOtherThreadsAreOutside()
{
    const pid_t self = pid_t(::syscall(SYS_gettid));
    std::vector<Watched> watched;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (const dirent* e = ::readdir(d)) {
            const pid_t tid = pid_t(std::atoi(e->d_name));
            if (tid > 0 && tid != self) {
                const clockid_t clock = ThreadCpuClock(tid);
                watched.push_back({tid, clock, CpuNs(clock)});
            }
        }
        ::closedir(d);
    }
    const uint64_t end = platform::MonotonicMs() + 2000;
    while (!watched.empty()) {
        for (size_t i = watched.size(); i-- > 0;) {
            const Watched& w = watched[i];
            const int64_t now = CpuNs(w.clock);
            if (now < 0 || w.startNs < 0 || now - w.startNs >= 100000 || IsBlocked(w.tid))
                watched.erase(watched.begin() + long(i));
        }
        if (watched.empty() || platform::MonotonicMs() >= end)
            break;
        platform::SleepMs(1);
    }
}

uint32_t Pause()
{
    const uint32_t saved = g_activation.exchange(0);
    WaitUntilOtherThreadsAreOutside();
    return saved;
}

void Write()
{
    const uint32_t saved = Pause();
    // The writer gives slot 0 to the thread that writes; it stays with the thread it measured.
    const uint32_t slotZero = g_threadIds[0];
    g_controlUnwinding = saved != 0;
    ProfAppendResults(false);
    g_controlUnwinding = false;
    if (g_multiThread)
        g_lock.Lock();
    g_threadIds[0] = slotZero;
    if (g_multiThread)
        g_lock.Unlock();
    g_activation.store(saved);
}

void Clear()
{
    const uint32_t saved = Pause();
    if (g_multiThread)
        g_lock.Lock();
    ResetAllDepths();
    ProfResultatLoeschen();
    if (g_multiThread)
        g_lock.Unlock();
    g_activation.store(saved);
}

void Stop()
{
    g_activation.fetch_and(~kManualActivation);
    WaitUntilOtherThreadsAreOutside();
    ProfDeActivate();
}

} // namespace
} // namespace chrono

using namespace chrono;

CHRONOLIB_API int32_t ProfControl(int32_t command)
{
    if (g_initCount <= 0 || g_postMortem)
        return 0;
    switch (command) {
    case kProfControlStart:
        ProfActivate();
        return 1;
    case kProfControlStop:
        Stop();
        return 1;
    case kProfControlWrite:
        Write();
        return 1;
    case kProfControlClear:
        Clear();
        return 1;
    default:
        return -1;
    }
}

CHRONOLIB_API void ProfGetControlState(ProfControlState* state)
{
    // Kept for the caller until the next call (one serving thread asks).
    static std::string base;
    if (g_multiThread)
        g_lock.Lock();
    state->active = g_activation.load() != 0;
    state->multiThread = g_multiThread;
    int32_t threads = 0;
    if (g_multiThread) {
        for (uint32_t s = 0; s <= g_highestSlot && s < uint32_t(kSlotCount); ++s)
            threads += g_threadIds[s] != 0;
    } else {
        threads = 1;
    }
    state->threads = threads;
    state->runsWritten = int32_t(g_runsWritten);
    int64_t calls = 0;
    for (const RoutineRecord& r : g_records)
        calls += r.calls;
    state->calls = calls;
    if (g_multiThread)
        g_lock.Unlock();
    base = BaseName();
    state->resultBase = base.c_str();
}
