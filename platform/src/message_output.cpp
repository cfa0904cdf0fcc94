// Linux: one stderr line per message, written by a single write(2).
#include "message_output.h"

#include "platform/message_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

void WriteStderr(const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(2, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

} // namespace

void ShowMessageWithoutWindow(const char* text)
{
    static const char kPrefix[] = "Tempograf: ";
    const size_t prefixLen = sizeof kPrefix - 1;
    const size_t len = std::strlen(text);
    // One write for the usual short message, so that lines of several processes do not mix.
    char line[1024];
    if (prefixLen + len + 1 <= sizeof line) {
        std::memcpy(line, kPrefix, prefixLen);
        std::memcpy(line + prefixLen, text, len);
        line[prefixLen + len] = '\n';
        WriteStderr(line, prefixLen + len + 1);
        return;
    }
    WriteStderr(kPrefix, prefixLen);
    WriteStderr(text, len);
    WriteStderr("\n", 1);
}

bool StderrIsTerminal() { return ::isatty(2) == 1; }

} // namespace platform
