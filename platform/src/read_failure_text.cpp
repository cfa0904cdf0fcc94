// Why a read failed, the same words on every platform.
#include "platform/file_system.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string ReadFailureText(ReadStatus status)
{
    switch (status) {
    case ReadStatus::Ok: return {};
    case ReadStatus::Missing: return "the file does not exist";
    case ReadStatus::NotRegular: return "not a regular file";
    default: return std::strerror(errno);
    }
}

} // namespace platform
