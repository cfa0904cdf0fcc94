// Windows: the process's threads from a tool-help snapshot, their processor times from
// GetThreadTimes. A thread that has not run on is suspended for a moment: when its instruction
// pointer lies outside this library's code, it is outside every entry and exit.
#include "chronolib/thread_watch.h"

#include "platform/clock.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace chrono {
namespace {

// The thread handle is owned by the list entry: it is closed when the entry is dropped or when the
// waiting ends. A start100ns of -1 means that the first time could not be read.
struct Watched {
    HANDLE thread;
    int64_t start100ns;
};

// Kernel plus user time in units of 100 ns, or -1 on failure, which makes the caller stop watching
// the thread.
int64_t CpuTime100ns(HANDLE thread)
{
    FILETIME created, exited, kernel, user;
    if (!::GetThreadTimes(thread, &created, &exited, &kernel, &user))
        return -1;
    const auto value = [](const FILETIME& f) {
        return int64_t((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime);
    };
    return value(kernel) + value(user);
}

// This library's code: from its image base over its whole image.
bool InThisLibrary(uintptr_t address)
{
    static const auto range = [] {
        // The address of a function in this module identifies the module, whatever program loaded
        // it. Its handle is also the image base, where the headers with the image size begin. The
        // reference count is left alone, so nothing has to be released.
        HMODULE self = nullptr;
        ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<LPCSTR>(&CpuTime100ns), &self);
        const auto base = reinterpret_cast<uintptr_t>(self);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(self);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + uintptr_t(dos->e_lfanew));
        return std::pair<uintptr_t, uintptr_t>(base, base + nt->OptionalHeader.SizeOfImage);
    }();
    return address >= range.first && address < range.second;
}

// Returns true for a thread that cannot be suspended and false when its registers cannot be read,
// so that the caller tries the latter again in the next round.
bool SuspendedOutside(HANDLE thread)
{
    if (::SuspendThread(thread) == DWORD(-1))
        return true; // ended
    CONTEXT context{};
    // The control registers include the instruction pointer, the only one needed here.
    context.ContextFlags = CONTEXT_CONTROL;
    bool outside = false;
    // GetThreadContext waits until the suspension has taken effect.
    if (::GetThreadContext(thread, &context)) {
#if defined(__x86_64__)
        outside = !InThisLibrary(uintptr_t(context.Rip));
#else
        outside = !InThisLibrary(uintptr_t(context.Eip));
#endif
    }
    ::ResumeThread(thread);
    return outside;
}

} // namespace

// Notes the processor time of each other thread it can open, then checks the list about every
// millisecond and drops the threads that are done, until none is left or the time is up.
void WaitUntilOtherThreadsAreOutside()
{
    const DWORD self = ::GetCurrentThreadId();
    const DWORD process = ::GetCurrentProcessId();
    std::vector<Watched> watched;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        THREADENTRY32 entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
            // The snapshot holds the threads of all processes, hence the owner test. The calling
            // thread must be left out, since suspending itself would stop it for good.
            if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self)
                continue;
            const HANDLE thread = ::OpenThread(THREAD_QUERY_INFORMATION | THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT,
                                               FALSE, entry.th32ThreadID);
            if (thread)
                watched.push_back({thread, CpuTime100ns(thread)});
        }
        ::CloseHandle(snapshot);
    }
    const uint64_t end = platform::MonotonicMs() + 2000;
    while (!watched.empty()) {
        // Runs backwards so that erasing element i moves only elements already checked in this
        // round.
        for (size_t i = watched.size(); i-- > 0;) {
            const Watched& w = watched[i];
            const int64_t now = CpuTime100ns(w.thread);
            // 1000 units are 0.1 ms: a thread that started at 50000 is dropped from 51000 on. The
            // suspension comes last, so a thread that has already run long enough is not stopped.
            if (now < 0 || w.start100ns < 0 || now - w.start100ns >= 1000 || SuspendedOutside(w.thread)) {
                ::CloseHandle(w.thread);
                // w refers into the vector, so its handle has to be closed before the erase.
                watched.erase(watched.begin() + long(i));
            }
        }
        if (watched.empty() || platform::MonotonicMs() >= end)
            break;
        platform::SleepMs(1);
    }
    // Only threads still watched when the two seconds ran out are left here.
    for (const Watched& w : watched)
        ::CloseHandle(w.thread);
}

} // namespace chrono
