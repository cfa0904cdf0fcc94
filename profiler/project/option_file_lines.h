// The XML option files (.bdsproj, .dproj) are read the way the IDE-era profiler read them: as
// lines, not as a parsed document. A leading UTF-8 byte-order mark is dropped; lines end at CR, LF
// or CR LF; leading tab characters (not blanks) are removed; empty lines are skipped; bytes are
// taken as they are.
#pragma once

#include "platform/ascii_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace project {

struct OptionFileLines {
    bool exists = false;
    std::vector<std::string> lines;

    static OptionFileLines FromBytes(std::string_view bytes);
    static OptionFileLines Load(const std::string& path); // exists = false when it cannot be read
};

// The value of an element line: the text after the first '>' up to the next '<' (to the end of
// the line when none follows); empty without '>'.
std::string ElementValue(const std::string& line);

// Case-insensitive (ASCII) substring search, shared with the rest of the profiler.
using platform::FindNoCase;

} // namespace project
