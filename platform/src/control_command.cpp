// The command words and request lines of online control, the same on every platform's control
// channel.
#include "platform/control_socket.h"

namespace platform {

// The code is the word's place in the table plus one ("start" = 1, "status" = 5), so reordering
// the table changes the codes. Words match exactly, case included.
int ControlCommandCode(const std::string& word)
{
    static const char* const kWords[] = {"start", "stop", "write", "clear", "status"};
    for (int i = 0; i < 5; ++i) {
        if (word == kWords[i])
            return i + 1;
    }
    return 0;
}

bool IsProcessIdTarget(const std::string& target)
{
    // Nine digits at most: 999999999 still fits a signed 32-bit integer.
    if (target.empty() || target.size() > 9)
        return false;
    for (char c : target) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

RequestLine TakeRequestLine(const std::string& received, bool ended, size_t maxLength, std::string& line)
{
    const size_t end = received.find('\n');
    const size_t length = end == std::string::npos ? received.size() : end;
    // Tested before completeness, so a sender that never ends its line is refused once it exceeds
    // maxLength.
    if (length > maxLength)
        return RequestLine::Invalid;
    if (end == std::string::npos) {
        if (!ended)
            return RequestLine::Incomplete;
        // Text without a line break counts as a line once the sender has ended.
        if (received.empty())
            return RequestLine::Invalid;
    }
    line = received.substr(0, length);
    return RequestLine::Complete;
}

} // namespace platform
