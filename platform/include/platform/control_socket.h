// The sockets of online control: a measured program serves one Unix domain socket in the user's
// runtime directory, named after the program and its process id; `profiler control` connects to
// it. Owner-only throughout: the directory is 0700, the socket 0600, and both ends check that
// the other runs as the same user. Requests and answers are lines of text.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The commands a control socket takes, one word per request line; 0 for an unknown word. The
// codes are those of the runtime's control export (1 start .. 4 clear); status is 5.
int ControlCommandCode(const std::string& word);
constexpr int kControlStatus = 5;

// "<program>.<pid>.ctl", the program's file name made safe and shortened so that the whole path
// fits a socket address.
std::string ControlSocketName(const std::string& program, long pid);

struct ControlEndpoint {
    std::string path;
    std::string program; // as in the socket's name
    long pid = 0;
};
// The control sockets in dir, ordered by process id.
std::vector<ControlEndpoint> ListControlEndpoints(const std::string& dir);

// A listening socket at path, mode 0600; a leftover file of that name is removed first. Returns
// the descriptor, or -1 with the reason in error.
int ListenOnControlSocket(const std::string& path, std::string& error);
// Connects to the socket at path and checks that its server runs as this user. Returns the
// descriptor, or -1 with the reason in error; refused connections set *stale (a socket file
// whose program has ended).
int ConnectToControlSocket(const std::string& path, std::string& error, bool* stale = nullptr);
// True when the other end of a connected Unix socket runs as this process's user.
bool PeerIsThisUser(int fd);
// Reads and writes give up after this many milliseconds, so that neither end can hold the
// other for ever.
void SetControlSocketTimeout(int fd, int milliseconds);
// Writes all bytes; false on error or timeout.
bool SendText(int fd, const std::string& text);
// Reads up to a newline (not kept) or the end; false when nothing came or the line would be
// longer than maxLength.
bool ReceiveLine(int fd, std::string& line, size_t maxLength);
// Reads everything until the other end closes (or maxLength bytes).
std::string ReceiveAll(int fd, size_t maxLength);

} // namespace platform
