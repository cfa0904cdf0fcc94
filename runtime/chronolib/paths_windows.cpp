/*
 * Matches the executable suffix letter by letter, accepting either case of each, so ".Exe" passes
 * without a locale-dependent conversion.
 */
#include "chronolib/paths_platform.h"

namespace chrono {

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
