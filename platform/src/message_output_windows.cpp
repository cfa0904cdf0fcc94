// Windows: a message goes to the program's standard error when it has one (a console program,
// or output redirected to a file or pipe), as one line "Tempograf: " + text; a program without
// one gets the message box (user32 is loaded only then, so the libraries import none of it).
#include "message_output.h"

#include "platform/message_sink.h"

#include <windows.h>

#include <string>

namespace platform {
namespace {

bool WriteToStandardError(const std::string& line)
{
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE || ::GetFileType(err) == FILE_TYPE_UNKNOWN)
        return false;
    DWORD written = 0;
    return ::WriteFile(err, line.data(), DWORD(line.size()), &written, nullptr) && written == line.size();
}

void ShowMessageBox(const char* text)
{
    using MessageBoxFn = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
    const HMODULE user = ::LoadLibraryA("user32.dll");
    const auto box =
        user ? reinterpret_cast<MessageBoxFn>(reinterpret_cast<void*>(::GetProcAddress(user, "MessageBoxA"))) : nullptr;
    if (box)
        box(nullptr, text, "Tempograf", MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

void ShowMessageWithoutWindow(const char* text)
{
    // CR LF: the console and files of this platform.
    if (!WriteToStandardError(std::string("Tempograf: ") + text + "\r\n"))
        ShowMessageBox(text);
}

bool StderrIsTerminal()
{
    // A console answers GetConsoleMode; a file or a pipe does not.
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

} // namespace platform
