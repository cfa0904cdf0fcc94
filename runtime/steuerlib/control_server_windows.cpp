// Windows: the control channel is a named pipe (control_pipe_name.h) that only this user may open
// (its access list names this user's account alone), and only from this machine. One thread
// serves it (pipe_request_loop.h). A client may open the pipe as soon as its first instance
// exists: the instance takes the connection before it is listened on.
#include "steuerlib/control_server.h"

#include "steuerlib/control_pipe_name.h"
#include "steuerlib/control_requests.h"
#include "steuerlib/pipe_request_loop.h"

#include <windows.h>
#include <sddl.h>

#include <string>

namespace steuer {
namespace {

struct Server {
    ControlFunction control = nullptr;
    StateFunction state = nullptr;
    std::string name;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    HANDLE firstInstance = INVALID_HANDLE_VALUE;
    HANDLE stop = nullptr;
    HANDLE thread = nullptr;
    bool running = false;
    std::string program;
};
Server g_server;

std::string LastError(const char* what)
{
    return std::string(what) + " (error " + std::to_string(::GetLastError()) + ")";
}

std::string Answer(const std::string& request)
{
    return AnswerRequest(request, g_server.control, g_server.state, long(::GetCurrentProcessId()), g_server.program);
}

DWORD WINAPI Serve(void*)
{
    ServePipeRequests(g_server.name, g_server.descriptor, g_server.firstInstance, g_server.stop, Answer);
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
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(text.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        error = LastError("cannot make the pipe's access list");
        return false;
    }
    return true;
}

// The first instance is the serving loop's once the thread runs; it closes it.
void CloseAll()
{
    if (g_server.firstInstance != INVALID_HANDLE_VALUE && !g_server.running)
        ::CloseHandle(g_server.firstInstance);
    g_server.firstInstance = INVALID_HANDLE_VALUE;
    for (HANDLE* h : {&g_server.stop, &g_server.thread}) {
        if (*h)
            ::CloseHandle(*h);
        *h = nullptr;
    }
    if (g_server.descriptor)
        ::LocalFree(g_server.descriptor);
    g_server.descriptor = nullptr;
}

} // namespace

bool StartServing(ControlFunction control, StateFunction state, std::string& error)
{
    if (g_server.running)
        return true;
    g_server.control = control;
    g_server.state = state;
    g_server.program = ProgramName();
    if (!OwnerOnlyDescriptor(g_server.descriptor, error))
        return false;
    g_server.name = ControlPipeName(::GetCurrentProcessId());
    g_server.firstInstance = CreateControlPipeInstance(g_server.name, g_server.descriptor, true);
    if (g_server.firstInstance == INVALID_HANDLE_VALUE) {
        error = LastError(("cannot create the pipe " + g_server.name).c_str());
        CloseAll();
        return false;
    }
    g_server.stop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (g_server.stop)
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
    const bool ended = ::WaitForSingleObject(g_server.thread, 5000) == WAIT_OBJECT_0;
    // A loop that has not ended still uses the access list: leave it to the process's end.
    if (!ended)
        g_server.descriptor = nullptr;
    g_server.firstInstance = INVALID_HANDLE_VALUE;
    CloseAll();
    g_server.running = false;
}

} // namespace steuer
