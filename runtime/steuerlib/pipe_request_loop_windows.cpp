#include "steuerlib/pipe_request_loop.h"

#include "platform/clock.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>

namespace steuer {
namespace {

// One instance more than the connections held: while kMaxConnections clients are held, a new
// client still finds an instance to connect to, and the one that has waited longest for its
// request makes room for it.
constexpr size_t kInstances = kMaxConnections + 1;
constexpr DWORD kBufferBytes = 4096;
// After an instance could not be made (no resources), the next try waits this long.
constexpr uint64_t kRetryMs = 100;

enum class Phase { Idle, Listening, Reading, Writing };

struct Instance {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    OVERLAPPED overlapped{};
    Phase phase = Phase::Idle;
    bool busy = false; // an overlapped operation is under way
    uint64_t deadline = 0;
    uint64_t arrival = 0; // order of connection: who has waited longest
    std::string received;
    std::array<char, kMaxRequest + 1> chunk{};
    std::string answer;
    size_t sent = 0;
};

class PipeLoop {
public:
    PipeLoop(const std::string& name, void* descriptor, HANDLE first, AnswerFunction answer)
        : name_(name), descriptor_(descriptor), answerFunction_(answer), instances_(kInstances)
    {
        for (Instance& i : instances_)
            i.event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        instances_[0].pipe = first;
    }
    ~PipeLoop()
    {
        for (Instance& i : instances_) {
            Release(i);
            if (i.event)
                ::CloseHandle(i.event);
        }
    }
    PipeLoop(const PipeLoop&) = delete;
    PipeLoop& operator=(const PipeLoop&) = delete;

    void Run(HANDLE stop)
    {
        std::vector<HANDLE> handles;
        std::vector<Instance*> waited;
        for (;;) {
            for (Instance& i : instances_) {
                if (i.phase == Phase::Idle && i.event)
                    Listen(i);
            }
            DropLongestWaitingWhenFull();
            handles.assign(1, stop);
            waited.clear();
            for (Instance& i : instances_) {
                if (i.busy) {
                    handles.push_back(i.event);
                    waited.push_back(&i);
                }
            }
            const DWORD woke =
                ::WaitForMultipleObjects(DWORD(handles.size()), handles.data(), FALSE, WaitMs(platform::MonotonicMs()));
            if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED)
                return;
            // Every operation that has ended, not only the one that woke the wait: fair to all.
            for (Instance* i : waited) {
                if (i->busy && HasOverlappedIoCompleted(&i->overlapped))
                    Completed(*i);
            }
            DropOverdue(platform::MonotonicMs());
        }
    }

private:
    DWORD WaitMs(uint64_t now) const
    {
        uint64_t until = UINT64_MAX;
        for (const Instance& i : instances_) {
            if (i.phase == Phase::Reading || i.phase == Phase::Writing)
                until = std::min(until, i.deadline);
            if (i.phase == Phase::Idle)
                until = std::min(until, retryAt_);
        }
        if (until == UINT64_MAX)
            return INFINITE;
        return until <= now ? 0 : DWORD(std::min<uint64_t>(until - now, INFINITE - 1));
    }

    OVERLAPPED& Fresh(Instance& i)
    {
        i.overlapped = OVERLAPPED{};
        i.overlapped.hEvent = i.event;
        ::ResetEvent(i.event);
        return i.overlapped;
    }

    void Listen(Instance& i)
    {
        if (i.pipe == INVALID_HANDLE_VALUE) {
            const uint64_t now = platform::MonotonicMs();
            if (now < retryAt_)
                return;
            i.pipe = CreateControlPipeInstance(name_, descriptor_, false);
            if (i.pipe == INVALID_HANDLE_VALUE) {
                retryAt_ = now + kRetryMs;
                return;
            }
        }
        i.received.clear();
        i.answer.clear();
        if (::ConnectNamedPipe(i.pipe, &Fresh(i))) {
            Connected(i);
            return;
        }
        switch (::GetLastError()) {
        case ERROR_IO_PENDING:
            i.phase = Phase::Listening;
            i.busy = true;
            return;
        case ERROR_PIPE_CONNECTED: // the client came between the instance's creation and now
            Connected(i);
            return;
        default: // a client that came and went already
            Replace(i);
            return;
        }
    }

    void Connected(Instance& i)
    {
        i.phase = Phase::Reading;
        i.deadline = platform::MonotonicMs() + kClientMs;
        i.arrival = ++arrivals_;
        StartRead(i);
    }

    void StartRead(Instance& i)
    {
        const DWORD room = DWORD(i.chunk.size() - std::min(i.received.size(), kMaxRequest));
        if (::ReadFile(i.pipe, i.chunk.data(), room, nullptr, &Fresh(i)) || ::GetLastError() == ERROR_IO_PENDING)
            i.busy = true;
        else
            Conclude(i, true); // the client has gone
    }

