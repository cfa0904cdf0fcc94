// The sockets of online control: a measured program serves one Unix domain socket in the user's
// runtime directory, named after the program and its process id; `profiler control` connects to
// it. Owner-only throughout: the directory is 0700, the socket 0600, and both ends check that
// the other runs as the same user. Requests and answers are lines of text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The commands a control socket takes, one word per request line; 0 for an unknown word. The
// codes are those of the runtime's control export (1 start .. 4 clear); status is 5.
int ControlCommandCode(const std::string& word);
constexpr int kControlStatus = 5;

// A control target of one to nine digits is a process id; any other target names a program.
bool IsProcessIdTarget(const std::string& target);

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

// How a connection attempt ended.
enum class ConnectOutcome {
    Connected,
    Refused,  // nobody listens: a socket file whose program has ended
    TimedOut, // the server's queue stayed full: a program that is stopped or busy
    Failed,
};
// Connects to the socket at path within timeoutMs and checks that its server runs as this user.
// Returns the descriptor, or -1 with the reason in error.
int ConnectToControlSocket(const std::string& path, int timeoutMs, std::string& error, ConnectOutcome* outcome = nullptr);
// True when the other end of a connected Unix socket runs as this process's user.
bool PeerIsThisUser(int fd);

// A client's exchange, each bounded by deadlineMs on the monotonic clock (platform::MonotonicMs),
// so that a server that never answers cannot hold the client for ever.
// Writes all bytes; false on error or when the deadline passes first.
bool SendText(int fd, const std::string& text, uint64_t deadlineMs);
// Reads everything until the other end closes (or maxLength bytes); false when the deadline
// passes first (all holds what came until then).
bool ReceiveAll(int fd, std::string& all, size_t maxLength, uint64_t deadlineMs);

// A server's non-blocking I/O on its many connections.
// Sends what the socket takes now: the bytes sent, 0 when it takes none, -1 when the client has
// gone. Never raises SIGPIPE.
long SendAvailable(int fd, const char* data, size_t size);
enum class ReadState { Open, Ended, Failed };
// Appends what has arrived, up to limit bytes in buffer; Ended once the client has closed its
// side.
ReadState ReceiveAvailable(int fd, std::string& buffer, size_t limit);

// A request is one line. From the bytes received so far (ended: the client has closed its side):
enum class RequestLine {
    Incomplete, // wait for more
    Complete,   // line holds it, without its newline
    Invalid,    // nothing came, or the line is longer than maxLength
};
RequestLine TakeRequestLine(const std::string& received, bool ended, size_t maxLength, std::string& line);

} // namespace platform
