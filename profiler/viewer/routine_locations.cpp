#include "viewer/routine_locations.h"

#include "formats/procedure_list.h"
#include "viewer/line_file.h"

#include <charconv>
#include <string_view>

namespace viewer {

namespace {

bool ParseNumber(std::string_view text, int32_t& value)
{
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && res.ec == std::errc() && res.ptr == text.data() + text.size();
}

} // namespace

std::string LocationFileOf(const std::string& resultFile)
{
    return resultFile.empty() ? resultFile : resultFile.substr(0, resultFile.size() - 1) + "3";
}

std::unordered_map<int32_t, RoutineLocation> ReadRoutineLocations(const std::string& tx3Path)
{
    std::unordered_map<int32_t, RoutineLocation> table;
    LineFile file;
    if (!file.Open(tx3Path))
        return table;
    std::string_view line;
    while (file.ReadLine(line)) {
        const size_t comma = line.find(formats::kNumberEnd);
        // A Linux path may hold ";": the line number follows the last one.
        const size_t semi = line.rfind(formats::kPlaceSeparator);
        int32_t number = 0;
        if (comma == std::string_view::npos || semi == std::string_view::npos || semi < comma ||
            !ParseNumber(line.substr(0, comma), number))
            continue;
        // The first line of a number counts, as a search from the top would find it.
        const auto [it, added] = table.try_emplace(number);
        if (!added)
            continue;
        RoutineLocation& at = it->second;
        at.File = std::string(line.substr(comma + 1, semi - comma - 1));
        if (!ParseNumber(line.substr(semi + 1), at.Line) || at.Line < 0)
            at.Line = 0;
    }
    return table;
}

} // namespace viewer
