#include "platform/control_socket.h"

#include "platform/user_runtime_dir.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr const char* kSuffix = ".ctl";
constexpr size_t kMaxProgramPart = 48;

bool FillAddress(const std::string& path, sockaddr_un& address, std::string& error)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        error = "socket path too long: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::string SystemError(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

} // namespace

std::string ControlSocketName(const std::string& program, long pid)
{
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
        const size_t dot = stem.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == stem.size())
            continue;
        const std::string digits = stem.substr(dot + 1);
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string path = dir + "/" + name;
        struct stat st;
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
    sockaddr_un address;
    if (!FillAddress(path, address, error))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = SystemError("cannot create socket", path);
        return -1;
    }
    // A file of that name belongs to an ended process whose id this one got again.
    ::unlink(path.c_str());
    // The socket is created without rights for others from the start, not narrowed afterwards.
    const mode_t old = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0 || ::listen(fd, 4) != 0) {
        error = SystemError("cannot listen on", path);
        ::close(fd);
        return -1;
    }
    return fd;
}

int ConnectToControlSocket(const std::string& path, std::string& error, bool* stale)
{
    if (stale)
        *stale = false;
    sockaddr_un address;
    if (!FillAddress(path, address, error))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = SystemError("cannot create socket for", path);
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (stale && errno == ECONNREFUSED)
            *stale = true;
        error = SystemError("cannot connect to", path);
        ::close(fd);
        return -1;
    }
    if (!PeerIsThisUser(fd)) {
        error = "the program behind " + path + " runs as another user";
        ::close(fd);
        return -1;
    }
    return fd;
}

bool PeerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
        return false;
    return peer.uid == ::getuid();
}

void SetControlSocketTimeout(int fd, int milliseconds)
{
    timeval tv{};
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = (milliseconds % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Not WriteAllBytes: send with MSG_NOSIGNAL, so that a client that went away cannot raise
// SIGPIPE in the measured program.
bool SendText(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool ReceiveLine(int fd, std::string& line, size_t maxLength)
{
    line.clear();
    for (;;) {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return !line.empty();
        if (c == '\n')
            return true;
        if (line.size() >= maxLength)
            return false;
        line += c;
    }
}

std::string ReceiveAll(int fd, size_t maxLength)
{
    std::string all;
    char buffer[4096];
    while (all.size() < maxLength) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        all.append(buffer, size_t(n));
    }
    return all;
}

} // namespace platform
