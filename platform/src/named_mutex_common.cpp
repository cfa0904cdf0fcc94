// The members of NamedMutex that every platform shares: moving, and the waits built on the
// platform's TryAcquire and Exists.
#include "platform/named_mutex.h"

#include "platform/clock.h"

namespace platform {

// Release does nothing while fd_ is -1, so a moved-from object can be destroyed.
NamedMutex::~NamedMutex() { Release(); }

NamedMutex::NamedMutex(NamedMutex&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept
{
    if (this != &other) {
        // The mutex held so far is released before its handle is overwritten; the check above
        // keeps a self-move from giving it up.
        Release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool NamedMutex::Acquire(const std::string& name, int timeoutMs)
{
    // Retrying would not help here, so this fails without using up the timeout.
    if (!UnusableLockDirectory().empty())
        return false;
    // A zero or negative timeout still allows one attempt, because the deadline is checked after
    // it.
    const uint64_t end = MonotonicMs() + uint64_t(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        if (TryAcquire(name))
            return true;
        if (MonotonicMs() >= end)
            return false;
        SleepMs(10);
    }
}

bool NamedMutex::WaitWhileExists(const std::string& name, int timeoutMs)
{
    const uint64_t end = MonotonicMs() + uint64_t(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        if (!Exists(name))
            return true;
        if (MonotonicMs() >= end)
            return false;
        SleepMs(10);
    }
}

} // namespace platform
