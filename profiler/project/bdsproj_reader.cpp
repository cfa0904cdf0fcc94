#include "project/bdsproj_reader.h"

#include "platform/ini_file.h"

namespace project {

std::string ReadBdsValue(const OptionFileLines& file, const std::string& section, const std::string& name)
{
    const std::string open = "<" + section + ">";
    const std::string close = "</" + section + ">";
    const std::string attribute = "Name=\"" + name + "\"";
    const auto& lines = file.lines;
    std::size_t i = 0;
    while (i < lines.size()) {
        if (lines[i++].find(open) == std::string::npos)
            continue;
        // Inside the block: a close line that does not start the line (blank-indented) is not
        // recognised, so the scan runs on into what follows.
        for (; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.rfind(close, 0) == 0)
                break;
            if (line.find(attribute) != std::string::npos) {
                std::string value = ElementValue(line);
                if (!value.empty())
                    return value;
                ++i;
                break;
            }
        }
    }
    return {};
}

int ReadBdsInt(const OptionFileLines& file, const std::string& section, const std::string& name, int defaultValue)
{
    return platform::ParseProfileInt(ReadBdsValue(file, section, name), defaultValue);
}

} // namespace project
