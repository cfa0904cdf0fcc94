#include "chronolib/messages.h"

#include "chronolib/state.h"
#include "platform/message_sink.h"

#include <unistd.h>

namespace chrono {

void ShowRuntimeMessage(const std::string& text)
{
    // A message box may hold line breaks; on stderr each message stays one line.
    std::string line;
    line.reserve(text.size());
    bool inBreak = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!inBreak && !line.empty())
                line += ' ';
            inBreak = true;
            continue;
        }
        inBreak = false;
        line += c;
    }
    platform::ShowMessage(line.c_str());
}

void FatalMessage(const std::string& text)
{
    ShowRuntimeMessage(text);
    // No exit handlers: the testee may be in any state, and the runtime may hold its lock.
    ::_exit(kFatalExitCode);
}

void FatalMessageUnlocking(const char* text)
{
    if (g_multiThread)
        g_lock.Unlock();
    FatalMessage(text);
}

} // namespace chrono
