/*
 * Upper-cases text and searches it without regard to case, one byte at a time through AsciiUpper,
 * so offsets in the copy match those in the input.
 */
#include "platform/ascii_text.h"

namespace platform {

std::string AsciiUpperCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

std::size_t FindNoCase(std::string_view haystack, std::string_view needle, std::size_t from)
{
    // An empty needle matches at from itself, up to and including the end.
    if (needle.empty())
        return from <= haystack.size() ? from : std::string_view::npos;
    if (haystack.size() < needle.size())
        return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= haystack.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && AsciiUpper(haystack[i + k]) == AsciiUpper(needle[k]))
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::string_view::npos;
}

} // namespace platform
