// Where the instrumenter's file-level code reports: log lines for the log window, the run's error
// count and language texts. The run wires `add` to the log window and `text` to the language
// table; unset members log nothing and give the English text.
#pragma once

#include <functional>
#include <string>

namespace instrumenter {

struct RunLog {
    std::function<void(const std::string& line)> add;
    std::function<std::string(const std::string& key, const std::string& english)> text;
    int errorCount = 0;

    void Add(const std::string& line) const
    {
        if (add)
            add(line);
    }
    std::string Text(const std::string& key, const std::string& english) const
    {
        return text ? text(key, english) : english;
    }
    // A warning line ("*** " + text) that counts as an error.
    void Error(const std::string& message)
    {
        Add("*** " + message);
        ++errorCount;
    }
};

} // namespace instrumenter
