// The control socket's server as a measured program runs it (Steuerlib's serving thread on a
// real socket, a stand-in for the runtime behind it), driven by clients of plain sockets: idle
// and slow clients delay no other, and every client gets its answer or is dropped by its
// deadline.
#include "steuerlib/control_server.h"

#include "platform/control_socket.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

using tempograf_test::TempDir;

namespace {

int32_t StandInControl(int32_t) { return 1; }

void StandInState(ProfControlState* state) { *state = ProfControlState{1, 0, 1, 0, 7, nullptr}; }

int OpenDescriptors()
{
    int count = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d))
            ++count;
        ::closedir(d);
    }
    return count;
}

class ControlServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        descriptorsBefore_ = OpenDescriptors();
        ::setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
        std::string error;
        ASSERT_TRUE(steuer::StartServing(StandInControl, StandInState, error)) << error;
        const std::vector<platform::ControlEndpoint> found = platform::ListControlEndpoints(dir_.File("tempograf"));
        ASSERT_EQ(found.size(), 1u);
        path_ = found[0].path;
    }
    void TearDown() override
    {
        for (int fd : clients_)
            ::close(fd);
        steuer::StopServing();
        ::unsetenv("XDG_RUNTIME_DIR");
        // The serving thread leaves no connection behind.
        EXPECT_EQ(OpenDescriptors(), descriptorsBefore_);
    }

    // A plain client: connects (waiting while the server's queue is full), and reads and
    // writes with a generous limit, so that a server that never answers fails the test instead
    // of hanging it.
    int Connect()
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval limit{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
        clients_.push_back(fd);
        return fd;
    }
    static void Send(int fd, const std::string& text)
    {
        EXPECT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
    }
    // Everything until the server closes; "TIMEOUT" appended when it did not within the limit.
    static std::string ReadToEnd(int fd)
    {
        std::string all;
        char buffer[512];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                all.append(buffer, size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                all += "TIMEOUT";
            return all;
        }
    }
    std::string Ask(const std::string& request)
    {
        const int fd = Connect();
        Send(fd, request);
        return ReadToEnd(fd);
    }
    // Neither answered nor closed by the server yet.
    static bool StillWaiting(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }

    TempDir dir_;
    std::string path_;
    std::vector<int> clients_;
    int descriptorsBefore_ = 0;
};

const char* const kStatus = "OK\nprogram: ";

TEST_F(ControlServerTest, IdleClientsDelayNoOther)
{
    // Thirty clients connect and send nothing or half a word; a status asked after them is
    // answered while they all still wait (a server that gives each its time in turn answers
    // it only after dropping them, a minute later).
    std::vector<int> idle;
    for (int i = 0; i < 30; ++i) {
        idle.push_back(Connect());
        if (i % 2)
            Send(idle.back(), "sta");
    }
    const std::string status = Ask("status\n");
    EXPECT_EQ(status.compare(0, std::strlen(kStatus), kStatus), 0) << status;
    EXPECT_NE(status.find("calls so far: 7\n"), std::string::npos) << status;
    for (size_t i = 0; i < idle.size(); ++i)
        EXPECT_TRUE(StillWaiting(idle[i])) << "idle client " << i << " was served before the status";

    // At its deadline each gets the answer to what it sent by then.
    for (size_t i = 0; i < idle.size(); ++i)
        EXPECT_EQ(ReadToEnd(idle[i]), i % 2 ? "ERROR unknown command: sta\n" : "ERROR no command\n");
}

TEST_F(ControlServerTest, MoreIdleClientsThanItHoldsDelayNoOther)
{
    // Beyond the connections it holds, the server makes room by dropping the client that has
    // waited longest.
    std::vector<int> idle;
    for (int i = 0; i < 100; ++i)
        idle.push_back(Connect());
    const std::string status = Ask("status\n");
    EXPECT_EQ(status.compare(0, std::strlen(kStatus), kStatus), 0) << status;
    EXPECT_TRUE(StillWaiting(idle.back()));
    EXPECT_EQ(ReadToEnd(idle.front()), "ERROR no command\n");
}

TEST_F(ControlServerTest, RequestsArrivingPieceByPiece)
{
    // Clients whose requests arrive in pieces, interleaved with each other, each get the
    // answer to their own request.
    struct Case {
        std::string request;
        bool closeAfter; // the client closes its side after sending
        std::string answer;
    };
    const Case cases[] = {
        {"status\n", false, kStatus},
        {"start\r\n", false, "OK measurement started\n"},
        {"stop", true, "OK measurement stopped\n"},
        {"clear \n", false, "OK statistics cleared\n"},
        {"jump\n", false, "ERROR unknown command: jump\n"},
        {"", true, "ERROR no command\n"},
        {std::string(65, 's'), false, "ERROR no command\n"}, // too long for a request line
    };
    for (int round = 0; round < 5; ++round) {
        std::vector<int> fds;
        for (size_t c = 0; c < std::size(cases); ++c)
            fds.push_back(Connect());
        for (size_t offset = 0; offset < 70; ++offset) {
            for (size_t c = 0; c < std::size(cases); ++c) {
                const std::string& request = cases[c].request;
                if (offset < request.size())
                    Send(fds[c], request.substr(offset, 1));
                else if (offset == request.size() && cases[c].closeAfter)
                    ::shutdown(fds[c], SHUT_WR);
            }
        }
        for (size_t c = 0; c < std::size(cases); ++c) {
            const std::string answer = ReadToEnd(fds[c]);
            EXPECT_EQ(answer.compare(0, cases[c].answer.size(), cases[c].answer), 0)
                << "round " << round << ", request '" << cases[c].request << "': " << answer;
        }
    }
}

TEST_F(ControlServerTest, EndsPromptlyWhileClientsWait)
{
    std::vector<int> idle;
    for (int i = 0; i < 10; ++i)
        idle.push_back(Connect());
    EXPECT_EQ(Ask("status\n").compare(0, std::strlen(kStatus), kStatus), 0);
    steuer::StopServing();
    for (int fd : idle)
        EXPECT_EQ(ReadToEnd(fd), ""); // closed without an answer, not left hanging
}

} // namespace
