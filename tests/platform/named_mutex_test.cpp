/*
 * Checks a mutex whose name is shared between processes and backed by a lock file: taking it,
 * being refused, waiting, releasing, moving, and what is left when its holder dies. Two objects in
 * one process act as rivals, while a forked child serves as a real second process that keeps the
 * mutex until it is killed. The child reports through a pipe before the parent goes on, so the
 * checks need no sleeps. Tests that lock a name unlink its lock file themselves at the end.
 */
#include "platform/named_mutex.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// The process id keeps test runs side by side apart, and the clock reading keeps a later run with
// a reused id apart.
std::string UniqueName(const char* base)
{
    return std::string(base) + "-" + std::to_string(getpid()) + "-" + std::to_string(MonotonicMs());
}

// Starts a child that takes the mutex, reports on a pipe and then waits to be killed.
pid_t StartHolder(const std::string& name)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        NamedMutex m;
        const char ok = m.TryAcquire(name) ? '1' : '0';
        if (write(fds[1], &ok, 1) != 1)
            _exit(3);
        for (;;)
            pause();
    }
    // The parent must drop its own write end: otherwise a child that died before reporting would
    // leave the read below blocked for ever instead of returning 0.
    close(fds[1]);
    char ok = 0;
    const bool reported = read(fds[0], &ok, 1) == 1;
    close(fds[0]);
    if (!reported || ok != '1') {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

} // namespace

TEST(NamedMutex, HoldReleaseAndExists)
{
    const std::string name = UniqueName("tg-test");
    EXPECT_FALSE(NamedMutex::Exists(name));
    NamedMutex a;
    ASSERT_TRUE(a.TryAcquire(name));
    EXPECT_TRUE(a.Held());
    EXPECT_TRUE(NamedMutex::Exists(name));
    NamedMutex b;
    EXPECT_FALSE(b.TryAcquire(name)); // held by another object, like another process
    EXPECT_FALSE(b.Acquire(name, 30));
    a.Release();
    EXPECT_FALSE(NamedMutex::Exists(name));
    EXPECT_TRUE(b.TryAcquire(name));
    // The move hands over the lock itself: b stops holding, yet the name exists without a release
    // in between.
    NamedMutex c(std::move(b));
    EXPECT_TRUE(c.Held());
    EXPECT_FALSE(b.Held());
    EXPECT_TRUE(NamedMutex::Exists(name));
    unlink(NamedMutex::LockFilePath(name).c_str());
}

TEST(NamedMutex, HeldByAnotherProcessExists)
{
    const std::string name = UniqueName("tg-test-child");
    const pid_t child = StartHolder(name);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(NamedMutex::Exists(name));
    NamedMutex m;
    EXPECT_FALSE(m.TryAcquire(name));
    // The child never lets go, so this wait can only run out, which is answered with false.
    EXPECT_FALSE(NamedMutex::WaitWhileExists(name, 50));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    unlink(NamedMutex::LockFilePath(name).c_str());
}

// A holder killed with SIGKILL has no chance to clean up: the next process still gets the
// mutex at once.
TEST(NamedMutex, KilledHolderDoesNotBlockTheNext)
{
    const std::string name = UniqueName("tg-test-killed");
    const pid_t child = StartHolder(name);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(NamedMutex::Exists(name));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Reaping the child first makes sure it is really gone before the mutex is tried.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(NamedMutex::WaitWhileExists(name, 1000));
    NamedMutex m;
    EXPECT_TRUE(m.TryAcquire(name));
    m.Release();
    unlink(NamedMutex::LockFilePath(name).c_str());
}

TEST(NamedMutex, NamesBecomeSafeFileNames)
{
    const std::string path = NamedMutex::LockFilePath("../Stop Tempograf/x");
    // The slashes and the blank turn into underscores, and one more is put before the leading dot,
    // so the name can neither leave the directory nor make a hidden file.
    const std::string file = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(file, "_.._Stop_Tempograf_x.lock");
    const std::string plain = NamedMutex::LockFilePath("StopTempograf");
    EXPECT_EQ(plain.substr(plain.rfind('/') + 1), "StopTempograf.lock");
}

TEST(NamedMutex, RuntimeDirectoryFromEnvironment)
{
    const char* old = getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    char tmpl[] = "/tmp/tg-xdg-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    setenv("XDG_RUNTIME_DIR", tmpl, 1);
    EXPECT_EQ(NamedMutex::LockFilePath("Tempograf"), std::string(tmpl) + "/tempograf/Tempograf.lock");
    {
        // The block ends the mutex's life before its file and directories are removed.
        NamedMutex m;
        EXPECT_TRUE(m.TryAcquire("Tempograf"));
    }
    unlink((std::string(tmpl) + "/tempograf/Tempograf.lock").c_str());
    rmdir((std::string(tmpl) + "/tempograf").c_str());
    rmdir(tmpl);
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}
