// Windows: the control channel is a named pipe (control_pipe_name.h) that only this user may open
// (its access list names this user's account alone), and only from this machine. One thread
// serves one request at a time.
#include "steuerlib/control_server.h"

#include "steuerlib/control_pipe_name.h"
#include "steuerlib/control_requests.h"

#include <windows.h>
#include <sddl.h>

#include <string>

namespace steuer {
namespace {

constexpr DWORD kTimeoutMs = 2000;

struct Server {
    ControlFunction control = nullptr;
    StateFunction state = nullptr;
    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE stop = nullptr;
    HANDLE io = nullptr;
    HANDLE thread = nullptr;
    bool running = false;
    std::string program;
};
Server g_server;

std::string LastError(const char* what)
{
    return std::string(what) + " (error " + std::to_string(::GetLastError()) + ")";
}

// Waits for an overlapped operation on the pipe; false on failure, timeout or stop.
bool Finish(OVERLAPPED& overlapped, BOOL started, DWORD& done, DWORD timeoutMs)
{
    if (!started && ::GetLastError() != ERROR_IO_PENDING)
        return false;
    const HANDLE events[2] = {overlapped.hEvent, g_server.stop};
    const DWORD woke = ::WaitForMultipleObjects(2, events, FALSE, timeoutMs);
    if (woke != WAIT_OBJECT_0) {
        ::CancelIo(g_server.pipe);
        ::GetOverlappedResult(g_server.pipe, &overlapped, &done, TRUE);
        return false;
    }
    return ::GetOverlappedResult(g_server.pipe, &overlapped, &done, FALSE) != 0;
}

class PipeConnection : public ControlConnection {
public:
    bool ReceiveLine(std::string& line, size_t maxLength) override
    {
        line.clear();
        for (;;) {
            char c;
            DWORD got = 0;
            OVERLAPPED overlapped{};
            overlapped.hEvent = g_server.io;
            if (!Finish(overlapped, ::ReadFile(g_server.pipe, &c, 1, nullptr, &overlapped), got, kTimeoutMs) ||
                got == 0)
                return !line.empty();
            if (c == '\n')
                return true;
            if (line.size() >= maxLength)
                return false;
            line += c;
        }
    }
    bool Send(const std::string& text) override
    {
        DWORD written = 0;
        OVERLAPPED overlapped{};
        overlapped.hEvent = g_server.io;
        return Finish(overlapped, ::WriteFile(g_server.pipe, text.data(), DWORD(text.size()), nullptr, &overlapped),
                      written, kTimeoutMs) &&
               written == text.size();
    }
};

DWORD WINAPI Serve(void*)
{
    for (;;) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = g_server.io;
        DWORD unused = 0;
        const BOOL connected = ::ConnectNamedPipe(g_server.pipe, &overlapped);
        bool ready = false;
        if (connected || ::GetLastError() == ERROR_PIPE_CONNECTED)
            ready = true;
        else
            ready = Finish(overlapped, FALSE, unused, INFINITE);
        if (::WaitForSingleObject(g_server.stop, 0) == WAIT_OBJECT_0)
            break;
        if (ready) {
            PipeConnection connection;
            AnswerRequest(connection, g_server.control, g_server.state, long(::GetCurrentProcessId()),
                          g_server.program);
            ::FlushFileBuffers(g_server.pipe);
        }
        ::DisconnectNamedPipe(g_server.pipe);
    }
    return 0;
}

std::string ProgramName()
{
    char buffer[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    if (n == 0 || n >= sizeof buffer)
        return "program";
    const std::string path(buffer, n);
    return path.substr(path.find_last_of("\\/") + 1);
}

// "D:P(A;;GA;;;<this user's SID>)": full access for this user, nobody else, nothing inherited.
bool OwnerOnlyDescriptor(PSECURITY_DESCRIPTOR& descriptor, std::string& error)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        error = LastError("cannot read this process's user");
        return false;
    }
    char buffer[256];
    DWORD size = 0;
    const bool known = ::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) != 0;
    ::CloseHandle(token);
    char* sid = nullptr;
    if (!known || !::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
        error = LastError("cannot read this process's user");
        return false;
    }
    const std::string text = std::string("D:P(A;;GA;;;") + sid + ")";
    ::LocalFree(sid);
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(text.c_str(), SDDL_REVISION_1, &descriptor,
                                                                nullptr)) {
        error = LastError("cannot make the pipe's access list");
        return false;
    }
    return true;
}

void CloseAll()
{
    if (g_server.pipe != INVALID_HANDLE_VALUE)
        ::CloseHandle(g_server.pipe);
    for (HANDLE* h : {&g_server.stop, &g_server.io, &g_server.thread}) {
        if (*h)
            ::CloseHandle(*h);
        *h = nullptr;
    }
    g_server.pipe = INVALID_HANDLE_VALUE;
}

} // namespace

bool StartServing(ControlFunction control, StateFunction state, std::string& error)
{
    if (g_server.running)
        return true;
    g_server.control = control;
    g_server.state = state;
    g_server.program = ProgramName();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!OwnerOnlyDescriptor(descriptor, error))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const std::string name = ControlPipeName(::GetCurrentProcessId());
    g_server.pipe = ::CreateNamedPipeA(name.c_str(),
                                       PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                       1, 4096, 4096, kTimeoutMs, &attributes);
    ::LocalFree(descriptor);
    if (g_server.pipe == INVALID_HANDLE_VALUE) {
        error = LastError(("cannot create the pipe " + name).c_str());
        return false;
    }
    g_server.stop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_server.io = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (g_server.stop && g_server.io)
        g_server.thread = ::CreateThread(nullptr, 0, Serve, nullptr, 0, nullptr);
    if (!g_server.thread) {
        error = LastError("cannot start the serving thread");
        CloseAll();
        return false;
    }
    g_server.running = true;
    return true;
}

void StopServing()
{
    if (!g_server.running)
        return;
    ::SetEvent(g_server.stop);
    ::WaitForSingleObject(g_server.thread, 5000);
    g_server.running = false;
    CloseAll();
}

} // namespace steuer
