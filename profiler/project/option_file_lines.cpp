/*
 * Turns the bytes of an option file into the list of its non-empty lines, and cuts the value out
 * of a single element line. Load fetches the bytes and leaves the splitting to FromBytes, which
 * sets exists; a readable file without content therefore exists with no lines, while a failed load
 * gives exists = false.
 */
#include "project/option_file_lines.h"

#include <cctype>

#include "platform/file_system.h"

namespace project {

OptionFileLines OptionFileLines::FromBytes(std::string_view bytes)
{
    OptionFileLines f;
    f.exists = true;
    // Only a real byte-order mark is skipped: a file saved without one keeps its first line.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", i);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(i, end - i);
        while (!line.empty() && line.front() == '\t')
            line.remove_prefix(1);
        if (!line.empty())
            f.lines.emplace_back(line);
        i = end;
        if (i < bytes.size())
            i += (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
    }
    return f;
}

OptionFileLines OptionFileLines::Load(const std::string& path)
{
    std::string bytes;
    if (path.empty() || !platform::FileExists(path) || !platform::ReadWholeFile(path, bytes))
        return {};
    return FromBytes(bytes);
}

std::string ElementValue(const std::string& line)
{
    const std::size_t gt = line.find('>');
    if (gt == std::string::npos)
        return {};
    const std::size_t lt = line.find('<', gt + 1);
    // For "<A>b</A>" gt is 2 and lt is 4, so the one character "b" is returned.
    return line.substr(gt + 1, lt == std::string::npos ? std::string::npos : lt - gt - 1);
}

} // namespace project
