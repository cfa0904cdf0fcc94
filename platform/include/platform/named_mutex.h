// Named mutexes between processes: a lock file per name in $XDG_RUNTIME_DIR/tempograf (else a
// directory /tmp/tempograf-<uid> of our own, mode 0700), held with flock. The kernel drops the
// lock when the holder ends in any way, so a killed holder never blocks anyone.
// "Exists" means some holder has it locked (another process, or another NamedMutex object of
// this process), as a Windows named mutex exists while someone holds it.
#pragma once

#include <string>

namespace platform {

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;

    // Takes the mutex without waiting; false when someone else holds it or the lock file
    // cannot be created. Releases one held before.
    bool TryAcquire(const std::string& name);
    // Waits up to timeoutMs (polling) for the mutex; false on timeout, and at once when the
    // lock directory is unusable.
    bool Acquire(const std::string& name, int timeoutMs);
    void Release();
    bool Held() const { return fd_ >= 0; }

    // True when someone holds the mutex of this name.
    static bool Exists(const std::string& name);
    // Waits up to timeoutMs until nobody holds it; true when it is free.
    static bool WaitWhileExists(const std::string& name, int timeoutMs);
    // The lock file of a name (characters other than letters, digits, '.', '-', '_' become '_').
    static std::string LockFilePath(const std::string& name);
    // The lock directory when it cannot be used (not ours, not a directory, not creatable): no
    // mutex can be taken then, and waiting for one is pointless. "" when it is usable.
    static std::string UnusableLockDirectory();

private:
    int fd_ = -1;
};

} // namespace platform
