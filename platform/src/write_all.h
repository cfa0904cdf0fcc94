// Writing a whole buffer to a file descriptor, through short writes and interruptions.
#pragma once

#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace platform {

// 0, or the errno of the write that failed (EIO for a write that wrote nothing).
inline int WriteAllBytes(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        done += std::size_t(n);
    }
    return 0;
}

} // namespace platform
