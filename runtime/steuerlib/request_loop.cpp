#include "steuerlib/request_loop.h"

#include "platform/clock.h"
#include "platform/control_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

namespace steuer {
namespace {

// After accept fails for want of descriptors, the queue waits this long before the next try.
constexpr uint64_t kAcceptPauseMs = 100;

struct Connection {
    int fd = -1;
    uint64_t deadline = 0;
    std::string received;
    bool answering = false;
    std::string answer;
    size_t sent = 0;
};

class RequestLoop {
public:
    RequestLoop(int listenFd, AnswerFunction answer) : listenFd_(listenFd), answerFunction_(answer)
    {
        open_.reserve(kMaxConnections);
        polled_.reserve(kMaxConnections + 2);
    }
    ~RequestLoop()
    {
        for (Connection& c : open_)
            ::close(c.fd);
    }

    void Run(int wakeFd)
    {
        for (;;) {
            const uint64_t now = platform::MonotonicMs();
            polled_.clear();
            polled_.push_back({wakeFd, POLLIN, 0});
            polled_.push_back({now >= acceptPausedUntil_ ? listenFd_ : -1, POLLIN, 0});
            for (const Connection& c : open_)
                polled_.push_back({c.fd, short(c.answering ? POLLOUT : POLLIN), 0});
            if (::poll(polled_.data(), polled_.size(), WaitMs(now)) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (polled_[0].revents)
                return;
            // polled_ lists the connections as they were before this round's changes.
            const size_t polledConnections = polled_.size() - 2;
            for (size_t i = 0; i < polledConnections; ++i) {
                if (polled_[i + 2].revents)
                    Progress(open_[i]);
            }
            RemoveClosed();
            if (polled_[1].revents)
                AcceptWaiting();
            DropOverdue(platform::MonotonicMs());
            RemoveClosed();
        }
    }

private:
    int WaitMs(uint64_t now) const
    {
        uint64_t until = UINT64_MAX;
        for (const Connection& c : open_)
            until = std::min(until, c.deadline);
        if (acceptPausedUntil_ > now)
            until = std::min(until, acceptPausedUntil_);
        if (until == UINT64_MAX)
            return -1;
        return until <= now ? 0 : int(std::min<uint64_t>(until - now, INT_MAX));
    }

    // Reads what the client sent, answers a whole request and sends what the socket takes.
    void Progress(Connection& c)
    {
        if (!c.answering) {
            const platform::ReadState read = platform::ReceiveAvailable(c.fd, c.received, kMaxRequest + 1);
            if (read == platform::ReadState::Failed) {
                Close(c);
                return;
            }
            if (!Conclude(c, read == platform::ReadState::Ended))
                return;
        }
        SendMore(c);
    }

    // Answers the request once it is whole (ended: no more will come); false while it is not.
    bool Conclude(Connection& c, bool ended)
    {
        std::string answer;
        uint64_t spent = 0;
        if (!AnswerWhenWhole(c.received, ended, answerFunction_, answer, spent))
            return false;
        for (Connection& other : open_)
            other.deadline += spent;
        StartAnswer(c, std::move(answer));
        return true;
    }

    void SendMore(Connection& c)
    {
        const long n = platform::SendAvailable(c.fd, c.answer.data() + c.sent, c.answer.size() - c.sent);
        if (n < 0) {
            Close(c);
            return;
        }
        c.sent += size_t(n);
        if (c.sent == c.answer.size())
            Close(c);
    }

    void StartAnswer(Connection& c, std::string answer)
    {
        c.answering = true;
        c.answer = std::move(answer);
        c.sent = 0;
        c.deadline = platform::MonotonicMs() + kClientMs;
    }

    void AcceptWaiting()
    {
        for (size_t accepted = 0; accepted < kMaxConnections; ++accepted) {
            if (open_.size() == kMaxConnections && !DropLongestWaiting())
                return;
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    acceptPausedUntil_ = platform::MonotonicMs() + kAcceptPauseMs;
                return;
            }
            Connection c;
            c.fd = fd;
            c.deadline = platform::MonotonicMs() + kClientMs;
            open_.push_back(std::move(c));
            if (!platform::PeerIsThisUser(fd)) {
                StartAnswer(open_.back(), "ERROR permission denied\n");
                SendMore(open_.back());
                if (open_.back().fd < 0)
                    open_.pop_back();
            }
        }
    }

    void RemoveClosed()
    {
        open_.erase(std::remove_if(open_.begin(), open_.end(), [](const Connection& c) { return c.fd < 0; }),
                    open_.end());
    }

    // Makes room for a new client: the one that has waited longest for its request goes.
    bool DropLongestWaiting()
    {
        Connection* longest = nullptr;
        for (Connection& c : open_) {
            if (c.fd >= 0 && !c.answering && (!longest || c.deadline < longest->deadline))
                longest = &c;
        }
        if (!longest)
            return false;
        GiveUp(*longest);
        open_.erase(open_.begin() + (longest - open_.data()));
        return true;
    }

    // A client whose time is up: what it sent by then is its request (without a newline too),
    // and one that does not take its answer is left.
    void DropOverdue(uint64_t now)
    {
        for (Connection& c : open_) {
            if (c.fd < 0 || now < c.deadline)
                continue;
            if (c.answering) {
                Close(c);
            } else {
                Conclude(c, true);
                SendMore(c);
            }
        }
    }

    // A client dropped to make room is told that no command came, as far as its socket takes it.
    static void GiveUp(Connection& c)
    {
        platform::SendAvailable(c.fd, kNoCommand.data(), kNoCommand.size());
        Close(c);
    }

    static void Close(Connection& c)
    {
        ::close(c.fd);
        c.fd = -1;
    }

    const int listenFd_;
    const AnswerFunction answerFunction_;
    std::vector<Connection> open_;
    std::vector<pollfd> polled_;
    uint64_t acceptPausedUntil_ = 0;
};

} // namespace

void ServeRequests(int listenFd, int wakeFd, AnswerFunction answer)
{
    // Accepting must never wait: a client can give up between poll and accept.
    ::fcntl(listenFd, F_SETFL, ::fcntl(listenFd, F_GETFL) | O_NONBLOCK);
    RequestLoop loop(listenFd, answer);
    loop.Run(wakeFd);
}

} // namespace steuer
