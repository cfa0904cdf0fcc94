// Case rules for names that Pascal, option files and result files compare without regard to
// case: only the ASCII letters fold, so byte lengths and non-ASCII text stay as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string AsciiUpperCase(std::string_view text);

// Position of needle in haystack at or after from, ASCII letters compared without case; npos
// when absent. An empty needle is found at from (when from is inside the text).
std::size_t FindNoCase(std::string_view haystack, std::string_view needle, std::size_t from = 0);

} // namespace platform
