/*
 * Turns routine names and measured values into the text fields of the result files, and builds the
 * name prefix of backup copies. The functions share no state; numbers lose their sign.
 */
#include "chronolib/result_format.h"

#include <cmath>
#include <cstdio>

namespace chrono {

NameParts SplitRoutineName(std::string_view name)
{
    NameParts parts;
    std::string_view rest = name;
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos) {
        parts.unit = "No Unit";
    } else {
        parts.unit = std::string(name.substr(0, dash));
        rest = name.substr(dash + 1);
    }
    // Searched after the dash only, so "My.Unit-Foo" has unit "My.Unit" and no class. The first
    // dot splits: "TFoo.Bar.Baz" gives method "Bar.Baz".
    const size_t dot = rest.find('.');
    if (dot == std::string_view::npos) {
        parts.className = "---";
        parts.method = std::string(rest);
    } else {
        parts.className = std::string(rest.substr(0, dot));
        parts.method = std::string(rest.substr(dot + 1));
    }
    return parts;
}

std::string RoundedText(double value)
{
    char buf[64];
    // Rounded before printing, because "%.0f" alone takes a half to the even neighbour: 2.5 would
    // print as 2, not 3.
    std::snprintf(buf, sizeof buf, "%.0f", std::floor(std::fabs(value) + 0.5));
    return buf;
}

std::string PercentText(double value)
{
    // Working in whole hundredths carries correctly: 99.999 becomes 10000 and prints "100.00",
    // while 7.05 becomes 705 and keeps its zero as "05".
    const double cents = std::floor(std::fabs(value) * 100.0 + 0.5);
    const double whole = std::floor(cents / 100.0);
    const int fraction = int(cents - whole * 100.0);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.0f.%02d", whole, fraction);
    return buf;
}

std::string BackupPrefix(const std::string& base, const std::string& user, int year, int month,
                         int day, int hour, int minute)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d-%02d%02d", year % 100, month, day, hour,
                  minute);
    std::string prefix = base + "-";
    if (!user.empty())
        prefix += user + "-";
    prefix += stamp;
    prefix += ".";
    return prefix;
}

} // namespace chrono
