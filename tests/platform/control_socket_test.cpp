/*
 * Exercises the control channel over real sockets in temporary directories, with server and client
 * mostly in the same process. A server listens under a name built from program and process id, a
 * client connects by path, the test accepts, and a request line and a reply pass between them.
 * Connecting takes a duration in milliseconds, while sending and receiving take an absolute
 * deadline on the monotonic clock. The last tests turn to who may take part: peers of another
 * user, and the directory meant for one user only.
 */
#include "platform/clock.h"
#include "platform/control_socket.h"
#include "platform/user_runtime_dir.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using tempograf_test::TempDir;

namespace {

TEST(ControlSocket, NamesAndCommands)
{
    struct Case {
        std::string program;
        long pid;
        std::string name;
    };
    // A blank or a semicolon becomes an underscore, while the hyphen stays. The name ".." gets an
    // underscore in front, which gives "_.." and then ".1.ctl", so it no longer reads as the
    // parent directory. Of 80 letters the first 48 are kept, before the process id and the ending
    // are added.
    const Case cases[] = {
        {"demo", 42, "demo.42.ctl"},
        {"my prog;rm -rf", 7, "my_prog_rm_-rf.7.ctl"},
        {"..", 1, "_...1.ctl"},
        {std::string(80, 'a'), 3, std::string(48, 'a') + ".3.ctl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ControlSocketName(c.program, c.pid), c.name) << c.program;

    // Words must match in full and in lower case. Everything else gives 0, including the empty
    // word and "st", which begins several commands.
    const std::pair<const char*, int> words[] = {
        {"start", 1}, {"stop", 2}, {"write", 3}, {"clear", 4}, {"status", kControlStatus},
        {"START", 0}, {"", 0},     {"st", 0}};
    for (const auto& [word, code] : words)
        EXPECT_EQ(ControlCommandCode(word), code) << word;
}

TEST(ControlSocket, ServesOwnerOnlyAndListsLiveSockets)
{
    TempDir dir;
    const std::string path = dir.File(ControlSocketName("demo", 4242));
    // An ordinary file already has the socket's name; listening has to replace it instead of
    // failing because the name is taken.
    tempograf_test::WriteFile(path, "a leftover file of an ended process");
    std::string error;
    const int server = ListenOnControlSocket(path, error);
    ASSERT_GE(server, 0) << error;
    struct stat st;
    // Looks at the name itself without following a link, so the socket has to be at that very
    // path.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Only sockets with a well-formed name are listed, ordered by process id.
    tempograf_test::WriteFile(dir.File("plain.17.ctl"), "not a socket");
    tempograf_test::WriteFile(dir.File("x.lock"), "");
    // Created after the server with process id 4242 but expected before it in the list, so the
    // order must come from the number, not from the time of creation.
    const int other = ListenOnControlSocket(dir.File(ControlSocketName("demo", 17)), error);
    ASSERT_GE(other, 0) << error;
    const std::vector<ControlEndpoint> found = ListControlEndpoints(dir.Path());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].pid, 17);
    EXPECT_EQ(found[1].pid, 4242);
    EXPECT_EQ(found[1].program, "demo");
    EXPECT_EQ(found[1].path, path);

    // A line goes there and back; the server sees its own user.
    const uint64_t deadline = MonotonicMs() + 20000;
    // The connection completes while it waits in the server's queue, which is why one thread can
    // connect first and accept afterwards.
    const int client = ConnectToControlSocket(path, 5000, error);
    ASSERT_GE(client, 0) << error;
    const int accepted = ::accept(server, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_TRUE(PeerIsThisUser(accepted));
    ASSERT_TRUE(SendText(client, "status\nrest", deadline));
    std::string received, line;
    // Reads at most 65 bytes, one more than the 64 a request line may have. That one extra byte is
    // enough to tell a line of full length from one that is too long.
    EXPECT_EQ(ReceiveAvailable(accepted, received, 65), ReadState::Open);
    // The line ends at the newline, so "rest" does not become part of the command.
    ASSERT_EQ(TakeRequestLine(received, false, 64, line), RequestLine::Complete);
    EXPECT_EQ(line, "status");
    ASSERT_TRUE(SendText(accepted, "OK\nline two\n", deadline));
    ::close(accepted);
    std::string reply;
    // Reads until the other side closes, so the accepted end had to be closed first. Otherwise
    // this call would wait for more until the deadline.
    EXPECT_TRUE(ReceiveAll(client, reply, 1024, deadline));
    EXPECT_EQ(reply, "OK\nline two\n");
    ::close(client);

    // An over-long request line is refused.
    const int client2 = ConnectToControlSocket(path, 5000, error);
    ASSERT_GE(client2, 0) << error;
    const int accepted2 = ::accept(server, nullptr, nullptr);
    ASSERT_TRUE(SendText(client2, std::string(100, 'x') + "\n", deadline));
    received.clear();
    EXPECT_EQ(ReceiveAvailable(accepted2, received, 65), ReadState::Open);
    EXPECT_EQ(received.size(), 65u); // read no further than needed to tell
    EXPECT_EQ(TakeRequestLine(received, false, 64, line), RequestLine::Invalid);
    ::close(accepted2);
    ::close(client2);

    // A socket whose server has gone is reported stale.
    ::close(other);
    // Starts as Connected, so the check below can pass only if the call itself reports the
    // refusal.
    ConnectOutcome outcome = ConnectOutcome::Connected;
    // Closing the listening descriptor leaves the socket's name in the directory. Connecting to it
    // is then refused, which differs from a name that does not exist.
    EXPECT_LT(ConnectToControlSocket(dir.File(ControlSocketName("demo", 17)), 5000, error, &outcome), 0);
    EXPECT_EQ(outcome, ConnectOutcome::Refused);
    ::close(server);
}

TEST(ControlSocket, ASocketFileUnderItsNameAlwaysAccepts)
{
    // A client that finds a socket refusing takes it for an ended program's and removes it: a
    // program that is starting must never show its socket before it listens. A second thread
    // connects to each socket as soon as its name appears.
    TempDir dir;
    constexpr int kSockets = 300;
    // Written by the client thread and read by the test's own thread, hence atomic.
    std::atomic<int> refused{0};
    std::thread client([&] {
        for (int i = 0; i < kSockets; ++i) {
            const std::string path = dir.File(ControlSocketName("start", 1000 + i));
            // Tries again at once while the name is not there yet. A connection or a refusal ends
            // the wait for this socket, and only a refusal is counted.
            for (;;) {
                std::string error;
                ConnectOutcome outcome;
                const int fd = ConnectToControlSocket(path, 2000, error, &outcome);
                if (fd >= 0) {
                    ::close(fd);
                    break;
                }
                if (outcome == ConnectOutcome::Refused) {
                    ++refused;
                    break;
                }
            }
        }
    });
    // The servers stay open until the client thread has been joined. Closing one earlier could
    // cause a refusal that says nothing about how the socket was set up.
    std::vector<int> servers;
    for (int i = 0; i < kSockets; ++i) {
        std::string error;
        servers.push_back(ListenOnControlSocket(dir.File(ControlSocketName("start", 1000 + i)), error));
        ASSERT_GE(servers.back(), 0) << error;
    }
    client.join();
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(ListControlEndpoints(dir.Path()).size(), size_t(kSockets)); // no other name is left behind
    // No name ending in ".new" may remain once every server is listening.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(e.path().extension(), ".new") << e.path();
    for (int fd : servers)
        ::close(fd);
}

TEST(ControlSocket, RequestLines)
{
    // Exactly as long as the limit of 64 passed below, so the cases can step over it by one
    // character.
    const std::string longest(64, 'x');
    struct Case {
        std::string received;
        bool ended;
        RequestLine expected;
        std::string line;
    };
    // 64 characters without a newline are still incomplete, because the newline may follow. With a
    // 65th character no newline can make the line valid, so it is refused at once. Once the sender
    // has ended, a word without a newline is complete, but nothing at all is invalid.
    const Case cases[] = {
        {"status\nmore", false, RequestLine::Complete, "status"},
        {"status\r\n", false, RequestLine::Complete, "status\r"}, // the server trims
        {"\n", false, RequestLine::Complete, ""},
        {"sta", false, RequestLine::Incomplete, ""},
        {"sta", true, RequestLine::Complete, "sta"}, // the client closed its side after the word
        {"", false, RequestLine::Incomplete, ""},
        {"", true, RequestLine::Invalid, ""},
        {longest + "\n", false, RequestLine::Complete, longest},
        {longest, false, RequestLine::Incomplete, ""},
        {longest + "x", false, RequestLine::Invalid, ""},
        {longest + "x\n", false, RequestLine::Invalid, ""},
        {longest + "x", true, RequestLine::Invalid, ""},
    };
    for (const Case& c : cases) {
        std::string line;
        EXPECT_EQ(TakeRequestLine(c.received, c.ended, 64, line), c.expected) << c.received << " " << c.ended;
        // The output stays empty unless the result is Complete, so a caller never finds part of a
        // line in it.
        EXPECT_EQ(line, c.line) << c.received;
    }
}

// A server that never takes its connections, as a stopped program: every client call ends by
// its deadline.
TEST(ControlSocket, ClientCallsEndByTheirDeadlines)
{
    TempDir dir;
    const std::string path = dir.File(ControlSocketName("stopped", 9));
    std::string error;
    const int server = ListenOnControlSocket(path, error);
    ASSERT_GE(server, 0) << error;

    // Connections queue up until the queue is full; then connecting gives up.
    std::vector<int> queued;
    ConnectOutcome outcome = ConnectOutcome::Connected;
    // Each attempt may take 200 ms, and the first one that does not connect ends the loop. The
    // bound of 64 keeps the test finite should the queue turn out to be longer than expected.
    for (int i = 0; i < 64 && outcome == ConnectOutcome::Connected; ++i) {
        const int fd = ConnectToControlSocket(path, 200, error, &outcome);
        if (fd >= 0)
            queued.push_back(fd);
    }
    EXPECT_EQ(outcome, ConnectOutcome::TimedOut);
    EXPECT_NE(error.find("accepts no connection"), std::string::npos) << error;
    ASSERT_FALSE(queued.empty());

    // A queued connection is never answered, nor does it take an endless request.
    std::string reply;
    // This client is connected although nobody accepted it, so only the deadline of 100 ms can end
    // the wait for a reply.
    EXPECT_FALSE(ReceiveAll(queued[0], reply, 1024, MonotonicMs() + 100));
    EXPECT_EQ(reply, "");
    // 16 << 20 is 16 MiB, far more than the socket buffers take. As nobody reads, sending must
    // stall and then give up at its deadline.
    EXPECT_FALSE(SendText(queued[0], std::string(16 << 20, 'x'), MonotonicMs() + 100));
    for (int fd : queued)
        ::close(fd);
    ::close(server);
}

TEST(ControlSocket, PeerOfAnotherUserIsRecognised)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    // The directory is opened to others next, because the child gives up root and still has to
    // reach the socket's path.
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const std::string path = dir.File("demo.1.ctl");
    std::string error;
    const int server = ListenOnControlSocket(path, error);
    ASSERT_GE(server, 0) << error;
    ::chmod(path.c_str(), 0666); // let the other user's connect through to the credentials check
    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first: once the user id is no longer root, the process may not
        // change its group any more.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            _exit(3);
        // The child leaves through _exit, so it does not run the test's cleanup and remove the
        // directory its parent still uses. Its exit code tells what happened: 0 for the expected
        // refusal, 3 if the ids could not be changed, 4 for any other result.
        std::string childError;
        const int fd = ConnectToControlSocket(path, 5000, childError);
        // The client's own check refuses a server of another user.
        _exit(fd < 0 && childError.find("another user") != std::string::npos ? 0 : 4);
    }
    // The child's connection arrives here even though the child then refuses the server, so both
    // sides' checks are tested with a single connection.
    const int accepted = ::accept(server, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_FALSE(PeerIsThisUser(accepted));
    ::close(accepted);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(server);
}

TEST(UserRuntimeDirectory, OnlyAnOwnerOnlyDirectoryIsUsed)
{
    TempDir dir;
    const std::string mine = dir.File("mine");
    // The directory does not exist yet, so preparing it also creates it with access for the owner
    // only.
    EXPECT_TRUE(PrepareUserRuntimeDirectory(mine));
    EXPECT_TRUE(IsOwnerOnlyDirectory(mine));
    ::chmod(mine.c_str(), 0755);
    EXPECT_FALSE(IsOwnerOnlyDirectory(mine));
    EXPECT_TRUE(PrepareUserRuntimeDirectory(mine)); // ours: narrowed again
    EXPECT_TRUE(IsOwnerOnlyDirectory(mine));

    // The link leads to a directory that would pass on its own, so the refusal is due to the link.
    ASSERT_EQ(::symlink(mine.c_str(), dir.File("link").c_str()), 0);
    EXPECT_FALSE(PrepareUserRuntimeDirectory(dir.File("link")));
    EXPECT_FALSE(IsOwnerOnlyDirectory(dir.File("link")));
    tempograf_test::WriteFile(dir.File("file"), "");
    EXPECT_FALSE(PrepareUserRuntimeDirectory(dir.File("file")));
    // Only root can give a directory to another user. Its mode is 0700, so the owner is the one
    // thing left to refuse it for.
    if (::getuid() == 0) {
        const std::string foreign = dir.File("foreign");
        ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(PrepareUserRuntimeDirectory(foreign));
        EXPECT_FALSE(IsOwnerOnlyDirectory(foreign));
    }
}

} // namespace
