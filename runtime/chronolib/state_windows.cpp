// Windows parts of the runtime's state: the lock's semaphore, made when the library is loaded
// (before any thread can contend), and its slow paths.
#include "chronolib/state.h"

#include <windows.h>

namespace chrono {

RuntimeLock::RuntimeLock() : semaphore_(::CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr)) {}

RuntimeLock::~RuntimeLock()
{
    if (semaphore_)
        ::CloseHandle(semaphore_);
}

void RuntimeLock::LockSlow()
{
    // Our increment was counted: the holder's unlock releases one permit for us.
    ::WaitForSingleObject(semaphore_, INFINITE);
}

void RuntimeLock::UnlockSlow() { ::ReleaseSemaphore(semaphore_, 1, nullptr); }

} // namespace chrono
