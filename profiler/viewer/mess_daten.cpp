/*
 * Builds upper-case sort keys with unit and class padded to fixed columns, so that comparing two
 * keys as plain strings orders them by unit, then class, then method.
 */
#include "viewer/mess_daten.h"

namespace viewer {

std::string UpperCase(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

std::string MakeSortKey(const std::string& unit, const std::string& cls, const std::string& method)
{
    std::string key = UpperCase(unit);
    if (key.size() < 40)
        key.resize(40, ' ');
    key += UpperCase(cls);
    if (key.size() < 80)
        key.resize(80, ' ');
    key += UpperCase(method);
    return key;
}

} // namespace viewer
