/*
 * Gives each process a Unix-domain stream socket in a directory, where other processes of the same
 * user find it by file name. The server side binds and listens. The client side lists the
 * directory, connects, and checks the user id of the peer. Sending and receiving use non-blocking
 * calls that report how far they got, and the whole-text forms loop over these, polling in between
 * until an absolute deadline on the monotonic clock.
 */
#include "platform/control_socket.h"

#include "platform/clock.h"
#include "platform/user_runtime_dir.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

constexpr const char* kSuffix = ".ctl";
constexpr size_t kMaxProgramPart = 48;

bool FillAddress(const std::string& path, sockaddr_un& address, std::string& error)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, because the terminating zero copied below needs
    // the last byte.
    if (path.size() >= sizeof address.sun_path) {
        error = "socket path too long: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Reads errno, so call it directly after the failing call, before any cleanup can change it.
std::string SystemError(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

int RemainingMs(uint64_t deadlineMs)
{
    const uint64_t now = MonotonicMs();
    // Never negative, since poll would take that as no limit; the upper bound keeps the value
    // within poll's int.
    return now >= deadlineMs ? 0 : int(std::min<uint64_t>(deadlineMs - now, INT32_MAX));
}

// Waits until fd is ready for events; false when the deadline passes first.
bool WaitFor(int fd, short events, uint64_t deadlineMs)
{
    for (;;) {
        // Computed anew each round, so interrupting signals do not lengthen the wait. After the
        // deadline, poll still looks once with a zero timeout.
        const int left = RemainingMs(deadlineMs);
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, left);
        // An error or hang-up on fd also counts as ready; the caller's next send or receive then
        // reports it.
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

std::string ControlSocketName(const std::string& program, long pid)
{
    // Cutting the program part leaves the id and suffix whole, which ListControlEndpoints needs to
    // parse the name: "my app" with id 123 gives "my_app.123.ctl".
    std::string part = SafeFileName(program);
    if (part.size() > kMaxProgramPart)
        part.resize(kMaxProgramPart);
    return part + "." + std::to_string(pid) + kSuffix;
}

std::vector<ControlEndpoint> ListControlEndpoints(const std::string& dir)
{
    std::vector<ControlEndpoint> found;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return found;
    const size_t suffixLength = std::strlen(kSuffix);
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() <= suffixLength || name.compare(name.size() - suffixLength, suffixLength, kSuffix) != 0)
            continue;
        const std::string stem = name.substr(0, name.size() - suffixLength);
        // The last dot separates the id, so a program name may hold dots itself: "my.app.123.ctl"
        // gives "my.app" and 123.
        const size_t dot = stem.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == stem.size())
            continue;
        const std::string digits = stem.substr(dot + 1);
        // The length limit keeps std::stol below from overflowing and throwing.
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link to a socket is skipped as well.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        found.push_back({path, stem.substr(0, dot), std::stol(digits)});
    }
    ::closedir(d);
    std::sort(found.begin(), found.end(),
              [](const ControlEndpoint& a, const ControlEndpoint& b) { return a.pid < b.pid; });
    return found;
}

int ListenOnControlSocket(const std::string& path, std::string& error)
{
    // Bound and listening under a name that no client looks for, then renamed into place: a
    // socket file under the real name always accepts, so a client never takes it for the stale
    // socket of an ended program (and removes it) while this one starts.
    const size_t slash = path.rfind('/');
    // The same directory keeps the rename within one file system, and ListControlEndpoints passes
    // over the ".new" ending. For process 7, "/run/x/app.7.ctl" starts as "/run/x/.7.new".
    const std::string early = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
                              std::to_string(::getpid()) + ".new";
    sockaddr_un address;
    // The first call only checks that the final path fits; the second overwrites address with the
    // early name, which is the one bound.
    if (!FillAddress(path, address, error) || !FillAddress(early, address, error))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = SystemError("cannot create socket", path);
        return -1;
    }
    // A file of that name belongs to an ended process whose id this one got again.
    ::unlink(early.c_str());
    // The socket is created without rights for others from the start, not narrowed afterwards.
    const mode_t old = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(old);
    // The rename also replaces a socket file left under the real name.
    if (bound != 0 || ::listen(fd, 4) != 0 || ::rename(early.c_str(), path.c_str()) != 0) {
        // The message is built before unlink and close, which may change errno.
        error = SystemError("cannot listen on", path);
        // Only a successful bind has created the early file. If the rename failed, it is still
        // there to remove.
        if (bound == 0)
            ::unlink(early.c_str());
        ::close(fd);
        return -1;
    }
    return fd;
}