    void Completed(Instance& i)
    {
        i.busy = false;
        DWORD n = 0;
        const bool ok = ::GetOverlappedResult(i.pipe, &i.overlapped, &n, FALSE) != 0;
        switch (i.phase) {
        case Phase::Listening:
            if (ok)
                Connected(i);
            else
                Replace(i);
            return;
        case Phase::Reading:
            if (ok)
                i.received.append(i.chunk.data(), n);
            Conclude(i, !ok);
            return;
        case Phase::Writing:
            if (!ok) {
                Replace(i);
                return;
            }
            i.sent += n;
            if (i.sent == i.answer.size())
                Replace(i); // the answer stays in the pipe for the client to read
            else
                WriteMore(i);
            return;
        case Phase::Idle: return;
        }
    }

    // Answers the request once it is whole (ended: no more will come); reads on while it is not.
    void Conclude(Instance& i, bool ended)
    {
        std::string answer;
        uint64_t spent = 0;
        if (!AnswerWhenWhole(i.received, ended, answerFunction_, answer, spent)) {
            StartRead(i);
            return;
        }
        for (Instance& other : instances_)
            other.deadline += spent;
        StartAnswer(i, std::move(answer));
    }

    void StartAnswer(Instance& i, std::string answer)
    {
        i.phase = Phase::Writing;
        i.answer = std::move(answer);
        i.sent = 0;
        i.deadline = platform::MonotonicMs() + kClientMs;
        WriteMore(i);
    }

    void WriteMore(Instance& i)
    {
        if (::WriteFile(i.pipe, i.answer.data() + i.sent, DWORD(i.answer.size() - i.sent), nullptr, &Fresh(i)) ||
            ::GetLastError() == ERROR_IO_PENDING)
            i.busy = true;
        else
            Replace(i);
    }

    // A client whose time is up: what it sent by then is its request (without a newline too),
    // and one that does not take its answer is left.
    void DropOverdue(uint64_t now)
    {
        for (Instance& i : instances_) {
            if ((i.phase != Phase::Reading && i.phase != Phase::Writing) || now < i.deadline)
                continue;
            if (i.phase == Phase::Writing) {
                Replace(i);
                continue;
            }
            DWORD n = 0;
            if (i.busy) {
                ::CancelIo(i.pipe);
                if (::GetOverlappedResult(i.pipe, &i.overlapped, &n, TRUE))
                    i.received.append(i.chunk.data(), n);
                i.busy = false;
            }
            Conclude(i, true);
        }
    }

    // With every instance taken, the client that has waited longest for its request is told that
    // no command came, as far as the pipe takes it at once, and its instance listens again.
    void DropLongestWaitingWhenFull()
    {
        Instance* longest = nullptr;
        for (Instance& i : instances_) {
            if (i.phase == Phase::Idle || i.phase == Phase::Listening)
                return;
            if (i.phase == Phase::Reading && (!longest || i.arrival < longest->arrival))
                longest = &i;
        }
        if (!longest)
            return;
        Cancel(*longest);
        if (!::WriteFile(longest->pipe, kNoCommand.data(), DWORD(kNoCommand.size()), nullptr, &Fresh(*longest)) &&
            ::GetLastError() == ERROR_IO_PENDING)
            longest->busy = true;
        Replace(*longest);
    }

    void Cancel(Instance& i)
    {
        if (!i.busy)
            return;
        ::CancelIo(i.pipe);
        DWORD n = 0;
        ::GetOverlappedResult(i.pipe, &i.overlapped, &n, TRUE);
        i.busy = false;
    }

    // Ends the instance's client and gives the instance a fresh pipe. The new one is made before
    // the old one is closed, so that the pipe's name never vanishes between clients. Closed, not
    // disconnected: a disconnect would discard the answer the client has not read yet.
    void Replace(Instance& i)
    {
        Cancel(i);
        const HANDLE fresh = CreateControlPipeInstance(name_, descriptor_, false);
        ::CloseHandle(i.pipe);
        i.pipe = fresh;
        i.phase = Phase::Idle;
        if (fresh == INVALID_HANDLE_VALUE)
            retryAt_ = platform::MonotonicMs() + kRetryMs;
    }

    void Release(Instance& i)
    {
        Cancel(i);
        if (i.pipe != INVALID_HANDLE_VALUE)
            ::CloseHandle(i.pipe);
        i.pipe = INVALID_HANDLE_VALUE;
        i.phase = Phase::Idle;
    }

    const std::string name_;
    void* const descriptor_;
    const AnswerFunction answerFunction_;
    std::vector<Instance> instances_;
    uint64_t retryAt_ = 0;
    uint64_t arrivals_ = 0;
};

} // namespace

void* CreateControlPipeInstance(const std::string& name, void* descriptor, bool first)
{
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    return ::CreateNamedPipeA(name.c_str(),
                              PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                              PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                              PIPE_UNLIMITED_INSTANCES, kBufferBytes, kBufferBytes, DWORD(kClientMs), &attributes);
}

void ServePipeRequests(const std::string& name, void* descriptor, void* firstInstance, void* stopEvent,
                       AnswerFunction answer)
{
    PipeLoop loop(name, descriptor, firstInstance, answer);
    loop.Run(stopEvent);
}

} // namespace steuer
