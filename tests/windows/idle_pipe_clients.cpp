// Test client for a measured Windows program's control pipe: opens COUNT connections that send
// nothing, then asks "status" on one more and prints the answer, then how the idle ones stand:
//   idle: W waiting, N told "ERROR no command", G gone
// A server that serves one client at a time cannot answer before it has given up on the idle
// ones; one that holds too many keeps them all.
//   idle_pipe_clients PID COUNT
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// As tempograf-control opens it: an instance that is busy for a moment is waited for.
HANDLE Open(const std::string& name)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const HANDLE pipe =
            ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_PIPE_BUSY)
            return pipe;
        ::WaitNamedPipeA(name.c_str(), 5000);
    }
    return INVALID_HANDLE_VALUE;
}

std::string ReadAll(HANDLE pipe)
{
    std::string all;
    char buffer[512];
    DWORD n = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0)
        all.append(buffer, n);
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: idle_pipe_clients PID COUNT\n");
        return 2;
    }
    const std::string name = std::string("\\\\.\\pipe\\tempograf-control.") + argv[1];
    const int count = std::atoi(argv[2]);
    std::vector<HANDLE> idle;
    for (int i = 0; i < count; ++i) {
        const HANDLE pipe = Open(name);
        if (pipe == INVALID_HANDLE_VALUE) {
            std::printf("idle connection %d refused (error %lu)\n", i + 1, ::GetLastError());
            return 1;
        }
        idle.push_back(pipe);
    }
    const HANDLE asking = Open(name);
    if (asking == INVALID_HANDLE_VALUE) {
        std::printf("status connection refused (error %lu)\n", ::GetLastError());
        return 1;
    }
    DWORD written = 0;
    ::WriteFile(asking, "status\n", 7, &written, nullptr);
    std::printf("%s", ReadAll(asking).c_str());
    ::CloseHandle(asking);
    int waiting = 0, toldNoCommand = 0, gone = 0;
    for (HANDLE pipe : idle) {
        DWORD available = 0;
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            ++gone;
        else if (available == 0)
            ++waiting;
        else if (ReadAll(pipe) == "ERROR no command\n")
            ++toldNoCommand;
        else
            ++gone;
        ::CloseHandle(pipe);
    }
    std::printf("idle: %d waiting, %d told \"ERROR no command\", %d gone\n", waiting, toldNoCommand, gone);
    return 0;
}
