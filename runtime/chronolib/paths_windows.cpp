#include "chronolib/paths_platform.h"

#include <windows.h>

#include <vector>

namespace chrono {

std::string ProcessExecutablePath()
{
    std::vector<char> buf(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameA(nullptr, buf.data(), DWORD(buf.size()));
        if (n == 0)
            return {};
        if (n < buf.size())
            return std::string(buf.data(), n);
        buf.resize(buf.size() * 2);   // cut: a longer path
    }
}

bool IsExeSuffix(const std::string& lastFour)
{
    if (lastFour.size() != 4 || lastFour[0] != '.')
        return false;
    const char* exe = "exe";
    for (int i = 0; i < 3; ++i) {
        const char c = lastFour[size_t(i + 1)];
        if (c != exe[i] && c != exe[i] - 'a' + 'A')
            return false;
    }
    return true;
}

} // namespace chrono
