// The command words of online control, the same on every platform's control channel.
#include "platform/control_socket.h"

namespace platform {

int ControlCommandCode(const std::string& word)
{
    static const char* const kWords[] = {"start", "stop", "write", "clear", "status"};
    for (int i = 0; i < 5; ++i) {
        if (word == kWords[i])
            return i + 1;
    }
    return 0;
}

} // namespace platform
