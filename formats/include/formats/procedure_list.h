// A line of the procedure list proflst.asc, one per measured routine, and of NAME.tx3, which the
// runtime copies from it:
//   proflst.asc: ["+"] number "," unit "-" [class "."] name ";" file ";" line
//   NAME.tx3:    number "," file ";" line
// "+" marks a routine that starts the measurement (activation by routines). Number 1 is the
// interface unit's message-processing routine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

inline constexpr char kActivatingMarker = '+';
inline constexpr char kNumberEnd = ',';
inline constexpr char kUnitEnd = '-';
inline constexpr char kClassEnd = '.';
inline constexpr char kPlaceSeparator = ';';

// The line up to the routine's place: ["+"] number "," qualified name.
inline std::string ProcedureLineHead(bool activating, int64_t number, std::string_view qualifiedName)
{
    std::string head;
    if (activating)
        head += kActivatingMarker;
    head += std::to_string(number);
    head += kNumberEnd;
    head += qualifiedName;
    return head;
}

// Where the routine's header stands: ";" file ";" line.
inline std::string ProcedurePlace(std::string_view file, int64_t line)
{
    std::string place;
    place += kPlaceSeparator;
    place += file;
    place += kPlaceSeparator;
    place += std::to_string(line);
    return place;
}

} // namespace formats
