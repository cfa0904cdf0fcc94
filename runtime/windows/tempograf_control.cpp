// tempograf-control: the online control of a measured Windows program, from the same machine and
// user (what "profiler control" is on Linux). It sends one command over the program's control
// pipe and prints the answer.
//   tempograf-control PROGRAM|PID start|stop|write|clear|status
// Exit code: 0 the program answered OK, 1 it answered an error or was not found, 2 usage error.
#include "platform/control_socket.h"
#include "steuerlib/control_pipe_name.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

HANDLE OpenPipe(unsigned long pid)
{
    const std::string name = steuer::ControlPipeName(pid);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const HANDLE pipe =
            ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE)
            return pipe;
        if (::GetLastError() != ERROR_PIPE_BUSY || !::WaitNamedPipeA(name.c_str(), 5000))
            break;
    }
    return INVALID_HANDLE_VALUE;
}

// True when the process serves a control pipe. Asked without connecting: a connection would
// occupy the program's one pipe instance until it timed out.
bool HasPipe(unsigned long pid)
{
    const std::string name = steuer::ControlPipeName(pid);
    return ::WaitNamedPipeA(name.c_str(), 1) || ::GetLastError() != ERROR_FILE_NOT_FOUND;
}

// The measured processes of that executable name (with or without ".exe", in any case).
std::vector<unsigned long> MeasuredProcesses(const std::string& program)
{
    std::string wanted = Lower(program);
    if (wanted.size() < 4 || wanted.compare(wanted.size() - 4, 4, ".exe") != 0)
        wanted += ".exe";
    std::vector<unsigned long> found;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry)) {
        if (Lower(entry.szExeFile) != wanted)
            continue;
        if (HasPipe(entry.th32ProcessID))
            found.push_back(entry.th32ProcessID);
    }
    ::CloseHandle(snapshot);
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tempograf-control PROGRAM|PID start|stop|write|clear|status\n");
        return 2;
    }
    const std::string target = argv[1];
    const std::string command = argv[2];
    if (platform::ControlCommandCode(command) == 0) {
        std::fprintf(stderr, "tempograf-control: unknown command %s (start, stop, write, clear or status)\n",
                     command.c_str());
        return 2;
    }
    unsigned long pid = 0;
    if (platform::IsProcessIdTarget(target)) {
        pid = std::stoul(target);
    } else {
        const std::vector<unsigned long> found = MeasuredProcesses(target);
        if (found.empty()) {
            std::fprintf(stderr, "tempograf-control: no measured program %s is running\n", target.c_str());
            return 1;
        }
        if (found.size() > 1) {
            std::fprintf(stderr,
                         "tempograf-control: %zu measured programs %s are running; give the process id:", found.size(),
                         target.c_str());
            for (unsigned long p : found)
                std::fprintf(stderr, " %lu", p);
            std::fprintf(stderr, "\n");
            return 1;
        }
        pid = found.front();
    }
    const HANDLE pipe = OpenPipe(pid);
    if (pipe == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "tempograf-control: process %lu has no control pipe (not measured, or ended)\n", pid);
        return 1;
    }
    const std::string request = command + "\n";
    DWORD written = 0;
    std::string answer;
    if (::WriteFile(pipe, request.data(), DWORD(request.size()), &written, nullptr)) {
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
            answer.append(buffer, got);
    }
    ::CloseHandle(pipe);
    if (answer.empty()) {
        std::fprintf(stderr, "tempograf-control: process %lu gave no answer\n", pid);
        return 1;
    }
    std::fwrite(answer.data(), 1, answer.size(), answer.rfind("OK", 0) == 0 ? stdout : stderr);
    return answer.rfind("OK", 0) == 0 ? 0 : 1;
}