int ConnectToControlSocket(const std::string& path, int timeoutMs, std::string& error, ConnectOutcome* outcome)
{
    ConnectOutcome ignored;
    ConnectOutcome& result = outcome ? *outcome : ignored;
    // Set first, so every early return below reports Failed unless a more exact outcome replaces
    // it.
    result = ConnectOutcome::Failed;
    sockaddr_un address;
    if (!FillAddress(path, address, error))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = SystemError("cannot create socket for", path);
        return -1;
    }
    // A Unix socket's connect waits while the server's queue is full (a stopped program fills
    // it), for as long as the send timeout allows.
    const uint64_t deadline = MonotonicMs() + uint64_t(timeoutMs > 0 ? timeoutMs : 0);
    int connected;
    for (;;) {
        const int left = RemainingMs(deadline);
        // Splits the milliseconds: 1500 becomes 1 s and 500000 µs.
        timeval tv{left / 1000, suseconds_t(left % 1000) * 1000};
        if (left == 0)
            tv.tv_usec = 1; // zero would mean no limit
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // An interrupted connect is tried again with the time left, but not once that is zero, so
        // signals cannot keep the loop going.
        if (connected == 0 || errno != EINTR || left == 0)
            break;
    }
    if (connected != 0) {
        // The socket file exists but nothing listens on it, which lets a caller tell an ended
        // program from a busy one.
        if (errno == ECONNREFUSED)
            result = ConnectOutcome::Refused;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            result = ConnectOutcome::TimedOut;
            error = path + " accepts no connection (the program is stopped or busy)";
        } else {
            error = SystemError("cannot connect to", path);
        }
        ::close(fd);
        return -1;
    }
    // The outcome stays Failed here although the connection itself succeeded.
    if (!PeerIsThisUser(fd)) {
        error = "the program behind " + path + " runs as another user";
        ::close(fd);
        return -1;
    }
    result = ConnectOutcome::Connected;
    return fd;
}

bool PeerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel supplies these credentials, so the peer cannot choose what is reported.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
        return false;
    return peer.uid == ::getuid();
}

// Sends first and waits only while a rest remains. The deadline covers the whole text, and after
// false a part of it may already have gone out.
bool SendText(int fd, const std::string& text, uint64_t deadlineMs)
{
    size_t done = 0;
    while (done < text.size()) {
        const long n = SendAvailable(fd, text.data() + done, text.size() - done);
        if (n < 0)
            return false;
        done += size_t(n);
        if (done < text.size() && !WaitFor(fd, POLLOUT, deadlineMs))
            return false;
    }
    return true;
}

// True means that reading is over: the peer closed, receiving failed, or maxLength was reached.
// Only a wait that ends without data gives false, and the bytes received until then stay in all.
bool ReceiveAll(int fd, std::string& all, size_t maxLength, uint64_t deadlineMs)
{
    all.clear();
    for (;;) {
        if (ReceiveAvailable(fd, all, maxLength) != ReadState::Open || all.size() >= maxLength)
            return true;
        if (!WaitFor(fd, POLLIN, deadlineMs))
            return false;
    }
}

// send, not WriteAllBytes: MSG_NOSIGNAL, so that a client that went away cannot raise SIGPIPE in
// the measured program.
long SendAvailable(int fd, const char* data, size_t size)
{
    for (;;) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return long(n);
        if (errno == EINTR)
            continue;
        // 0 means that the send buffer is full and the caller may wait and retry; -1 means that
        // the connection is unusable.
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

// Appends to what buffer already holds, and limit bounds the total, so a caller can collect a
// request over several calls.
ReadState ReceiveAvailable(int fd, std::string& buffer, size_t limit)
{
    char chunk[4096];
    while (buffer.size() < limit) {
        // The size requested shrinks near the limit: with limit 5000 and 4096 bytes held, at most
        // 904 are asked for. It is never zero here, so a result of 0 does mean the peer has
        // closed.
        const ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, limit - buffer.size()), MSG_DONTWAIT);
        if (n > 0) {
            buffer.append(chunk, size_t(n));
            continue;
        }
        if (n == 0)
            return ReadState::Ended;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? ReadState::Open : ReadState::Failed;
    }
    // The limit was reached without looking further, so the peer may already have ended; callers
    // must compare the buffer's size themselves.
    return ReadState::Open;
}

} // namespace platform
