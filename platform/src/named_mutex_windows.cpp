// Windows: named mutexes of the system, in the session's namespace. A mutex "exists" while any
// process keeps a handle to it, as the result-file interlock expects.
#include "platform/named_mutex.h"

#include <windows.h>

namespace platform {
namespace {

// Handles are kept in the int member: kernel handles are small multiples of four.
HANDLE AsHandle(int fd) { return reinterpret_cast<HANDLE>(intptr_t(fd)); }

} // namespace

std::string NamedMutex::LockFilePath(const std::string& name) { return name; }

bool NamedMutex::TryAcquire(const std::string& name)
{
    Release();
    const HANDLE h = ::CreateMutexA(nullptr, FALSE, name.c_str());
    if (!h)
        return false;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(h);
        return false;
    }
    fd_ = int(reinterpret_cast<intptr_t>(h));
    return true;
}

std::string NamedMutex::UnusableLockDirectory() { return {}; }

void NamedMutex::Release()
{
    if (fd_ >= 0) {
        ::CloseHandle(AsHandle(fd_));
        fd_ = -1;
    }
}

bool NamedMutex::Exists(const std::string& name)
{
    const HANDLE h = ::OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (!h)
        return false;
    ::CloseHandle(h);
    return true;
}

} // namespace platform
